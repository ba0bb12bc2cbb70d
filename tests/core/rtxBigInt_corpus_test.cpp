/* Replays the seed corpus of the big-integer fuzz target on every run, so
 * that inputs once found by fuzzing stay covered by the normal and the
 * sanitizer build. The entry point is renamed: one test folder may replay
 * several targets. */
#include "../rtFuzzCorpus.h"

#define LLVMFuzzerTestOneInput rtxBigIntFuzzOne
#include "../../fuzz/rtxBigInt_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

TEST(rtxBigIntFuzzCorpus, EverySeedRunsCleanly) {
    rtReplayFuzzCorpus(RT_TEST_DATA_DIR, "rtxBigInt_fuzz", rtxBigIntFuzzOne);
}
