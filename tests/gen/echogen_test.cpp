// Tests of the generator by its output: golden files of a tiny model, the
// naming rules on awkward names, and file:line errors for broken models.
#include "emit.h"
#include "layout.h"
#include "model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace echogen;

// Tests the generator through what it produces from models in the test data directory: golden-file
// comparison of every emitter's output for the tiny model, member naming and presence bits on
// awkward names, file:line errors for broken models and unclaimed counts, enumeration rows,
// decoder tables, field paths and trace markers. Most tests parse a model, run analyze to get a
// Schema, then emit files or query layouts. Errors arrive as ModelError, and the tests compare the
// whole message. readFile returns a file's raw bytes, or an empty string when the file cannot be
// opened.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

const std::string kDataDir = RT_TEST_DATA_DIR;

// First line where two texts differ, as "line N: golden | generated".
std::string firstDifference(const std::string& golden, const std::string& generated) {
    // Reads both texts line by line in step. getline drops line ends, so texts that differ only in
    // a final newline compare equal. When one text runs out first, its side shows <end>; a
    // generated file one line short reports the golden line against <end>.
    std::istringstream a(golden);
    std::istringstream b(generated);
    std::string la;
    std::string lb;
    for (int line = 1;; line++) {
        bool moreA = static_cast<bool>(std::getline(a, la));
        bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) {
            return "";
        }
        if (!moreA || !moreB || la != lb) {
            return "line " + std::to_string(line) + ":\n  golden:    " + (moreA ? la : "<end>") +
                   "\n  generated: " + (moreB ? lb : "<end>");
        }
    }
}

// Every file of every emitter over the tiny model equals its golden file.
// With ECHOGEN_UPDATE_GOLDEN=1 in the environment the golden files are
// written instead (for a change that is meant), and the test fails so that
// the run is not taken for a check.
TEST(Echogen, TinyModelMatchesGoldenFiles) {
    Model model = parseModelFile(kDataDir + "/tiny.model");
    Schema schema = analyze(model);
    // Golden files are rewritten only when the variable is exactly '1'; any other value compares
    // as usual.
    const char* update = std::getenv("ECHOGEN_UPDATE_GOLDEN");
    int files = 0;
    for (const Emitter& e : emitters(model)) {
        for (const GeneratedFile& f : e.emit(schema, EmitOptions{})) {
            SCOPED_TRACE(f.name);
            files++;
            std::string golden = kDataDir + "/" + f.name + ".golden";
            if (update != nullptr && std::string(update) == "1") {
                // Writing a golden file counts as a failure and skips the comparison, so an
                // updating run never passes.
                std::ofstream(golden, std::ios::binary | std::ios::trunc) << f.text;
                ADD_FAILURE() << "wrote " << golden;
                continue;
            }
            std::string diff = firstDifference(readFile(golden), f.text);
            // The message carries only the first differing line, as firstDifference renders it.
            EXPECT_EQ("", diff) << "The generated " << f.name
                                << " differs from its golden file. If the change is intended, "
                                << "run this test with ECHOGEN_UPDATE_GOLDEN=1 and review the "
                                << "diff of tests/gen/data/.";
        }
    }
    // At least two files must have been compared, so a run in which the emitters yield almost
    // nothing cannot pass quietly.
    EXPECT_GT(files, 1);
}

const char kHead[] = "module m\n"
                     "nstable ns\n"
                     "namespace 1 ex urn:x\n"
                     "targetns 1\n";

