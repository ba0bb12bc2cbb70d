/* rtXmlpDecBigInt.cpp - decoder of integers of any size, held as text. */
#include "rtXmlpDecBigInt.h"

#include "rtXmlpUtil.h"

// Reads the current value with white space collapsed and checks each character in feedBigInt as
// the chunks arrive. It collects the accepted text in a heap buffer, which goes to the caller, or
// is freed when ppvalue is null.
#define RTX_THIS_MODULE "rtXmlpDecBigInt"

typedef struct BigIntState {
    OSBOOL started;
    RtXmlpTextBuf text;
} BigIntState;

static int feedBigInt(void* state, const char* chunk, uint32_t len) {
    BigIntState* st = (BigIntState*)state;
    for (uint32_t i = 0; i < len; i++) {
        char c = chunk[i];
        // A sign passes only as the very first character of the whole value, since started stays
        // set across chunks: "-12" passes, "1-2" is refused.
        if (!rtXmlpIsDigit(c) && (st->started || (c != '+' && c != '-')))
            return RTERR_BADVALUE;
        st->started = TRUE;
    }
    return rtXmlpTextBufAppend(&st->text, chunk, len);
}

int rtXmlpDecBigInt(RtxContext* pctxt, const char** ppvalue) {
    if (ppvalue != nullptr)
        *ppvalue = nullptr;
    rtXmlRdSetWhiteSpaceMode(rtXmlpReaderOf(pctxt), XMLRD_WS_COLLAPSE);
    BigIntState st = {};
    rtXmlpTextBufInit(&st.text, pctxt, FALSE);
    int stat = rtXmlpReadValue(pctxt, feedBigInt, &st, nullptr);
    if (stat != 0) {
        rtXmlpTextBufFree(&st.text);
        return LOG_RTXMLPVALUE(pctxt, stat);
    }
    char* text = rtXmlpTextBufTake(&st.text);
    if (text == nullptr) {
        rtXmlpTextBufFree(&st.text);
        return LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
    }
    if (ppvalue != nullptr)
        *ppvalue = text;
    else
        rtxMemHeapFreePtr(pctxt, text);
    return 0;
}
