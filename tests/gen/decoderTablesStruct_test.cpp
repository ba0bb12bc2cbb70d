// The static tables of the structure, reference/extension/wildcard and
// occurrence decoders, derived from the model, compared row by row with
// the tables the decoder design prints: element rows (name:ID), sequence
// positions {first row, row count}, the last required position and the
// attribute rows (@name:namespace row).
#include "layout.h"
#include "model.h"
#include "names.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace echogen;

// Builds the decoder tables for named records of the examples model and compares a one-line
// rendering of each with an expected string. The suite parses and analyzes the model once in
// SetUpTestSuite. Each table test walks an array of Row entries through expectRows, which calls
// tables to find the layout, derive its DecoderTables and render them with tablesText. WrapperRows
// derives record names from test names and expects each wrapper to hold exactly one required
// child. The model path is relative to the test data directory.
const std::string kModel = std::string(RT_TEST_DATA_DIR) + "/../../../gen/examples.model";

// Renders the tables in the row format in four parts. Each element row is name:ID followed by a
// space, then each sequence position is {first,second} with no separator, then ' last ' and the
// last required position, then each attribute as ' @name:row'. With no positions, the space after
// the last element meets the space before last, so Fruit reads 'apple:0 orange:1 banana:2  last
// -1'. A record with no elements and no attributes renders as ' last -1'.
std::string tablesText(const DecoderTables& t) {
    std::string out;
    for (const ElemRow& r : t.elems) {
        out += r.name + ":" + std::to_string(r.id) + " ";
    }
    for (const auto& g : t.groups) {
        out += "{" + std::to_string(g.first) + "," + std::to_string(g.second) + "}";
    }
    out += " last " + std::to_string(t.lastRequired);
    for (const auto& a : t.attrs) {
        out += " @" + a.first + ":" + std::to_string(a.second);
    }
    return out;
}

// Keeps the parsed model and its schema in static pointers so that every test of the suite shares
// one parse and one analysis; both are null until SetUpTestSuite runs.
class DecoderTablesStruct : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The model is built first because analyze reads it; TearDownTestSuite deletes the two in
        // the reverse order.
        model_ = new Model(parseModelFile(kModel));
        schema_ = new Schema(analyze(*model_));
    }
    static void TearDownTestSuite() {
        delete schema_;
        delete model_;
    }
    // Returns the rendered tables of a record, or 'no record ' plus its name when the schema has
    // no such layout. A missing record then fails as an ordinary mismatch that names it, instead
    // of dereferencing null.
    static std::string tables(const std::string& record) {
        const Layout* l = schema_->find(record);
        if (l == nullptr) {
            return "no record " + record;
        }
        return tablesText(decoderTables(*schema_, *l));
    }
    static Model* model_;
    static Schema* schema_;
};

// Static members need these out-of-class definitions; they stay null until the suite is set up.
Model* DecoderTablesStruct::model_ = nullptr;
Schema* DecoderTablesStruct::schema_ = nullptr;

// One expected rendering: record is the layout name looked up in the schema, and expected is the
// exact tablesText output, double spaces included.
struct Row {
    const char* record;
    const char* expected;
};

// Structures.
const Row kStructureRows[] = {
    {"ComplexTypeSequence", "name:0 shade:1 length:2 {0,1}{1,1}{2,1} last 2 @id:0 @inStock:0"},
    {"ComplexTypeAll", "name:0 shade:1 length:2  last -1 @id:0 @inStock:0"},
    {"Fruit", "apple:0 orange:1 banana:2  last -1"},
    {"Repayment", "years:0 months:1 rate:2 {0,1}{1,1}{2,1} last 2"},
    {"InterestOnly", "years:0 rate:1 {0,1}{1,1} last 1"},
    {"Mortgage_2", "repayment:0 interestonly:1  last -1"},
    {"Mortgage", "amount:0 repayment:1 interestonly:1 {0,1}{1,2} last 1"},
    {"ElementMinOccurs1", "elementMinOccurs1item:0 {0,1} last 0"},
    {"ItemColors2", "itemColor:0  last -1"},
    {"ItemColors", "itemColor:0  last -1"},
    {"ElementMaxOccurs1", "value:0 {0,1} last 0"},
    {"Publications", "day:0  last -1"},
    {"Summer", "mnth:0  last -1"},
    {"Premium", "amount:0 {0,1} last 0 @id:0 @currency:0"},
    {"Discount", "percentage:0 {0,1} last 0 @id:0 @seasonal:0"},
    {"Survey", "fee:0 {0,1} last 0 @id:0 @currency:0"},
    {"ElementMinOccurs0", "firstName:0 middleName:1 lastName:2 {0,1}{1,2}{2,1} last 2"},
    {"NillableMiddleName", "firstName:0 middleName:1 lastName:2 {0,1}{1,1}{2,1} last 2"},
    {"NillableOptionalMiddleName", "firstName:0 middleName:1 lastName:2 {0,1}{1,2}{2,1} last 2"},
    {"globalElementSequence_ELEM", "foo:0 bar:1 {0,1}{1,1} last 1"},
    {"SequenceElementList", "item:0  last -1"},
    {"NestedItem", "item:0  last -1"},
    {"NestedSequenceElementList", "nestedItem:0  last -1"},
    {"MixedContentType", "elem1:0 elem2:1 {0,1}{1,1} last 1"},
    {"UnionMemberTypes", " last -1"},
    {"elementEmptyComplexType_ELEM", " last -1"},
    {"elementEmptySequence_ELEM", " last -1"},
};

