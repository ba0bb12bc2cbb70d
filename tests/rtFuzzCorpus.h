/* rtFuzzCorpus.h - replays the seed corpus of a fuzz target inside a test:
 * every file of fuzz/corpus/<target>/ goes through the target's entry
 * point, which aborts on a fault, so inputs once found by fuzzing stay
 * covered by the normal and the sanitizer build. */
#ifndef RTFUZZCORPUS_H
#define RTFUZZCORPUS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

/* dataDir is the test folder's RT_TEST_DATA_DIR (<source>/tests/<dir>/data). */
inline void rtReplayFuzzCorpus(const char* dataDir, const char* target,
                               int (*entry)(const uint8_t*, size_t)) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(dataDir).parent_path().parent_path().parent_path();
    fs::path corpus = root / "fuzz" / "corpus" / target;
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    int count = 0;
    for (const auto& file : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(file.path().filename().string());
        std::ifstream in(file.path(), std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(0, entry((const uint8_t*)data.data(), data.size()));
        count++;
    }
    EXPECT_GT(count, 0);
}

#endif
