/* rtXmlEncDocument_test.cpp - typed values inside a whole document, read
 * back by libxml2: every attribute and element form gives well-formed XML
 * whose texts parse back to the values written. */
#include "encTestUtil.h"

#include "rtXmlEncBase64Binary.h"
#include "rtXmlEncBigInt.h"
#include "rtXmlEncBool.h"
#include "rtXmlEncDocument.h"
#include "rtXmlEncDouble.h"
#include "rtXmlEncHexBinary.h"
#include "rtXmlEncInteger.h"
#include "rtXmlEncStartElement.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

class EncDocumentTest : public EncTest {};

std::string attr(xmlNodePtr node, const char* name) {
    xmlChar* v = xmlGetProp(node, BAD_CAST name);
    std::string s = (v != nullptr) ? (const char*)v : "<none>";
    xmlFree(v);
    return s;
}

TEST_F(EncDocumentTest, AttributesAndChildrenReadBack) {
    const uint8_t bytes[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    // 0.1 + 0.2 is not exactly 0.3, and 1267.43233E12 has more digits than a float keeps, so both
    // show whether precision is lost on the way back.
    const double d = 0.1 + 0.2, f = 1267.43233E12;
    ASSERT_EQ(0, rtXmlEncStartDocument(pctxt));
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "r", nullptr, nullptr, FALSE));
    ASSERT_EQ(0, rtXmlEncBoolAttr(pctxt, 1, "b", 1));
    ASSERT_EQ(0, rtXmlEncIntAttr(pctxt, -7, "i", 1));
    ASSERT_EQ(0, rtXmlEncUInt64Attr(pctxt, UINT64_MAX, "u", 1));
    ASSERT_EQ(0, rtXmlEncDoubleAttr(pctxt, d, "d", 1, nullptr));
    ASSERT_EQ(0, rtXmlEncFloatAttr(pctxt, f, "f", 1, nullptr));
    ASSERT_EQ(0, rtXmlEncHexBinaryAttr(pctxt, 5, bytes, "h", 1));
    ASSERT_EQ(0, rtXmlEncBase64BinaryAttr(pctxt, 5, bytes, "b64", 3));
    ctxt.state = XMLENC_START_TAG; /* as generated encoders do after attributes */
    ASSERT_EQ(0, rtXmlEncDouble(pctxt, -d, "dv", nullptr, &kGenDoubleFormat));
    ASSERT_EQ(0, rtXmlEncFloat(pctxt, f, "fv", nullptr, nullptr));
    ASSERT_EQ(0, rtXmlEncHexBinary(pctxt, 0, nullptr, "empty", nullptr));
    // 0o777 is octal and reads back as 511.
    ASSERT_EQ(0, rtXmlEncBigInt(pctxt, "0o777", "big", nullptr));
    ASSERT_EQ(0, rtXmlEncInt64(pctxt, INT64_MIN, "l", nullptr));
    ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "r", nullptr));
    ASSERT_EQ(0, rtXmlEncEndDocument(pctxt));

    std::string text = out();
    // Network access is off for the parse, and the unique_ptr frees the document on every exit
    // path, including a failed ASSERT.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadMemory(text.data(), (int)text.size(), "mem.xml", nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    ASSERT_NE(nullptr, doc) << text;
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    EXPECT_EQ("true", attr(root, "b"));
    EXPECT_EQ("-7", attr(root, "i"));
    EXPECT_EQ("18446744073709551615", attr(root, "u"));
    // Numbers are compared by value after strtod/strtof, so any text that reads back to the same
    // value passes.
    EXPECT_EQ(d, strtod(attr(root, "d").c_str(), nullptr));
    EXPECT_EQ((float)f, strtof(attr(root, "f").c_str(), nullptr));
    EXPECT_EQ("deadbeef01", attr(root, "h"));
    // Five bytes are not a multiple of three, so the base64 text ends in one pad character.
    EXPECT_EQ("3q2+7wE=", attr(root, "b64"));

    std::map<std::string, std::string> children;
    // Children are keyed by element name; non-element nodes, such as indentation text, are
    // skipped.
    for (xmlNodePtr c = root->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        xmlChar* content = xmlNodeGetContent(c);
        children[(const char*)c->name] = (const char*)content;
        xmlFree(content);
    }
    EXPECT_EQ(-d, strtod(children["dv"].c_str(), nullptr));
    EXPECT_EQ("-300.00000000000004E-3", children["dv"]); /* three integer digits */
    EXPECT_EQ((float)f, strtof(children["fv"].c_str(), nullptr));
    EXPECT_EQ("", children["empty"]);
    EXPECT_EQ("511", children["big"]);
    EXPECT_EQ("-9223372036854775808", children["l"]);
}

} // namespace