// References, extensions and wildcards.
const Row kReferenceRows[] = {
    {"CustomerName", "firstName:0 lastName:1 {0,1}{1,1} last 1"},
    {"ClientName", "firstName:0 lastName:1 {0,1}{1,1} last 1 @phoneNumber:5"},
    {"ClientDetails", "forename:0 surname:1 title:2 {0,1}{1,1}{2,1} last 2 @phone:0 @title:0"},
    {"ExtendedSequenceStrict", "firstName:0 lastName:1 extension:2 {0,1}{1,1}{2,1} last 1"},
    {"ExtendedSequenceLax", "firstName:0 lastName:1 extension:2 {0,1}{1,1}{2,1} last 1"},
    {"ExtendedSequenceSkip", "firstName:0 lastName:1 extension:2 {0,1}{1,1}{2,1} last 1"},
    {"StrictExtension", " last -1"},
    {"LaxExtension", " last -1"},
    {"SkipExtension", " last -1"},
    {"BareVector", "item1:0 item2:1 item3:2 {0,3}{1,2}{2,1} last -1"},
    {"ComplexTypeSequenceBase", "name:0 {0,1} last 0"},
    {"ComplexTypeSequenceExtension_2", "description:0 {0,1} last 0"},
    {"ComplexTypeSequenceExtension", "name:0 description:1 {0,1}{1,1} last 1"},
    {"SimpleTypeAttributes", " last -1 @a1:0 @a2:0"},
    {"ExtendedSimpleType", " last -1"},
};

// Occurrences, nesting, ids and attribute groups.
const Row kOccurrenceRows[] = {
    {"SequenceMinOccurs1", "sequenceMinOccurs1item:0  last -1"},
    {"ArticleColors", "articleColor:0  last -1"},
    {"DurationListSequence", "durationVal:0  last -1"},
    {"AgeListSequence", "ageVal:0  last -1"},
    {"BookPublications", "pubDate:0  last -1"},
    {"Winter", "mnth:0  last -1"},
    {"DurationList", "durationValue:0  last -1"},
    {"AgeList", "ageValue:0  last -1"},
    {"ArticleColors_1", "articleColor:0 articleContrast:1 {0,1}{1,1} last 1"},
    {"DurationListSequence_1", "durationVal:0 durationPercentage:1 {0,1}{1,1} last 1"},
    {"AgeListSequence_1", "ageVal:0 agePercentage:1 {0,1}{1,1} last 1"},
    {"BookPublications_1", "pubDate:0 pubISBN:1 {0,1}{1,1} last 1"},
    {"Winter_1", "mnth:0 weather:1 {0,1}{1,1} last 1"},
    {"MyAgeDetails", "myAge:0 {0,1} last 0"},
    {"SequenceMinOccurs0", "firstName:0 {0,1} last -1"},
    {"SequenceMinOccurs0_1", "firstName:0 middleName:1 lastName:2 {0,1}{1,1}{2,1} last 2"},
    {"SequenceSequenceElement", "firstName:0 middleName:1 {0,1}{1,1} last 0"},
    {"SequenceSequenceElement_2", "middleName:0 lastName:1 {0,1}{1,1} last 0"},
    {"SequenceSequenceElement_4", "lastName:0 {0,1} last 0"},
    {"ElementTypeReferenced", "referenced:0 {0,1} last 0"},
    {"ElementTypeReference", "text:0 {0,1} last 0"},
    {"LocalElementComplexType_name", "firstName:0 lastName:1 {0,1}{1,1} last 1"},
    {"LocalElementComplexType", "name:0 {0,1} last 0"},
    {"IdExample", "text:0 {0,1} last -1 @string:0"},
    {"AttributeGroupExample", "contract:0 {0,1} last 0 @id:0"},
};

// Checks each row from begin up to, but not including, end. EXPECT_EQ carries on after a mismatch,
// so one run reports every wrong row, and SCOPED_TRACE adds the record name to each failure. The
// parameter is a std::function so that the fixture's static tables can be passed directly.
void expectRows(const std::function<std::string(const std::string&)>& tables, const Row* begin,
                const Row* end) {
    for (const Row* r = begin; r != end; ++r) {
        SCOPED_TRACE(r->record);
        EXPECT_EQ(r->expected, tables(r->record));
    }
}

