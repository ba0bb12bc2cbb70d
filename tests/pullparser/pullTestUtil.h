/* pullTestUtil.h - helpers shared by the pull-parser and SAX tests: an XML
 * context reading a text through a memory stream, optionally cut into
 * reads of at most n bytes, so that every case can be run once in one
 * piece and once a byte at a time. */
#ifndef PULLTESTUTIL_H
#define PULLTESTUTIL_H

#include "rtXmlContext.h"
#include "rtXmlp.h"
#include "rtxError.h"
#include "rtxStream.h"
#include "rtxStreamMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/* Largest read the limited stream passes on; 0 = no limit. */
inline uint32_t& readLimit() {
    static uint32_t limit = 0;
    return limit;
}

inline RtxStreamReadFunc& memoryRead() {
    static RtxStreamReadFunc read = nullptr;
    return read;
}

inline int limitedRead(RtxStream* pStream, uint8_t* pbuf, uint32_t count) {
    uint32_t limit = readLimit();
    if (limit != 0 && count > limit)
        count = limit;
    return memoryRead()(pStream, pbuf, count);
}

/* Attaches a reading memory stream over text to the context; with
 * maxRead > 0 no read delivers more than maxRead bytes. The text must
 * outlive the stream. */
inline int attachText(RtxContext* pctxt, const std::string& text, uint32_t maxRead) {
    int stat =
        rtxStreamMemoryCreateReader(pctxt, (const uint8_t*)text.data(), (uint32_t)text.size());
    if (stat != 0)
        return stat;
    memoryRead() = pctxt->pStream->read;
    readLimit() = maxRead;
    pctxt->pStream->read = limitedRead;
    if (pctxt->pStream->blockingRead != nullptr)
        pctxt->pStream->blockingRead = limitedRead;
    return 0;
}

/* The read sizes every stream case runs with: in one piece, and one byte
 * per read. */
inline const std::vector<uint32_t>& readSizes() {
    static const std::vector<uint32_t> sizes = {0, 1};
    return sizes;
}

/* Statuses of the recorded errors, oldest first. */
inline std::vector<int> errorStatuses(RtxContext* pctxt) {
    std::vector<int> out;
    for (RtxDListNode* n = pctxt->errInfoList.head; n != nullptr; n = n->next)
        out.push_back(((RtxErrInfo*)n->data)->status);
    return out;
}

/* Text parameters of the newest recorded error. */
inline std::vector<std::string> lastErrorParms(RtxContext* pctxt) {
    std::vector<std::string> out;
    if (pctxt->errInfoList.tail == nullptr)
        return out;
    RtxErrInfo* info = (RtxErrInfo*)pctxt->errInfoList.tail->data;
    for (int i = 0; i < info->parmCount; i++)
        out.push_back(info->parms[i] == nullptr ? "" : info->parms[i]);
    return out;
}

/* The element-name stack, joined by ".". */
inline std::string nameStack(RtxContext* pctxt) {
    std::string out;
    for (RtxDListNode* n = pctxt->elemNameStack.head; n != nullptr; n = n->next) {
        if (!out.empty())
            out += '.';
        out += (const char*)n->data;
    }
    return out;
}

/* One document read through a fresh XML context: a memory stream over the
 * text (maxRead bytes per read, 0 = no limit) and a primed pull reader. */
struct PullSession {
    RtxContext ctxt;
    RtxContext* pctxt = &ctxt;
    std::string doc;
    PullSession(const std::string& text, uint32_t maxRead) : doc(text) {
        EXPECT_EQ(0, rtXmlInitContext(pctxt));
        EXPECT_EQ(0, attachText(pctxt, doc, maxRead));
        EXPECT_EQ(0, rtXmlpCreateReader(pctxt));
    }
    ~PullSession() {
        rtxFreeContext(pctxt);
    }
    PullSession(const PullSession&) = delete;
    PullSession& operator=(const PullSession&) = delete;
    int newestStatus() {
        return (ctxt.errInfoList.tail == nullptr)
                   ? 0
                   : ((RtxErrInfo*)ctxt.errInfoList.tail->data)->status;
    }
};

#endif