TEST(Echogen, NamingRulesOnAwkwardNames) {
    std::string text = std::string(kHead) + "type Odd\n"
                                            "  elem class xsd:string\n"
                                            "  elem int xsd:int\n"
                                            "  elem errno xsd:int\n"
                                            "  elem a-b xsd:string\n"
                                            "  elem Foo xsd:string\n"
                                            "  elem foo xsd:string\n"
                                            "  elem boolean xsd:boolean ?\n"
                                            "  elem 9lives xsd:string\n"
                                            "  elem title xsd:string\n"
                                            "  elem _seq_ xsd:string ?\n"
                                            "  attr title xsd:boolean\n"
                                            "  attr a.c xsd:string required\n"
                                            "end\n";
    Model model = parseModel(text, "names.model");
    Schema schema;
    try {
        schema = analyze(model);
        ADD_FAILURE() << "a model without its counts was accepted";
    } catch (const ModelError& e) {
        /* the counts are not declared: the layout is built before they are checked */
        ASSERT_NE(std::string(e.what()).find("missing 'expect"), std::string::npos) << e.what();
    }
    // The same model with every count declared, so analyze now succeeds.
    Model again = parseModel(text + "expect type_records 1\nexpect group_records 0\n"
                                    "expect element_records 0\nexpect message_records 0\n"
                                    "expect initializers 1\nexpect presence_records 1\n"
                                    "expect simple_types 0\nexpect enumerations 0\n"
                                    "expect enum_helpers 0\nexpect tests 0\n"
                                    "expect append_helpers 0\nexpect namespaces 1\n",
                             "names.model");
    schema = analyze(again);
    const Layout* odd = schema.find("Odd");
    ASSERT_NE(nullptr, odd);
    std::vector<std::string> names;
    std::vector<std::string> flags;
    // Collects every member name in layout order, plus the presence flag and bit of each optional
    // member.
    for (const Member& m : odd->members) {
        names.push_back(m.name);
        if (m.optional) {
            flags.push_back(m.flag + "@" + std::to_string(m.bit));
        }
    }
    // class, int, errno and boolean gain a trailing underscore, '-' and '.' become '_', a leading
    // digit gains a leading '_', and Foo and foo stay apart. The element title becomes title_1
    // while the attribute keeps the plain name. presence comes first and nsAttrs last. Bits 0, 1
    // and 2 go to the optional element boolean, the optional element _seq_ and the attribute
    // title, which lacks 'required'.
    EXPECT_EQ((std::vector<std::string>{"presence", "class_", "int_", "errno_", "a_b", "Foo", "foo",
                                        "boolean_", "_9lives", "title_1", "_seq_", "title", "a_c",
                                        "nsAttrs"}),
              names);
    EXPECT_EQ((std::vector<std::string>{"hasBoolean@0", "hasSeq@1", "hasTitle@2"}), flags);
}

// One broken model: a name for the trace, its text, and the expected message without the 'dir/'
// prefix that the loop adds.
struct BadModel {
    const char* id;
    std::string text;
    const char* error; /* expected message, file:line included */
};

TEST(Echogen, BrokenModelsFailWithFileAndLine) {
    const std::string h = kHead; /* four lines */
    const BadModel cases[] = {
        {"unknown entry", h + "frob x\n", "bad.model:5: unknown entry 'frob'"},
        {"unterminated quote", h + "enum E xsd:string \"abc\n",
         "bad.model:5: unterminated quoted word"},
        {"bad bounds", h + "type T\n  elem a xsd:string 3..1\nend\n",
         "bad.model:6: bad occurrence bounds '3..1'"},
        {"unknown option", h + "type T\n  elem a xsd:string often\nend\n",
         "bad.model:6: unknown member option 'often'"},
        {"unknown type", h + "type T\n  elem a xsd:nothing\nend\n",
         "bad.model:6: unknown type 'xsd:nothing'"},
        {"unknown shape", h + "type T use Nope\n", "bad.model:5: unknown shape 'Nope'"},
        {"shape arity", h + "shape S a\n  elem $a xsd:int\nend\ntype T use S x y\n",
         "bad.model:8: shape 'S' takes 1 arguments"},
        {"block not closed", h + "type T\n  elem a xsd:int\n",
         "bad.model:6: block not closed by 'end' at end of file"},
        {"duplicate name", h + "type T\nend\nenum T xsd:string a\n",
         "bad.model:7: 'T' already defined at dir/bad.model:5"},
        {"member clash", h + "type T\n  elem a-b xsd:int\n  elem a.b xsd:int\nend\n",
         "bad.model:5: record 'T' has two members named 'a_b'"},
        {"test order", h + "test 1 A a xsd:int\n",
         "bad.model:5: test row 1 out of table order (expected 0)"},
        {"group kind", h + "type G\nend\ntype T\n  group G\nend\n",
         "bad.model:8: 'G' is not a group record"},
        {"enum range", h + "enum E xsd:unsignedInt 4294967296\n",
         "bad.model:5: value '4294967296' does not fit uint32_t"},
        {"count check", h + "expect tests 3\n",
         "bad.model:5: count check failed: tests is 0, the model expects 3"},
        {"missing count", h, "bad.model:1: missing 'expect append_helpers' (the model yields 0)"},
        {"no module", "nstable x\n", "bad.model:1: the model needs 'module' and 'nstable' entries"},
    };
    // Every case is parsed as dir/bad.model, so each message must carry the path as given; the
    // duplicate case also reports the first definition with its path. Errors from parseModel and
    // from analyze count alike, since both run inside the try, and a case that throws nothing
    // fails with 'no error'.
    for (const BadModel& c : cases) {
        SCOPED_TRACE(c.id);
        try {
            analyze(parseModel(c.text, "dir/bad.model"));
            ADD_FAILURE() << "no error";
        } catch (const ModelError& e) {
            EXPECT_EQ(std::string("dir/") + c.error, e.what());
        }
    }
}

