/* Replays the seed corpus of the writer's fuzz target on every run, so
 * that inputs once found by fuzzing stay covered by the normal and the
 * sanitizer build. The target aborts when a written document is not
 * well-formed or does not read back with the values written. */
#include "../rtFuzzCorpus.h"

#include "../../fuzz/rtXmlEnc_fuzz.cpp"

TEST(rtXmlEncFuzzCorpus, EverySeedRunsCleanly) {
    rtReplayFuzzCorpus(RT_TEST_DATA_DIR, "rtXmlEnc_fuzz", LLVMFuzzerTestOneInput);
}
