// A failure names the place it comes from, also where the generated
// module is made of several files: every test's request-message decoder
// (spread over several generated files of examplesWSDLDec) refuses the
// same envelopes at the same step, and the entry each one adds names a
// line of its own decoder, different from every other decoder's.
#include "decTestUtil.h"

#include "../genSourceLines.h"

#include "echoTests.h"
#include "rtxError.h"
#include "rtxStreamMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// Index of the line in file that starts the function holding line at, or
// -1.
long functionStart(const RtGenSource& file, long at) {
    for (; at >= 0; at--) {
        if (file.lines[(size_t)at].rfind("int ", 0) == 0)
            return at;
    }
    return -1;
}

TEST(DecoderListing, SameFailureInEveryMessageDecoderNamesItsOwnLine) {
    const std::vector<RtGenSource> files =
        rtGenSources(RT_GEN_DIR, {"examplesWSDLDec", "examplesWSDLDecMsg"});
    const std::string s11 = "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"";
    const struct {
        const char* id;
        std::string doc;
        const char* site; // what the listed line holds
    } cases[] = {
        {"envelope without a child", "<s:Envelope " + s11 + "/>",
         "LOG_RTERRNEW(pctxt, XML_E_ELEMSMISRQ)"},
        {"another element in the Body",
         "<s:Envelope " + s11 + "><s:Body><e:other xmlns:e=\"" + examplesNs() +
             "\"/></s:Body></s:Envelope>",
         "LOG_RTERR(pctxt, stat)"},
    };
    std::map<long, std::string> seen; // listed line: the decoder and case that named it
    for (const auto& c : cases) {
        for (int row = 0; row < ECHO_TEST_COUNT; row++) {
            const std::string decoder =
                "XmlDec_Echo" + std::string(testlist[row]) + "RequestMessage";
            SCOPED_TRACE(std::string(c.id) + ", " + decoder);
            RtxContext ctxt;
            ASSERT_EQ(0, rtXmlInitContext(&ctxt));
            ASSERT_EQ(0, rtxStreamMemoryCreateReader(&ctxt, (const uint8_t*)c.doc.data(),
                                                     (uint32_t)c.doc.size()));
            EchoTestRecord record;
            std::memset(&record, 0, sizeof record);
            EXPECT_NE(0, echoTests[row].decode(&ctxt, &record));
            // The decoder's own entry: the outermost one of its module.
            long line = -1;
            if (ctxt.errInfoList.tail != nullptr) {
                const RtxErrInfo* e = (const RtxErrInfo*)ctxt.errInfoList.tail->data;
                for (int i = 0; i < e->stackCount; i++) {
                    if (std::strcmp(e->stack[i].module, "examplesWSDLDec") == 0)
                        line = e->stack[i].line;
                }
            }
            rtxFreeContext(&ctxt);
            ASSERT_GT(line, 0);

            auto [it, fresh] = seen.emplace(line, std::string(c.id) + ", " + decoder);
            EXPECT_TRUE(fresh) << "Line " << line << " is also the entry of " << it->second;
            bool found = false;
            for (const RtGenSource& f : files) {
                long at = f.indexOf(line);
                if (at < 0)
                    continue;
                found = true;
                EXPECT_NE(std::string::npos, f.lines[(size_t)at].find(c.site))
                    << f.name << ": " << f.lines[(size_t)at];
                long start = functionStart(f, at);
                ASSERT_GE(start, 0);
                EXPECT_EQ(0u, f.lines[(size_t)start].find("int " + decoder + "("))
                    << f.name << ": " << f.lines[(size_t)start];
            }
            EXPECT_TRUE(found) << "no generated line is listed as " << line;
        }
    }
    EXPECT_EQ(2u * ECHO_TEST_COUNT, seen.size());
}

} // namespace
