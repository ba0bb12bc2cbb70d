/* xmlTestUtil.h - fixture and helpers shared by the XML writer tests: a
 * context that encodes into a heap buffer, the text written so far, and
 * libxml2 as the independent parser of what was written. */
#ifndef XMLTESTUTIL_H
#define XMLTESTUTIL_H

#include "../rtXmlEncFixture.h"
#include "rtXmlEncoder.h"
#include "rtxError.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

/* The test suite's examples namespace, as the document encoders use it. */
#define EX_NS "http://www.w3.org/2002/ws/databinding/examples/6/09/"

class XmlWriterTest : public RtXmlEncFixture {
  protected:
    /* TRUE when the written text is followed by the uncounted NUL. */
    bool nulTerminated() const {
        return ctxt.buffer.byteIndex < ctxt.buffer.size &&
               ctxt.buffer.data[ctxt.buffer.byteIndex] == 0;
    }
    int lastStatus() {
        return rtxErrGetLastError(pctxt);
    }
    uint32_t errorCount() {
        return rtxErrGetErrorCnt(pctxt);
    }
};

/* A document parsed by libxml2, with its well-formedness verdicts. */
struct ParsedXml {
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc{nullptr, xmlFreeDoc};
    bool wellFormed = false;
    bool nsWellFormed = false;
};

inline void silentXmlErrors(void*, const char*, ...) {}

inline ParsedXml parseWithLibxml2(const std::string& text) {
    ParsedXml result;
    xmlParserCtxtPtr pc = xmlNewParserCtxt();
    xmlSetGenericErrorFunc(nullptr, silentXmlErrors);
    xmlDocPtr doc = xmlCtxtReadMemory(pc, text.data(), (int)text.size(), "mem.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR |
                                          XML_PARSE_NOWARNING);
    result.wellFormed = pc->wellFormed != 0 && doc != nullptr;
    result.nsWellFormed = pc->nsWellFormed != 0;
    result.doc.reset(doc);
    xmlFreeParserCtxt(pc);
    return result;
}

/* First element (document order) with this local name, or null. */
inline xmlNodePtr findElement(xmlNodePtr node, const char* localName) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST localName) == 0)
            return node;
        xmlNodePtr found = findElement(node->children, localName);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

inline std::string nodeText(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? (const char*)content : "";
    xmlFree(content);
    return text;
}

inline std::string nodeNamespace(xmlNodePtr node) {
    return (node->ns != nullptr && node->ns->href != nullptr) ? (const char*)node->ns->href : "";
}

#endif
