/* rtxPrintCapture.h - test helpers that capture printed text: a print
 * stream that appends everything it receives to a string, and a capture of
 * standard output for the standard-output families. */
#ifndef RTXPRINTCAPTURE_H
#define RTXPRINTCAPTURE_H

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

#include "rtxPrintStream.h"

/* Print-stream callback: user data is a std::string that receives the
 * formatted text. */
inline void rtxTestCaptureCallback(void* pUserData, const char* fmtspec, va_list arglist) {
    std::string* out = static_cast<std::string*>(pUserData);
    va_list copy;
    va_copy(copy, arglist);
    int len = vsnprintf(nullptr, 0, fmtspec, copy);
    va_end(copy);
    if (len <= 0)
        return;
    std::string piece((size_t)len + 1, '\0');
    vsnprintf(&piece[0], piece.size(), fmtspec, arglist);
    piece.resize((size_t)len);
    *out += piece;
}

/* Runs fn with standard output captured and returns what it wrote. */
inline std::string rtxTestCaptureStdout(const std::function<void()>& fn) {
    fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

/* One dump line as the dumps write it: the hex column padded to 48
 * characters, a space, the text column and a newline. */
inline std::string rtxTestDumpLine(const std::string& hex, const std::string& text) {
    return hex + std::string(48 - hex.size(), ' ') + " " + text + "\n";
}

#endif
