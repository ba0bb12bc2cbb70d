// The 356 message decoders: each one takes exactly its own test's echo
// element (name, case and namespace) and hands it to its element decoder;
// the echo element of the next test in the table fails at the Body's
// lookup naming that element. Request and response decoders alike.
#include "decTestUtil.h"

#include "examplesWSDLDecMsg.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct MessageDecoders {
    const char* test;
    size_t size;
    int (*request)(RtxContext*, void*);
    int (*response)(RtxContext*, void*);
};

#define MESSAGE_DECODERS(T)                                                                        \
    MessageDecoders{                                                                               \
        #T, sizeof(Echo##T##RequestMessage),                                                       \
        [](RtxContext* c, void* p) {                                                               \
            return XmlDec_Echo##T##RequestMessage(c, static_cast<Echo##T##RequestMessage*>(p));    \
        },                                                                                         \
        [](RtxContext* c, void* p) {                                                               \
            return XmlDec_Echo##T##ResponseMessage(c, static_cast<Echo##T##ResponseMessage*>(p));  \
        }},

const std::vector<MessageDecoders>& catalogue() {
    static const std::vector<MessageDecoders> table = {EXAMPLESWSDLDECMSG_TESTS(MESSAGE_DECODERS)};
    return table;
}

struct Result {
    int status;
    std::string message; // newest error's text
    int stackCount;      // entries of the newest error
};

Result run(int (*decode)(RtxContext*, void*), size_t size, const std::string& echo) {
    const std::string doc = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<s:Body><e:" +
                            echo + " xmlns:e=\"" + examplesNs() + "\"/></s:Body></s:Envelope>";
    RtxContext ctxt;
    EXPECT_EQ(0, rtXmlInitContext(&ctxt));
    EXPECT_EQ(0, attachText(&ctxt, doc, 0));
    std::unique_ptr<std::max_align_t[]> record(
        new std::max_align_t[size / sizeof(std::max_align_t) + 1]);
    Result r{decode(&ctxt, record.get()), "", 0};
    if (ctxt.errInfoList.tail != nullptr) {
        RtxErrInfo* e = (RtxErrInfo*)ctxt.errInfoList.tail->data;
        char buf[400];
        r.message = rtxErrFmtMsg(e, buf, sizeof buf);
        r.stackCount = e->stackCount;
    }
    rtxFreeContext(&ctxt);
    return r;
}

TEST(MessageDecoderCatalogue, EachDecoderTakesOnlyItsOwnEchoElement) {
    const auto& all = catalogue();
    ASSERT_EQ(178u, all.size());
    EXPECT_STREQ("NegativeIntegerAttribute", all[86].test);
    EXPECT_STREQ("AttributeGroupExample", all[177].test);
    for (size_t i = 0; i < all.size(); i++) {
        const MessageDecoders& d = all[i];
        SCOPED_TRACE(d.test);
        std::string own = std::string("echo") + d.test;
        std::string other = std::string("echo") + all[(i + 1) % all.size()].test;
        std::string otherCase = own;
        otherCase[4] = static_cast<char>(std::tolower(static_cast<unsigned char>(otherCase[4])));
        for (auto decode : {d.request, d.response}) {
            // Its own element reaches the element decoder: the empty element
            // is decoded or refused there, never at the Body's lookup.
            Result r = run(decode, d.size, own);
            EXPECT_EQ(std::string::npos, r.message.find("Unexpected element \"" + own + "\""));
            if (r.status != 0) {
                EXPECT_GE(r.stackCount, 2) << r.message; // element and message decoder
            }
            // Another test's element, or its own name in another case, is not.
            for (const std::string& wrong : {other, otherCase}) {
                Result w = run(decode, d.size, wrong);
                EXPECT_EQ(RTERR_UNEXPELEM, w.status);
                EXPECT_EQ("Unexpected element \"" + wrong + "\" found", w.message);
            }
        }
    }
}

} // namespace
