/* rtXmlEnc_fuzz.cpp - the XML writer on arbitrary values.
 *
 * The input is split at NUL bytes into: a namespace prefix, a namespace
 * name, a text, an attribute value, a flag byte (bit 0: write the text as
 * CDATA; bit 1: also write the value as attribute b in that namespace) and
 * a second declaration (prefix, name). They are written as one response
 * document: the echo element declares both and carries the attributes, its
 * child v in the first namespace holds the text. The writer must either
 * refuse the values with a status or produce a document that libxml2 finds
 * well-formed and namespace-well-formed and that reads back with the same
 * text, attribute values and namespace. Inputs are capped at 64 KiB. */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "rtXmlEncoder.h"

static const size_t kMaxInput = 64 * 1024;
static const char kExamplesNS[] = "http://www.w3.org/2002/ws/databinding/examples/6/09/";

static void quietErrors(void*, const char*, ...) {}

static xmlNodePtr firstElement(xmlNodePtr node, const char* name) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && strcmp((const char*)node->name, name) == 0)
            return node;
        xmlNodePtr found = firstElement(node->children, name);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

/* Parses the document and checks it against the values written. */
static void checkDocument(const std::string& doc, const std::string& uri, bool checkNS,
                          const std::string& text, const std::string& attr, bool nsAttr) {
    xmlParserCtxtPtr pc = xmlNewParserCtxt();
    xmlSetGenericErrorFunc(nullptr, quietErrors);
    xmlDocPtr d = xmlCtxtReadMemory(pc, doc.data(), (int)doc.size(), "fuzz.xml", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR |
                                        XML_PARSE_NOWARNING);
    if (d == nullptr || !pc->wellFormed || !pc->nsWellFormed)
        abort();
    xmlNodePtr echo = firstElement(xmlDocGetRootElement(d), "echo");
    xmlNodePtr v = (echo != nullptr) ? firstElement(echo->children, "v") : nullptr;
    if (v == nullptr)
        abort();
    xmlChar* content = xmlNodeGetContent(v);
    xmlChar* value = xmlGetNoNsProp(echo, BAD_CAST "a");
    bool same = content != nullptr && text == (const char*)content && value != nullptr &&
                attr == (const char*)value;
    if (checkNS)
        same = same && v->ns != nullptr && uri == (const char*)v->ns->href;
    if (nsAttr) {
        xmlChar* b = xmlGetNsProp(echo, BAD_CAST "b", BAD_CAST uri.c_str());
        same = same && b != nullptr && attr == (const char*)b;
        xmlFree(b);
    }
    xmlFree(content);
    xmlFree(value);
    xmlFreeDoc(d);
    xmlFreeParserCtxt(pc);
    if (!same)
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    std::vector<std::string> fields(7);
    size_t field = 0;
    for (size_t i = 0; i < size && field < fields.size(); i++) {
        if (data[i] == 0)
            field++;
        else
            fields[field] += (char)data[i];
    }
    const std::string &prefix = fields[0], &uri = fields[1], &text = fields[2], &attr = fields[3];
    bool cdata = !fields[4].empty() && (fields[4][0] & 1);
    bool nsAttr = !fields[4].empty() && (fields[4][0] & 2) && !uri.empty();
    const std::string &prefix2 = fields[5], &uri2 = fields[6];

    RtxContext ctxt;
    if (rtXmlInitContext(&ctxt) != 0)
        return 0;
    RtxContext* pctxt = &ctxt;
    rtXmlSetEncBufPtr(pctxt, nullptr, 0);
    RtxDList nsAttrs{};
    rtXmlNSAddNamespace(pctxt, &nsAttrs, prefix.c_str(), uri.c_str());
    if (!prefix2.empty() || !uri2.empty())
        rtXmlNSAddNamespace(pctxt, &nsAttrs, prefix2.c_str(), uri2.c_str());
    rtXmlNSSetNamespace(pctxt, &nsAttrs, nullptr, kExamplesNS, FALSE);

    RtXmlNamespace bodyNS = {"SOAP-ENV", nullptr};
    RtXmlNamespace echoNS = {nullptr, kExamplesNS};
    RtXmlNamespace valueNS = {nullptr, uri.c_str()};
    int stat = rtXmlEncStartDocument(pctxt);
    stat = stat ? stat : rtXmlEncStartSoapEnv(pctxt);
    stat = stat ? stat : rtXmlEncStartElement(pctxt, "Body", &bodyNS, nullptr, TRUE);
    stat = stat ? stat : rtXmlEncStartElement(pctxt, "echo", &echoNS, &nsAttrs, FALSE);
    char qname[512];
    if (stat == 0 && nsAttr) {
        if (rtXmlNSGetAttrQName(pctxt, qname, sizeof(qname), &valueNS, "b", &nsAttrs) == nullptr)
            stat = -1;
    }
    stat = stat ? stat : rtXmlEncNSAttrs(pctxt, &nsAttrs);
    stat = stat ? stat : rtXmlEncUTF8Attr2(pctxt, "a", 1, attr.data(), attr.size());
    if (stat == 0 && nsAttr)
        stat = rtXmlEncUTF8Attr(pctxt, qname, attr.c_str());
    RtXmlString value = {(OSBOOL)cdata, text.c_str()};
    stat = stat ? stat : rtXmlEncString(pctxt, &value, "v", &valueNS);
    stat = stat ? stat : rtXmlEncEndElement(pctxt, "echo", &echoNS);
    stat = stat ? stat : rtXmlEncEndElement(pctxt, "Body", &bodyNS);
    stat = stat ? stat : rtXmlEncEndSoapEnv(pctxt);
    stat = stat ? stat : rtXmlEncEndDocument(pctxt);
    if (stat == 0) {
        std::string doc((const char*)ctxt.buffer.data, ctxt.buffer.byteIndex);
        /* v is in its namespace whatever was declared: through the
         * declaration, or through a prefix the writer bound itself. */
        checkDocument(doc, uri, !uri.empty(), text, attr, nsAttr);
    }
    rtxFreeContext(pctxt);
    return 0;
}
