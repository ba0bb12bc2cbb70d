/* rtXmlpDecBool.cpp - decoder of xsd:boolean values. The first character
 * chooses the word ("0", "1", "false", "true"); every further character
 * must continue it, whatever the chunk boundaries. */
#include "rtXmlpDecBool.h"

#include "rtXmlpUtil.h"

// Decodes a boolean: the first character of the value picks the expected word in BoolState, and
// every later character, in whatever chunk it arrives, must match that word at position count;
// rtXmlpDecBool then checks that the whole word was seen.
#define RTX_THIS_MODULE "rtXmlpDecBool"

static const char trueVal[] = "true";
static const char falseVal[] = "false";

typedef struct BoolState {
    const char* word; /* expected word, null before the first character */
    uint32_t wordLen;
    uint32_t count; /* characters matched so far */
    OSBOOL value;
} BoolState;

static int feedBool(void* state, const char* chunk, uint32_t len) {
    BoolState* st = (BoolState*)state;
    uint32_t i = 0;
    if (st->word == nullptr) {
        char c = chunk[0];
        // A digit must make up the whole first chunk, and a letter's chunk must fit within its
        // word: a first chunk "tru" sets count 1 and leaves "ru" for the loop below.
        if ((c == '0' || c == '1') && len == 1) {
            st->word = (c == '0') ? "0" : "1";
            st->wordLen = 1;
            st->value = (c == '1');
        } else if (c == 'f' && len <= 5) {
            st->word = falseVal;
            st->wordLen = 5;
            st->value = FALSE;
        } else if (c == 't' && len <= 4) {
            st->word = trueVal;
            st->wordLen = 4;
            st->value = TRUE;
        } else {
            return RTERR_BADVALUE;
        }
        st->count = 1;
        i = 1;
    }
    if (st->count + (len - i) > st->wordLen)
        return RTERR_BADVALUE;
    for (; i < len; i++) {
        if (chunk[i] != st->word[st->count++])
            return RTERR_BADVALUE;
    }
    return 0;
}

int rtXmlpDecBool(RtxContext* pctxt, OSBOOL* pvalue) {
    if (pvalue != nullptr)
        *pvalue = FALSE;
    rtXmlRdSetWhiteSpaceMode(rtXmlpReaderOf(pctxt), XMLRD_WS_COLLAPSE);
    BoolState st = {nullptr, 0, 0, FALSE};
    int stat = rtXmlpReadValue(pctxt, feedBool, &st, nullptr);
    stat = LOG_RTXMLPVALUE(pctxt, stat);
    if (stat != 0)
        return stat;
    // A prefix such as "fal" feeds without error, so a short word is refused here: count 3 against
    // wordLen 5.
    if (st.count != st.wordLen)
        return LOG_RTXMLPERRNEW(pctxt, RTERR_BADVALUE);
    if (pvalue != nullptr)
        *pvalue = st.value;
    return 0;
}
