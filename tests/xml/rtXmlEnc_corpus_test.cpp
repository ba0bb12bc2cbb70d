/* Replays the seed corpus of the writer's fuzz target on every run, so
 * that inputs once found by fuzzing stay covered by the normal and the
 * sanitizer build. The target aborts when a written document is not
 * well-formed or does not read back with the values written. */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/rtXmlEnc_fuzz.cpp"

TEST(rtXmlEncFuzzCorpus, EverySeedRunsCleanly) {
    namespace fs = std::filesystem;
    /* RT_TEST_DATA_DIR is <source>/tests/xml/data. */
    fs::path root = fs::path(RT_TEST_DATA_DIR).parent_path().parent_path().parent_path();
    fs::path corpus = root / "fuzz" / "corpus" / "rtXmlEnc_fuzz";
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
