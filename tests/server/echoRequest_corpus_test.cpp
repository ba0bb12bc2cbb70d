/* Replays the seeds of the whole-path fuzz target on every run, so that
 * inputs once found by fuzzing stay covered by the normal and the sanitizer
 * build; an echoed seed must mean what its request meant (the target's
 * oracle). The seeds made from the corpus
 * (scripts/echoFuzzSeeds.py, named after their message) must each be echoed through every check of
 * the target unless the decoder tests' table lists the message as refused: a seed whose row byte no
 * longer names its test shows up here. */
#include "../gendec/decCorpusUtil.h"
#include "../rtFuzzCorpus.h"

#define LLVMFuzzerTestOneInput echoRequestFuzzOne
#include "../../fuzz/echoRequest_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

TEST(EchoRequestFuzzCorpus, EverySeedRunsCleanlyAndEveryGoodMessageIsEchoed) {
    g_fuzzOracleAborts = false; /* each seed's verdict is reported below */
    const std::map<std::string, std::string>& refused = refusedRequests();
    const std::string suffix = "-soap11";
    size_t corpusSeeds = 0;
    size_t echoed = 0;
    rtForEachNamedFuzzSeed(
        RT_TEST_DATA_DIR, "echoRequest_fuzz", [&](const std::string& name, std::string& data) {
            EXPECT_EQ(0, echoRequestFuzzOne((const uint8_t*)data.data(), data.size()));
            echoed += g_fuzzEchoed ? 1 : 0;
            if (!g_fuzzVerdict.empty())
                ADD_FAILURE() << name << ": " << g_fuzzVerdict;
            if (name.size() < suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                return;
            corpusSeeds++;
            bool listed = refused.count(name + ".xml") != 0;
            EXPECT_EQ(!listed, g_fuzzEchoed) << (listed ? "refused.txt lists it" : "");
        });
    EXPECT_EQ(corpusFiles().size(), corpusSeeds) << "scripts/echoFuzzSeeds.py writes them";
    printf("[ seeds ] %zu corpus seeds, %zu inputs echoed\n", corpusSeeds, echoed);
}
