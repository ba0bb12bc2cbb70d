/* Replays the seed corpus of the number formatters' fuzz target. The
 * target aborts when a text leaves its area, a failure writes something,
 * or the shortest digits do not read back as the same double. */
#include "../rtFuzzCorpus.h"

#include "../../fuzz/rtXmlNumFmt_fuzz.cpp"

TEST(rtXmlNumFmtFuzzCorpus, EverySeedRunsCleanly) {
    rtReplayFuzzCorpus(RT_TEST_DATA_DIR, "rtXmlNumFmt_fuzz", LLVMFuzzerTestOneInput);
}
