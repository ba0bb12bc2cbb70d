/* Replays the seed corpus of the reader's fuzz target on every run, so that
 * inputs once found by fuzzing stay covered by the normal and the sanitizer
 * build. The target aborts when buffer, memory-stream and one-byte-stream
 * input disagree, or when a run does not end. */
#include "../rtFuzzCorpus.h"

#include "../../fuzz/rtXmlPull_fuzz.cpp"

TEST(rtXmlPullFuzzCorpus, EverySeedRunsCleanly) {
    rtReplayFuzzCorpus(RT_TEST_DATA_DIR, "rtXmlPull_fuzz", LLVMFuzzerTestOneInput);
}
