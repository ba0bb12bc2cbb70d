/* Replays the seed corpus of the pattern engine's fuzz target on every run, so
 * that inputs once found by fuzzing stay covered by the normal and the
 * sanitizer build. The entry point is renamed: one test folder may replay
 * several targets. */
#include "../rtFuzzCorpus.h"

#define LLVMFuzzerTestOneInput rtxRegExpFuzzOne
#include "../../fuzz/rtxRegExp_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

TEST(rtxRegExpFuzzCorpus, EverySeedRunsCleanly) {
    rtReplayFuzzCorpus(RT_TEST_DATA_DIR, "rtxRegExp_fuzz", rtxRegExpFuzzOne);
}
