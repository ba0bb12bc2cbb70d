/* rtxPatternTestUtil.h - a fresh context per test and a look at the errors
 * a compilation recorded. */
#ifndef RTXPATTERNTESTUTIL_H
#define RTXPATTERNTESTUTIL_H

#include <gtest/gtest.h>

#include <string>

#include "rtxContext.h"
#include "rtxError.h"

class PatternTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, rtxInitContext(&ctxt));
    }
    void TearDown() override {
        rtxFreeContext(&ctxt);
    }

    /* First text parameter (the message) of the error at `index`, oldest
     * first; "" when there is none. */
    std::string errorMessage(uint32_t index = 0) {
        RtxDListNode* node = ctxt.errInfoList.head;
        for (uint32_t i = 0; node != nullptr && i < index; i++)
            node = node->next;
        if (node == nullptr)
            return "";
        const RtxErrInfo* info = (const RtxErrInfo*)node->data;
        return info->parmCount > 0 ? info->parms[0] : "";
    }
    int errorStatus(uint32_t index = 0) {
        RtxDListNode* node = ctxt.errInfoList.head;
        for (uint32_t i = 0; node != nullptr && i < index; i++)
            node = node->next;
        return node == nullptr ? 0 : ((const RtxErrInfo*)node->data)->status;
    }
    const char* errorModule(uint32_t index = 0) {
        RtxDListNode* node = ctxt.errInfoList.head;
        for (uint32_t i = 0; node != nullptr && i < index; i++)
            node = node->next;
        return node == nullptr ? "" : ((const RtxErrInfo*)node->data)->stack[0].module;
    }

    RtxContext ctxt;
};

#endif
