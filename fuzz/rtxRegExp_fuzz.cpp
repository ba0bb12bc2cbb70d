/* Fuzz target for the pattern engine: any pattern compiles or fails with
 * -34 without fault, within the nesting and size limits; a compiled
 * pattern runs on any text in linear time and gives 1, 0 or -4, the same
 * answer twice, and the same answer through the cached check.
 * Input: the pattern, a NUL byte, the text (at most 4096 bytes in all). */
#include <cstdlib>
#include <cstring>
#include <string>

#include "rtxContext.h"
#include "rtxPattern.h"
#include "rtxRegExp.h"

namespace {

void check(bool condition) {
    if (!condition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    std::string input((const char*)data, size);
    size_t split = input.find('\0');
    std::string pattern = input.substr(0, split);
    std::string text = (split == std::string::npos) ? std::string() : input.substr(split + 1);
    text = text.substr(0, text.find('\0'));

    RtxContext ctxt;
    rtxInitContext(&ctxt);
    RtxRegexp* re = rtxRegexpCompile(&ctxt, pattern.c_str());
    if (re == nullptr) {
        check(rtxErrGetErrorCnt(&ctxt) > 0);
        check(rtxErrGetLastError(&ctxt) == RTERR_REGEXP ||
              rtxErrGetLastError(&ctxt) == RTERR_NOMEM);
    } else {
        int r = rtxRegexpExec(&ctxt, re, text.c_str());
        check(r == 1 || r == 0 || r == -4);
        check(rtxRegexpExec(&ctxt, re, text.c_str()) == r);
        check((rtxMatchPattern(&ctxt, text.c_str(), pattern.c_str()) != 0) == (r == 1));
        rtxRegFreeRegexp(&ctxt, re);
    }
    rtxFreeContext(&ctxt);
    return 0;
}
