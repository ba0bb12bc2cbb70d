/* Replays the seed corpus of the HTTP reader's fuzz target on every run, so
 * that inputs once found by fuzzing stay covered by the normal and the
 * sanitizer build. */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/rtxSOAP_fuzz.cpp"

TEST(rtxSOAPFuzzCorpus, EverySeedRunsCleanly) {
    namespace fs = std::filesystem;
    /* RT_TEST_DATA_DIR is <source>/tests/transport/data. */
    fs::path root = fs::path(RT_TEST_DATA_DIR).parent_path().parent_path().parent_path();
    fs::path corpus = root / "fuzz" / "corpus" / "rtxSOAP_fuzz";
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(0, LLVMFuzzerTestOneInput((const uint8_t*)data.data(), data.size()));
        count++;
    }
    EXPECT_GT(count, 0);
}