// Each of the three table tests walks one of the arrays above over its whole extent.
TEST_F(DecoderTablesStruct, StructureRows) {
    expectRows(tables, std::begin(kStructureRows), std::end(kStructureRows));
}

TEST_F(DecoderTablesStruct, ReferenceExtensionAndWildcardRows) {
    expectRows(tables, std::begin(kReferenceRows), std::end(kReferenceRows));
}

TEST_F(DecoderTablesStruct, OccurrenceNestingIdAndAttributeGroupRows) {
    expectRows(tables, std::begin(kOccurrenceRows), std::end(kOccurrenceRows));
}

// Every element wrapper of the three areas: its child element as the one
// required position.
TEST_F(DecoderTablesStruct, WrapperRows) {
    // Pairs a test name with the name of the child element that its wrapper record must hold.
    const struct {
        const char* test;
        const char* child;
    } wrappers[] = {
        {"ComplexTypeSequence", "complexTypeSequence"},
        {"ComplexTypeAll", "complexTypeAll"},
        {"ComplexTypeChoice", "fruit"},
        {"ComplexTypeSequenceChoice", "mortgage"},
        {"ElementMinOccurs1", "elementMinOccurs1"},
        {"ElementMinOccurs2MaxOccurs2", "itemColors2"},
        {"ElementMinOccurs2orMore", "itemColors"},
        {"ElementMaxOccurs1", "elementMaxOccurs1"},
        {"ElementMaxOccursUnbounded", "publications"},
        {"ElementMaxOccursFinite", "summer"},
        {"AttributeOptional", "premium"},
        {"AttributeRequired", "discount"},
        {"AttributeFixed", "survey"},
        {"ElementMinOccurs0", "elementMinOccurs0"},
        {"NillableElement", "nillableMiddleName"},
        {"NillableOptionalElement", "nillableOptionalMiddleName"},
        {"UnionMemberTypes", "unionMemberTypes"},
        {"NullEnumerationType", "nullEnumerationType"},
        {"ElementEmptyComplexType", "elementEmptyComplexType"},
        {"ElementEmptySequence", "elementEmptySequence"},
        {"GlobalElementSequence", "globalElementSequence"},
        {"SequenceElementList", "sequenceElementList"},
        {"NestedSequenceElementList", "nestedSequenceElementList"},
        {"MixedContentType", "mixedContentType"},
        {"ElementReference", "customerName"},
        {"AttributeReference", "clientName"},
        {"AttributeElementNameClash", "clientDetails"},
        {"ExtendedSequenceStrict", "extendedSequenceStrict"},
        {"ExtendedSequenceLax", "extendedSequenceLax"},
        {"ExtendedSequenceSkip", "extendedSequenceSkip"},
        {"BareVector", "bareVector"},
        {"ComplexTypeSequenceExtension", "complexTypeSequenceExtension"},
        {"SimpleTypeAttributes", "simpleTypeAttributes"},
        {"ExtendedSimpleType", "extendedSimpleType"},
        {"SequenceMinOccurs1", "sequenceMinOccurs1"},
        {"SequenceMinOccursFinite", "articleColors"},
        {"SequenceMaxOccurs1", "myAgeDetails"},
        {"ElementMinOccurs0MaxOccursUnbounded", "durationList"},
        {"SequenceMinOccurs0MaxOccursUnbounded", "durationListSequence"},
        {"ElementMinOccurs1MaxOccursUnbounded", "ageList"},
        {"SequenceMinOccurs1MaxOccursUnbounded", "ageListSequence"},
        {"SequenceMaxOccursUnbounded", "bookPublications"},
        {"SequenceMaxOccursFinite", "winter"},
        {"SequenceMinOccurs0", "sequenceMinOccurs0"},
        {"SequenceSequenceElement", "sequenceSequenceElement"},
        {"DecimalSimpleTypeFractionDigits", "decimalSimpleTypeFractionDigits"},
        {"ElementTypeReference", "elementTypeReference"},
        {"LocalElementComplexType", "localElementComplexType"},
        {"IdExample", "idExample"},
        {"AttributeGroupExample", "attributeGroupExample"},
    };
    // The record name comes from the test name through echoElementName and then elementRecord, so
    // these helpers are checked too: a name that matches no layout renders as 'no record ...' and
    // fails. Each wrapper must render one element row with ID 0, one position {0,1} and last
    // required position 0. For ComplexTypeChoice that is 'fruit:0 {0,1} last 0'.
    for (const auto& w : wrappers) {
        std::string record = elementRecord(echoElementName(w.test));
        SCOPED_TRACE(record);
        EXPECT_EQ(std::string(w.child) + ":0 {0,1} last 0", tables(record));
    }
}

} // namespace