// A count no check claims (a misspelt key, or one whose emitter is gone) is
// an error once every emitter has run.
TEST(Echogen, ExpectLineNoCheckClaimsIsAnError) {
    // Appends an expect entry whose key no check uses. Every emitter runs first because counts are
    // claimed as the emitters check them; only after that can checkNoUnknownCounts single out the
    // unclaimed one.
    std::string text = readFile(kDataDir + "/tiny.model") + "expect bogus_count 1\n";
    Model model = parseModel(text, "tiny.model");
    Schema schema = analyze(model);
    for (const Emitter& e : emitters(model)) {
        e.emit(schema, EmitOptions{});
    }
    int line = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    try {
        checkNoUnknownCounts(schema);
        ADD_FAILURE() << "no error";
    } catch (const ModelError& e) {
        EXPECT_EQ("tiny.model:" + std::to_string(line) + ": unknown count 'bogus_count'", e.what());
    }
}

TEST(Echogen, EnumerationRowsAndRanges) {
    Model model = parseModelFile(kDataDir + "/tiny.model");
    Schema schema = analyze(model);
    // The tiny model yields two enumerations: the first must be a text enumeration, and the second
    // is checked by its value ranges.
    ASSERT_EQ(2u, schema.enums.size());
    const EnumLayout& colour = schema.enums[0];
    ASSERT_TRUE(colour.text);
    std::vector<std::string> order;
    for (const EnumRow& r : colour.rows) {
        order.push_back(r.text + "=" + std::to_string(r.code) + "/" + std::to_string(r.valueIndex));
    }
    // red 0, green 1, blue 2 sorted: blue, green, red; code v is at row valueIndex[v].
    EXPECT_EQ((std::vector<std::string>{"blue=2/2", "green=1/1", "red=0/0"}), order);
    const EnumLayout& small = schema.enums[1];
    // Values 1 through 3 form one range, and the lone 7 forms a range whose two ends are equal.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"1", "3"}, {"7", "7"}}),
              small.ranges);
}

} // namespace

