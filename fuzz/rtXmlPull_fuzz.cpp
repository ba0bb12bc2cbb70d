/* rtXmlPull_fuzz.cpp - the pull reader on arbitrary documents.
 *
 * The first byte chooses the white-space mode (bits 0-1), raw mode (bit 2)
 * and whether element values are read through the data cursor (bit 3); the
 * rest is the document. It is read to the end three times: from the context
 * buffer, from a memory stream and from a stream that delivers one byte per
 * read. At every start tag all attribute names and values are read, and
 * with bit 3 the element's value. The three runs must agree on the events,
 * the names and the concatenated texts (text handed out before a failure
 * may differ, since it depends on where the input was cut), and each run
 * must end within a number of steps bounded by the input size. Inputs are
 * capped at 64 KiB. */
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rtXmlContext.h"
#include "rtXmlPull.h"
#include "rtxStream.h"
#include "rtxStreamMemory.h"

namespace {

const size_t kMaxInput = 64 * 1024;

struct ByteSource {
    const uint8_t* data;
    uint32_t size;
    uint32_t pos;
};

int byteRead(RtxStream* s, uint8_t* buf, uint32_t count) {
    ByteSource* src = (ByteSource*)s->extra;
    if (count == 0 || src->pos >= src->size)
        return 0;
    buf[0] = src->data[src->pos++];
    return 1;
}

/* What a run saw: the events with names and statuses, and the texts and
 * values apart from them. */
struct Trace {
    std::string events;
    std::string texts;
    bool failed = false;
};

/* Appends a value read through the data cursor. */
void appendValue(RtXmlReader* r, Trace& t) {
    RtXmlRdDataCtxt dc{};
    int n = rtXmlRdFirstData(r, &dc);
    t.texts += "{";
    for (int guard = 0; n > 0 && guard < 1000000; guard++) {
        t.texts.append(dc.pChunk, dc.chunkLen);
        n = rtXmlRdNextData(r, &dc);
    }
    t.texts += "}";
    if (n < 0) {
        t.events += " value" + std::to_string(n);
        t.failed = true;
    }
}

/* Reads the document. */
Trace run(const uint8_t* doc, size_t size, int how, uint8_t opts) {
    RtxContext ctxt;
    rtXmlInitContext(&ctxt);
    ByteSource src{doc, (uint32_t)size, 0};
    if (how == 0) {
        rtxInitContextBuffer(&ctxt, (uint8_t*)doc, (uint32_t)size);
    } else if (how == 1) {
        rtxStreamMemoryCreateReader(&ctxt, doc, (uint32_t)size);
    } else {
        rtxStreamInit(&ctxt);
        ctxt.pStream->read = byteRead;
        ctxt.pStream->extra = &src;
        ctxt.pStream->flags = RTXSTRM_INPUT;
    }
    Trace t;
    RtXmlReader* r = rtXmlRdCreateXmlReader(&ctxt);
    if (r == nullptr) {
        rtxFreeContext(&ctxt);
        t.events = "nomem";
        return t;
    }
    r->mRawMode = (opts & 4) ? TRUE : FALSE;
    r->mCharsNotExpected = FALSE;
    int ev = (int)r->mLastEvent.kind;
    if (ev == 0)
        ev = r->mLastError != 0 ? r->mLastError : -1;
    long maxSteps = 16 * (long)size + 64;
    long steps = 0;
    for (; steps < maxSteps; steps++) {
        if (ev == XMLRD_CHARACTERS) {
            /* Text outside the root is no value; a cut there may keep or
             * drop it. */
            if (r->mLastEvent.level == 0)
                goto next;
            t.texts.append(r->mpData != nullptr ? r->mpData : "", r->mDataLen);
            if (r->mLastChunk)
                t.texts += "|";
        } else {
            t.events += " " + std::to_string(ev);
        }
        /* A document cut inside an element fails its readers whatever
         * text came before the cut. */
        if (ev < 0 || (ev == XMLRD_END_DOCUMENT && r->mLevel > 0))
            t.failed = true;
        if (ev < 0 || ev == XMLRD_END_DOCUMENT)
            break;
        if (ev == XMLRD_START_ELEMENT) {
            RtXmlStrFrag name;
            int16_t idx;
            rtXmlRdGetTagName(r, &name, &idx);
            t.events += "<" + std::string(name.value, name.length) + ":" + std::to_string(idx);
            int n = rtXmlRdGetAttributeCount(r);
            for (int i = 0; i < n; i++) {
                RtXmlAttrName an;
                rtXmlRdGetAttributeName(r, &an, &idx, (uint32_t)i);
                t.events +=
                    " " + std::string(an.qName.value, an.qName.length) + ":" + std::to_string(idx);
                rtXmlRdSetWhiteSpaceMode(r, opts & 3);
                if (rtXmlRdSelectAttribute(r, (uint32_t)i) == 0)
                    appendValue(r, t);
            }
            rtXmlRdGetXSITypeAttr(r, nullptr, nullptr, nullptr);
            if (opts & 8) {
                rtXmlRdSetWhiteSpaceMode(r, opts & 3);
                appendValue(r, t);
                /* The value ends at a tag, which is traced next, or at its
                 * last chunk, which the value already holds. */
                ev = (int)XMLRD_KIND(r->mLastEvent.kind);
                if (r->mFailed != 0)
                    ev = r->mFailed;
                else if (ev != XMLRD_START_ELEMENT && ev != XMLRD_END_ELEMENT &&
                         ev != XMLRD_END_DOCUMENT)
                    ev = rtXmlRdNext(r);
                continue;
            }
        }
    next:
        ev = rtXmlRdNext(r);
    }
    if (steps >= maxSteps) {
        fprintf(stderr, "reader did not end within %ld steps\n", maxSteps);
        abort();
    }
    rtxFreeContext(&ctxt);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput)
        return 0;
    uint8_t opts = data[0];
    std::string doc((const char*)data + 1, size - 1);
    const uint8_t* d = (const uint8_t*)doc.data();
    Trace a = run(d, doc.size(), 0, opts);
    Trace b = run(d, doc.size(), 1, opts);
    Trace c = run(d, doc.size(), 2, opts);
    bool same = a.events == b.events && a.events == c.events;
    if (!a.failed)
        same = same && a.texts == b.texts && a.texts == c.texts;
    if (!same) {
        fprintf(stderr, "inputs disagree:\nbuffer:   %s\n%s\nmemory:   %s\n%s\none-byte: %s\n%s\n",
                a.events.c_str(), a.texts.c_str(), b.events.c_str(), b.texts.c_str(),
                c.events.c_str(), c.texts.c_str());
        abort();
    }
    return 0;
}
