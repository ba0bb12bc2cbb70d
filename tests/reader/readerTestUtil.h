/* readerTestUtil.h - a context with a pull reader over a document given as
 * the context buffer, a memory stream or a stream that delivers one byte
 * per read, and the event trace that the reader tests compare. */
#ifndef READERTESTUTIL_H
#define READERTESTUTIL_H

#include "rtXmlContext.h"
#include "rtXmlPull.h"
#include "rtxError.h"
#include "rtxStream.h"
#include "rtxStreamMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

enum class Input { Buffer, Memory, OneByte };

inline const char* inputName(Input in) {
    return in == Input::Buffer ? "buffer" : in == Input::Memory ? "memory" : "one-byte";
}

/* A stream kind that hands out one byte per read. */
struct OneByteSource {
    const uint8_t* data;
    uint32_t size;
    uint32_t pos;
};

inline int oneByteRead(RtxStream* s, uint8_t* buf, uint32_t count) {
    OneByteSource* src = (OneByteSource*)s->extra;
    if (count == 0 || src->pos >= src->size)
        return 0;
    buf[0] = src->data[src->pos++];
    return 1;
}

/* One context, one document, one reader. */
class ReaderRig {
  public:
    RtxContext ctxt;
    RtxContext* pctxt = &ctxt;
    std::string doc;
    OneByteSource src{};
    RtXmlReader* r = nullptr;

    ReaderRig(const std::string& text, Input in) : doc(text) {
        rtXmlInitContext(pctxt);
        attach(in);
        r = rtXmlRdCreateXmlReader(pctxt);
    }
    ~ReaderRig() {
        rtxFreeContext(pctxt);
    }
    ReaderRig(const ReaderRig&) = delete;
    ReaderRig& operator=(const ReaderRig&) = delete;

    void attach(Input in) {
        const uint8_t* data = (const uint8_t*)doc.data();
        uint32_t size = (uint32_t)doc.size();
        if (in == Input::Buffer) {
            rtxInitContextBuffer(pctxt, (uint8_t*)doc.data(), size);
        } else if (in == Input::Memory) {
            rtxStreamMemoryCreateReader(pctxt, data, size);
        } else {
            rtxStreamInit(pctxt);
            src = OneByteSource{data, size, 0};
            pctxt->pStream->read = oneByteRead;
            pctxt->pStream->extra = &src;
            pctxt->pStream->flags = RTXSTRM_INPUT;
        }
    }
};

inline std::string frag(const RtXmlStrFrag& f) {
    return std::string(f.value != nullptr ? f.value : "", f.length);
}

/* Text of the current event. Start tags list their attributes (raw). */
inline std::string eventText(RtXmlReader* r, int ev) {
    RtXmlStrFrag name;
    std::string s;
    switch (ev) {
    case XMLRD_START_DOCUMENT:
        return "D";
    case XMLRD_START_ELEMENT: {
        rtXmlRdGetTagName(r, &name, nullptr);
        s = "<" + frag(name) + std::to_string(r->mLastEvent.level);
        int n = rtXmlRdGetAttributeCount(r);
        for (int i = 0; i < n; i++) {
            RtXmlAttrName an;
            rtXmlRdGetAttributeName(r, &an, nullptr, (uint32_t)i);
            const RtXmlReaderAttr* a = rtXmlRdGetAttribute(r, (uint32_t)i);
            s += " " + frag(an.qName) + "=" +
                 std::string(rtXmlRdGetPtr(r, a->valueOff, nullptr), a->valueLen);
        }
        return s;
    }
    case XMLRD_CHARACTERS:
        return "'" + std::string(r->mpData != nullptr ? r->mpData : "", r->mDataLen) + "'" +
               (r->mLastChunk ? "!" : "");
    case XMLRD_END_ELEMENT:
        rtXmlRdGetTagName(r, &name, nullptr);
        return "/" + frag(name) + std::to_string(r->mLastEvent.level);
    case XMLRD_END_DOCUMENT:
        return "$";
    case XMLRD_COMMENT:
        return "#";
    case XMLRD_PI:
        return "?";
    default:
        return "ERR" + std::to_string(ev);
    }
}

/* Steps the reader to the end (or a failure) and joins the events with
 * spaces; the first event is the one read at creation. With merge set,
 * consecutive character chunks become one, so that traces do not depend on
 * where the input was cut. */
inline std::string trace(RtXmlReader* r, bool merge = false, int maxSteps = 100000) {
    std::string out;
    int ev = (int)r->mLastEvent.kind;
    if (ev == 0)
        ev = r->mLastError != 0 ? r->mLastError : -1;
    bool inText = false;
    std::string text;
    bool last = false;
    auto flush = [&]() {
        if (inText) {
            out += (out.empty() ? "" : " ") + ("'" + text + "'" + (last ? "!" : ""));
            inText = false;
            text.clear();
        }
    };
    for (int i = 0; i < maxSteps; i++) {
        if (merge && ev == XMLRD_CHARACTERS) {
            if (!inText)
                inText = true;
            text.append(r->mpData != nullptr ? r->mpData : "", r->mDataLen);
            last = r->mLastChunk;
        } else {
            flush();
            out += (out.empty() ? "" : " ") + eventText(r, ev);
        }
        if (ev < 0 || ev == XMLRD_END_DOCUMENT)
            break;
        ev = rtXmlRdNext(r);
    }
    flush();
    return out;
}

/* The value of the current element or selected attribute, read through
 * the data cursor: chunks joined by "|", or "ERR<status>". */
inline std::string readValue(RtXmlReader* r, bool chunks = true) {
    RtXmlRdDataCtxt dc{};
    std::string out;
    int n = rtXmlRdFirstData(r, &dc);
    int guard = 0;
    while (n > 0 && guard++ < 1000000) {
        if (chunks && !out.empty())
            out += "|";
        out.append(dc.pChunk, dc.chunkLen);
        n = rtXmlRdNextData(r, &dc);
    }
    if (n < 0)
        return "ERR" + std::to_string(n);
    return out;
}

#endif