namespace {

// The tablesText format without attribute rows: name:ID and a space per element, {first,second}
// per position, then ' last ' and the last required position. Attributes are checked below as
// vectors.
std::string rowsText(const DecoderTables& t) {
    std::string out;
    for (const ElemRow& r : t.elems) {
        out += r.name + ":" + std::to_string(r.id) + " ";
    }
    for (const auto& g : t.groups) {
        out += "{" + std::to_string(g.first) + "," + std::to_string(g.second) + "}";
    }
    return out + " last " + std::to_string(t.lastRequired);
}

// The decoders' tables follow from the model by rule; these rows are the
// ones the decoder design lists for the structure, reference, extension
// and nesting types.
TEST(Echogen, DecoderTablesFollowFromTheModel) {
    // Reads the same examples model as the decoder-table suite, from the generator directory
    // relative to the test data.
    Model model = parseModelFile(kDataDir + "/../../../gen/examples.model");
    Schema schema = analyze(model);
    const struct {
        const char* record;
        const char* expected;
    } cases[] = {
        {"ComplexTypeSequence", "name:0 shade:1 length:2 {0,1}{1,1}{2,1} last 2"},
        {"ComplexTypeAll", "name:0 shade:1 length:2  last -1"},
        {"Fruit", "apple:0 orange:1 banana:2  last -1"},
        {"Mortgage", "amount:0 repayment:1 interestonly:1 {0,1}{1,2} last 1"},
        {"ElementMinOccurs0", "firstName:0 middleName:1 lastName:2 {0,1}{1,2}{2,1} last 2"},
        {"NillableMiddleName", "firstName:0 middleName:1 lastName:2 {0,1}{1,1}{2,1} last 2"},
        {"BareVector", "item1:0 item2:1 item3:2 {0,3}{1,2}{2,1} last -1"},
        {"ComplexTypeSequenceExtension", "name:0 description:1 {0,1}{1,1} last 1"},
        {"ExtendedSequenceStrict", "firstName:0 lastName:1 extension:2 {0,1}{1,1}{2,1} last 1"},
        {"ClientDetails", "forename:0 surname:1 title:2 {0,1}{1,1}{2,1} last 2"},
        {"SequenceMinOccurs0", "firstName:0 {0,1} last -1"},
        {"SequenceSequenceElement", "firstName:0 middleName:1 {0,1}{1,1} last 0"},
        {"SequenceSequenceElement_2", "middleName:0 lastName:1 {0,1}{1,1} last 0"},
        {"ArticleColors", "articleColor:0  last -1"},
        {"SequenceMinOccurs1", "sequenceMinOccurs1item:0  last -1"},
        {"Winter_1", "mnth:0 weather:1 {0,1}{1,1} last 1"},
        {"IdExample", "text:0 {0,1} last -1"},
        {"StrictExtension", " last -1"},
        {"echoNMTOKENSElement_ELEM", "NMTOKENSElement:0 {0,1} last 0"},
        {"echoNonIdentifierName_ELEM", "non-Identifier-Name:0 {0,1} last 0"},
        {"UnionMemberTypes", " last -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        // A record missing from the schema stops the test here instead of being dereferenced.
        const Layout* l = schema.find(c.record);
        ASSERT_NE(nullptr, l);
        EXPECT_EQ(c.expected, rowsText(decoderTables(schema, *l)));
    }
    // Attribute rows: declaration order; the qualified one names the target row.
    DecoderTables client = decoderTables(schema, *schema.find("ClientName"));
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"phoneNumber", 5}}), client.attrs);
    DecoderTables discount = decoderTables(schema, *schema.find("Discount"));
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"id", 0}, {"seasonal", 0}}),
              discount.attrs);
}

TEST(Echogen, FieldPathsOfMembersAndCounts) {
    Model model = parseModelFile(kDataDir + "/../../../gen/examples.model");
    Schema schema = analyze(model);
    // Returns the record's layout and the member with exactly that name, or a null member when
    // none matches, so that case fails on the ASSERT below.
    auto member = [&](const char* record,
                      const char* name) -> std::pair<const Layout*, const Member*> {
        const Layout* l = schema.find(record);
        for (const Member& m : l->members) {
            if (m.name == name) {
                return {l, &m};
            }
        }
        return {l, nullptr};
    };
    // count selects countPath rather than fieldPath. A list member's count is reached through the
    // member ('._elemList.count'), while the array member of ItemColors2 keeps its count in the
    // record field n.
    const struct {
        const char* record;
        const char* member;
        bool count;
        const char* expected;
    } cases[] = {
        {"NonPositiveIntegerAttribute", "nonPositiveInteger", false,
         "NonPositiveIntegerAttribute.nonPositiveInteger"},
        {"echoPositiveIntegerElement_ELEM", "positiveIntegerElement", false,
         "echoPositiveIntegerElement_ELEM.positiveIntegerElement"},
        {"ItemColors", "_elemList", true, "ItemColors._elemList.count"},
        {"ItemColors2", "_elemArray", true, "ItemColors2.n"},
        {"echoNMTOKENSElement_ELEM", "NMTOKENSElement", true,
         "echoNMTOKENSElement_ELEM.NMTOKENSElement.count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto [l, m] = member(c.record, c.member);
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(c.expected, c.count ? countPath(*l, *m) : fieldPath(*l, *m));
    }
}

} // namespace

namespace {

TEST(Echogen, TraceNamesTheEmitterLine) {
    Model model = parseModelFile(kDataDir + "/tiny.model");
    Schema schema = analyze(model);
    EmitOptions trace;
    trace.trace = true;
    std::vector<GeneratedFile> plain = emitRecords(schema);
    std::vector<GeneratedFile> traced = emitRecords(schema, trace);
    ASSERT_EQ(plain.size(), traced.size());
    for (size_t i = 0; i < plain.size(); i++) {
        SCOPED_TRACE(plain[i].name);
        EXPECT_EQ(std::string::npos, plain[i].text.find("/* echogen: "));
        EXPECT_NE(std::string::npos, traced[i].text.find("/* echogen: emitRecords.cpp:"));
    }
}

} // namespace
