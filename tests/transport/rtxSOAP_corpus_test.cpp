/* Replays the seed corpus of the HTTP reader's fuzz target on every run, so
 * that inputs once found by fuzzing stay covered by the normal and the
 * sanitizer build. */
#include "../rtFuzzCorpus.h"

#include "../../fuzz/rtxSOAP_fuzz.cpp"

TEST(rtxSOAPFuzzCorpus, EverySeedRunsCleanly) {
    rtReplayFuzzCorpus(RT_TEST_DATA_DIR, "rtxSOAP_fuzz", LLVMFuzzerTestOneInput);
}
