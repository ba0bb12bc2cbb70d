/* encTestUtil.h - fixture of the value encoder and formatter tests: an XML
 * context encoding into a heap buffer (or a caller's fixed one), the text
 * written so far, and the formats the generated encoders use. */
#ifndef ENCTESTUTIL_H
#define ENCTESTUTIL_H

#include "../rtXmlEncFixture.h"
#include "rtXmlDecimalFmt.h"
#include "rtXmlDoubleFmt.h"

#include <string>

class EncTest : public RtXmlEncFixture {
  protected:
    /* Starts over in the same heap buffer. */
    void clearOutput() {
        ctxt.buffer.byteIndex = 0;
        ctxt.state = 0;
    }
    /* The text one call writes from an empty output. The status goes to
     * *pStat when given; otherwise it must be 0. */
    template <typename Call> std::string capture(Call call, int* pStat) {
        clearOutput();
        int stat = call();
        if (pStat != nullptr) {
            *pStat = stat;
        } else {
            EXPECT_EQ(0, stat);
        }
        return out();
    }
    /* Switches to a caller's fixed buffer of the given size. */
    void useFixedBuffer(uint8_t* buf, int size) {
        ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, buf, size));
    }
};

/* The decimal format of the generated encoders: four integer and two
 * fraction digits, kept point, pattern \d{4}\.\d{2}. */
inline const char* const kGenDecimalPatterns[1] = {"\\d{4}\\.\\d{2}"};
inline const RtXmlDecimalFormat kGenDecimalFormat = {
    -1, 2, 2, 4, 4, FALSE, TRUE, 1, kGenDecimalPatterns};

/* The double format of the generated encoders: three integer digits,
 * exponent letter E, everything else unset. */
inline const RtXmlDoubleFormat kGenDoubleFormat = {
    -1, -1, -1, 3, 3, 'E', RTXML_MINEXP_UNSET, RTXML_MAXEXP_UNSET, -1, FALSE, FALSE, FALSE, FALSE};

/* A double format with nothing set. */
inline RtXmlDoubleFormat unsetDoubleFormat() {
    return {-1, -1,    -1,    -1,    -1,   0, RTXML_MINEXP_UNSET, RTXML_MAXEXP_UNSET,
            -1, FALSE, FALSE, FALSE, FALSE};
}

#endif
