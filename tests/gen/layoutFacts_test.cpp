// The resolved facts of the schema model that every emitter reads: the
// kind table, and per member its name, namespace row, white-space mode,
// restriction, number format and enumeration table.
#include "layout.h"
#include "model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace echogen;

const Schema& schema() {
    static const Model model =
        parseModelFile(std::string(RT_TEST_DATA_DIR) + "/../../../gen/examples.model");
    static const Schema s = analyze(model);
    return s;
}

const Member& member(const std::string& record, const std::string& name) {
    const Layout* l = schema().find(record);
    EXPECT_NE(nullptr, l) << record;
    for (const Member& m : l->members) {
        if (m.name == name) {
            return m;
        }
    }
    ADD_FAILURE() << record << "." << name << " not found";
    static const Member none;
    return none;
}

TEST(LayoutFacts, KindTableCoversEveryKindInOrder) {
    for (int k = 0; k <= static_cast<int>(CKind::Placeholder); k++) {
        EXPECT_EQ(k, static_cast<int>(kindInfo(static_cast<CKind>(k)).kind));
    }
    EXPECT_EQ("int16_t", cType(CKind::I16));
    EXPECT_STREQ("rtXmlEncDecimalAttr", kindInfo(CKind::Decimal).encAttr);
    EXPECT_STREQ("rtXmlEncBase64Binary", kindInfo(CKind::Base64Binary).encElem);
}

TEST(LayoutFacts, MembersCarryTheirParticleFacts) {
    const int target = schema().model->targetNs;
    struct Case {
        const char* record;
        const char* member;
        const char* xmlName;
        int nsRow;
        WhiteSpace ws;
        const char* builtin;
    };
    const Case cases[] = {
        {"echoStringElement_ELEM", "stringElement", "stringElement", target, WhiteSpace::Preserve,
         "string"},
        {"echoNormalizedStringElement_ELEM", "normalizedStringElement", "normalizedStringElement",
         target, WhiteSpace::Replace, "normalizedString"},
        {"echoTokenElement_ELEM", "tokenElement", "tokenElement", target, WhiteSpace::Collapse,
         "token"},
        {"ClientName", "phoneNumber", "phoneNumber", target, WhiteSpace::Preserve, "string"},
        {"StringAttribute", "string", "string", 0, WhiteSpace::Preserve, "string"},
        {"echoNonIdentifierName_ELEM", "non_Identifier_Name", "non-Identifier-Name", target,
         WhiteSpace::Preserve, "string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + "." + c.member);
        const Member& m = member(c.record, c.member);
        EXPECT_EQ(c.xmlName, m.xmlName);
        EXPECT_EQ(c.nsRow, m.nsRow);
        EXPECT_EQ(c.ws, m.ws);
        EXPECT_EQ(c.builtin, m.builtin);
    }
}

TEST(LayoutFacts, RestrictionsFormatsAndEnumerationsAreResolved) {
    const Member& pattern = member("echoDecimalSimpleTypePattern_ELEM", "decimalSimpleTypePattern");
    ASSERT_NE(nullptr, pattern.simple);
    EXPECT_EQ("\\d{4}\\.\\d{2}", pattern.simple->facets.at("pattern"));
    ASSERT_NE(nullptr, pattern.format);
    EXPECT_EQ("numFmt0", pattern.format->name);
    EXPECT_EQ("decimal", pattern.builtin);

    const Member& beatle = member("echoStringEnumerationType_ELEM", "beatle");
    ASSERT_NE(nullptr, beatle.enumType);
    ASSERT_NE(nullptr, beatle.enumLayout);
    EXPECT_EQ(beatle.enumType, beatle.enumLayout->type);
    EXPECT_EQ(CKind::Code16, beatle.kind);
    EXPECT_EQ(WhiteSpace::Preserve, beatle.ws);

    const Member& plain = member("echoIntElement_ELEM", "intElement");
    EXPECT_EQ(nullptr, plain.simple);
    EXPECT_EQ(nullptr, plain.format);
    EXPECT_EQ(nullptr, plain.enumType);
}

} // namespace
