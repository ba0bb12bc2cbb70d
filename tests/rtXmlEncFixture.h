/* rtXmlEncFixture.h - base fixture of the tests that write XML: an XML
 * context encoding into a heap buffer, freed after each test, and the text
 * written so far. */
#ifndef RTXMLENCFIXTURE_H
#define RTXMLENCFIXTURE_H

#include "rtXmlContext.h"
#include "rtxError.h"

#include <gtest/gtest.h>

#include <string>

class RtXmlEncFixture : public ::testing::Test {
  protected:
    RtxContext ctxt;
    RtxContext* pctxt = &ctxt;

    void SetUp() override {
        ASSERT_EQ(0, rtXmlInitContext(pctxt));
        ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 0));
    }
    void TearDown() override {
        rtxFreeContext(pctxt);
    }
    /* The bytes written so far. */
    std::string out() const {
        return std::string((const char*)ctxt.buffer.data, ctxt.buffer.byteIndex);
    }
};

#endif
