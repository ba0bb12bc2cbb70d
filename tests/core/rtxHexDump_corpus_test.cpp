/* Replays the seed corpus of the hex dump's fuzz target on every run, so
 * that inputs once found by fuzzing stay covered by the normal and the
 * sanitizer build. The entry point is renamed: one test folder may replay
 * several targets. */
#include "../rtFuzzCorpus.h"

#define LLVMFuzzerTestOneInput rtxHexDumpFuzzOne
#include "../../fuzz/rtxHexDump_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

TEST(rtxHexDumpFuzzCorpus, EverySeedRunsCleanly) {
    rtReplayFuzzCorpus(RT_TEST_DATA_DIR, "rtxHexDump_fuzz", rtxHexDumpFuzzOne);
}
