// The encoders module is held to the counts of the model: a count that
// differs, or one the model does not list, stops the generator with the
// file:line of the model entry.
#include "emit.h"
#include "layout.h"
#include "model.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace echogen;

// Reads the whole example model into a string, using a path relative to the test data directory
// that the build supplies as RT_TEST_DATA_DIR. If the file cannot be opened, nothing is inserted
// into buf and the result is an empty string.
std::string exampleModel() {
    std::ifstream in(std::string(RT_TEST_DATA_DIR) + "/../../../gen/examples.model");
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Line number (from 1) of the line starting with `prefix`, 0 when none.
int lineOf(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); n++) {
        // rfind with position 0 can only match at the very start of the line, so this is a
        // starts-with test, and the first matching line wins.
        if (line.rfind(prefix, 0) == 0) {
            return n;
        }
    }
    return 0;
}

// Runs the whole pipeline on text and returns the ModelError message, or an empty string when
// emission passes. Only emitEncoders sits inside the try, so an error from parsing or analysis
// escapes and fails the test outright.
std::string emitError(const std::string& text) {
    // The name given here prefixes every error message, which is why the expected messages begin
    // with "examples.model:".
    Model model = parseModel(text, "examples.model");
    Schema schema = analyze(model);
    try {
        emitEncoders(schema, EmitOptions{});
    } catch (const ModelError& e) {
        return e.what();
    }
    return "";
}

TEST(EncoderCounts, TheExampleModelMeetsItsCounts) {
    EXPECT_EQ("", emitError(exampleModel()));
}

TEST(EncoderCounts, ADifferentCountNamesTheModelLine) {
    struct Case {
        const char* entry;
        const char* changed;
        const char* message;
    };
    const Case cases[] = {
        {"expect type_encoders 326", "expect type_encoders 325",
         "count check failed: type_encoders is 326, the model expects 325"},
        {"expect guarded_type_child_wrappers 7", "expect guarded_type_child_wrappers 8",
         "count check failed: guarded_type_child_wrappers is 7, the model expects 8"},
        {"expect message_encoders 356", "expect message_encoders 0",
         "count check failed: message_encoders is 356, the model expects 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::string text = exampleModel();
        // The line is looked up before the edit, and the replacement is a single line too, so the
        // number still points at the changed entry. For example, if "expect type_encoders 326" is
        // line n, the error must read "examples.model:n: count check failed: ...".
        int line = lineOf(text, c.entry);
        ASSERT_GT(line, 0);
        text.replace(text.find(c.entry), std::string(c.entry).size(), c.changed);
        EXPECT_EQ("examples.model:" + std::to_string(line) + ": " + c.message, emitError(text));
    }
}

TEST(EncoderCounts, AMissingCountIsReported) {
    std::string text = exampleModel();
    // The trailing newline belongs to the entry, so erasing it removes the whole line rather than
    // leaving a blank one.
    const std::string entry = "expect token_list_wrappers 3\n";
    ASSERT_NE(std::string::npos, text.find(entry));
    text.erase(text.find(entry), entry.size());
    EXPECT_EQ("examples.model:1: missing 'expect token_list_wrappers' (the model yields 3)",
              emitError(text));
}

} // namespace
