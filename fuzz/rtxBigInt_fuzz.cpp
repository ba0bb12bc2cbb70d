/* Fuzz target for the big integers: any text in any radix is read without
 * fault; a value that was read converts to text in every radix within the
 * room rtxBigIntDigitsNum reserves, and its decimal and two's-complement
 * texts and bytes read back to the same value.
 * Input: first byte selects the radix (0, 2, 8, 10, 16), the rest is the
 * text (at most 4096 bytes, so that the quadratic conversions stay fast). */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rtxBigInt.h"
#include "rtxContext.h"

namespace {

const int kRadices[] = {0, 2, 8, 10, 16};

void check(bool condition) {
    if (!condition)
        abort();
}

/* Reads text in the radix and checks that it gives the same value. */
void checkReadsBack(RtxContext* pctxt, const RtxBigInt* value, const char* text, int radix) {
    RtxBigInt back;
    rtxBigIntInit(&back);
    check(rtxBigIntSetStr(pctxt, &back, text, radix) == 0);
    check(rtxBigIntCompare(value, &back) == 0);
    rtxBigIntFree(pctxt, &back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4097)
        return 0;
    const int radix = kRadices[data[0] % 5];
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');

    RtxContext ctxt;
    rtxInitContext(&ctxt);
    RtxBigInt value;
    rtxBigIntInit(&value);
    if (rtxBigIntSetStr(&ctxt, &value, text.data(), radix) == 0) {
        for (int out : {2, 8, 10, 16}) {
            std::vector<char> buf((size_t)rtxBigIntDigitsNum(&value, out) + 1);
            check(rtxBigIntToString(&ctxt, &value, out, buf.data(), (int)buf.size()) == 0);
            check(strlen(buf.data()) < buf.size());
            if (out != 8)
                checkReadsBack(&ctxt, &value, buf.data(), out);
        }
        std::vector<uint8_t> bytes((size_t)rtxBigIntGetDataLen(&value));
        check(rtxBigIntGetData(&ctxt, &value, bytes.data(), (int)bytes.size()) ==
              (int)bytes.size());
        RtxBigInt back;
        rtxBigIntInit(&back);
        check(rtxBigIntSetBytes(&ctxt, &back, bytes.data(), (int)bytes.size()) == 0);
        check(rtxBigIntCompare(&value, &back) == 0);
        rtxBigIntFree(&ctxt, &back);
    }
    rtxBigIntFree(&ctxt, &value);
    rtxFreeContext(&ctxt);
    return 0;
}
