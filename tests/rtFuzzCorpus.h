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
#include <functional>
#include <iterator>
#include <string>

/* Calls visit with the file name and the bytes of every file of
 * fuzz/corpus/<target>/; dataDir is the test folder's RT_TEST_DATA_DIR
 * (<source>/tests/<dir>/data). The seed's file name is the trace of
 * whatever visit reports. */
inline void
rtForEachNamedFuzzSeed(const char* dataDir, const char* target,
                       const std::function<void(const std::string&, std::string&)>& visit) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(dataDir).parent_path().parent_path().parent_path();
    fs::path corpus = root / "fuzz" / "corpus" / target;
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    int count = 0;
    for (const auto& file : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(file.path().filename().string());
        std::ifstream in(file.path(), std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        visit(file.path().filename().string(), data);
        count++;
    }
    EXPECT_GT(count, 0);
}

/* The same without the file name. */
inline void rtForEachFuzzSeed(const char* dataDir, const char* target,
                              const std::function<void(std::string&)>& visit) {
    rtForEachNamedFuzzSeed(dataDir, target,
                           [&visit](const std::string&, std::string& data) { visit(data); });
}

/* Runs every seed once through the target's entry point. */
inline void rtReplayFuzzCorpus(const char* dataDir, const char* target,
                               int (*entry)(const uint8_t*, size_t)) {
    rtForEachFuzzSeed(dataDir, target, [entry](std::string& data) {
        EXPECT_EQ(0, entry((const uint8_t*)data.data(), data.size()));
    });
}

#endif
