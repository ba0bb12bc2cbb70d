/* Replays the seed corpus of the pull-parser fuzz target on every run, so
 * that inputs once found by fuzzing stay covered by the normal and the
 * sanitizer build. */
#include "../rtFuzzCorpus.h"

#include "../../fuzz/rtXmlpDec_fuzz.cpp"

TEST(rtXmlpDecFuzzCorpus, EverySeedRunsCleanly) {
    rtForEachFuzzSeed(RT_TEST_DATA_DIR, "rtXmlpDec_fuzz", [](std::string& data) {
        /* Every read size, whatever the seed's own selector byte. */
        for (char sel = 0; sel < 4 && !data.empty(); sel++) {
            data[0] = sel;
            EXPECT_EQ(0, LLVMFuzzerTestOneInput((const uint8_t*)data.data(), data.size()));
        }
    });
}
