/* rtXmlpDecDynHexStr.cpp - decoder of xsd:hexBinary values: two digits per
 * byte, built in a heap buffer that becomes the result. */
#include "rtXmlpDecDynHexStr.h"

#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpDecDynHexStr"

typedef struct HexState {
    uint64_t digits; /* hex digits so far */
    RtXmlpTextBuf bytes;
} HexState;

static int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static int feedHex(void* state, const char* chunk, uint32_t len) {
    HexState* st = (HexState*)state;
    /* Room for (digits so far + len + 1) / 2 bytes. */
    uint64_t need = (st->digits + len + 1) / 2;
    if (need > st->bytes.len &&
        rtXmlpTextBufReserve(&st->bytes, (uint32_t)(need - st->bytes.len)) != 0)
        return RTERR_NOMEM;
    for (uint32_t i = 0; i < len; i++) {
        int v = hexValue(chunk[i]);
        if (v < 0)
            return RTERR_INVHEXS;
        if (st->digits % 2 == 0)
            st->bytes.data[st->bytes.len++] = (uint8_t)(v << 4);
        else
            st->bytes.data[st->bytes.len - 1] |= (uint8_t)v;
        st->digits++;
    }
    return 0;
}

int rtXmlpDecDynHexStr(RtxContext* pctxt, RtxOctets* pvalue) {
    if (pvalue != nullptr) {
        pvalue->numocts = 0;
        pvalue->data = nullptr;
    }
    rtXmlRdSetWhiteSpaceMode(rtXmlpReaderOf(pctxt), XMLRD_WS_COLLAPSE);
    HexState st = {};
    rtXmlpTextBufInit(&st.bytes, pctxt, FALSE);
    int stat = rtXmlpReadValue(pctxt, feedHex, &st, nullptr);
    if (stat < 0) {
        rtXmlpTextBufFree(&st.bytes);
        return LOG_RTERR(pctxt, stat);
    }
    uint8_t* data = st.bytes.data;
    uint32_t n = st.bytes.len;
    if (st.digits % 2 != 0) {
        /* As if a 0 stood before the first digit: shift right by 4 bits. */
        for (uint32_t i = n; i-- > 0;)
            data[i] = (uint8_t)((data[i] >> 4) | (i > 0 ? (data[i - 1] << 4) : 0));
    }
    rtXmlpTextBufTakeOctets(&st.bytes, pvalue);
    return 0;
}
