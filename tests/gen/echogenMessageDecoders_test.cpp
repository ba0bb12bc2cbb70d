// The message-decoder emitter: one decoder per message in test table order,
// and generation fails when the decoders written differ from the model's
// count.
#include "emit.h"
#include "model.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace echogen;

// Checks the message-decoder emitter over the tiny model. One test collects the decoder functions
// written into files whose names contain '_' and expects, for each model test in table order, a
// request decoder and then a response decoder. The other test raises the declared decoder count by
// one and expects emission to fail, citing the file and line of that expect entry. tinyModel reads
// the model text raw so that it can be edited before parsing.
std::string tinyModel() {
    std::ifstream in(std::string(RT_TEST_DATA_DIR) + "/tiny.model", std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

TEST(MessageDecoderEmitter, RequestThenResponseDecoderPerTestInTableOrder) {
    Model model = parseModel(tinyModel(), "tiny.model");
    Schema schema = analyze(model);
    std::string all;
    for (const GeneratedFile& f : emitMessageDecoders(schema, EmitOptions{})) {
        if (f.name.find("_") != std::string::npos) {
            all += f.text;
        }
    }
    std::vector<std::string> written;
    const std::string head = "\nint XmlDec_";
    // Each match starts at its newline; skipping five characters (the newline, 'int' and a space)
    // leaves the name starting at XmlDec_ and running up to the opening parenthesis.
    for (size_t at = all.find(head); at != std::string::npos; at = all.find(head, at + 1)) {
        size_t name = at + 5;
        written.push_back(all.substr(name, all.find('(', name) - name));
    }
    std::vector<std::string> expected;
    for (const echogen::Test& t : model.tests) {
        expected.push_back("XmlDec_Echo" + t.name + "RequestMessage");
        expected.push_back("XmlDec_Echo" + t.name + "ResponseMessage");
    }
    EXPECT_EQ(expected, written);
}

TEST(MessageDecoderEmitter, CountOtherThanTheModelsFailsGeneration) {
    std::string text = tinyModel();
    size_t at = text.find("expect dec_message_decoders 8");
    ASSERT_NE(std::string::npos, at);
    // 29 is the length of the searched text, so only the digit changes; the line number is one
    // more than the count of newlines before the match.
    text.replace(at, 29, "expect dec_message_decoders 9");
    int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    Model model = parseModel(text, "tiny.model");
    Schema schema = analyze(model);
    try {
        emitMessageDecoders(schema, EmitOptions{});
        ADD_FAILURE() << "no error";
    } catch (const ModelError& e) {
        EXPECT_EQ("tiny.model:" + std::to_string(line) +
                      ": count check failed: dec_message_decoders is 8, the model expects 9",
                  e.what());
    }
}

} // namespace
