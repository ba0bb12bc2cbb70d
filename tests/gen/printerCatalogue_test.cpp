// The printers module of the real model as a catalogue: which printers
// exist, in which order they stand, and which printer calls which.
#include "emit.h"
#include "layout.h"
#include "model.h"
#include "names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace echogen;

// Filled once by catalogue(): declared comes from the printers header, defined from every other
// emitted file, and calls only from the bodies of defined printers.
struct Catalogue {
    std::vector<std::string> declared;                     /* header order */
    std::vector<std::string> defined;                      /* source order */
    std::map<std::string, std::vector<std::string>> calls; /* printer -> callees in order */
};

/* The name of the printer a line declares or defines ("void Print_X(..."). */
std::string printerOf(const std::string& line) {
    if (line.rfind("void Print_", 0) != 0) {
        return "";
    }
    // Offset 5 skips "void " so the name keeps its prefix; "void Print_Beatle(const ..." gives
    // "Print_Beatle". Only lines starting exactly with "void Print_" count, so indented or other
    // lines give "".
    return line.substr(5, line.find('(') - 5);
}

const Catalogue& catalogue() {
    // The lambda runs on the first call only, so every test shares one parse, analysis and scan of
    // the emitted printers.
    static const Catalogue c = [] {
        static const Model model =
            parseModelFile(std::string(RT_TEST_DATA_DIR) + "/../../../gen/examples.model");
        static const Schema schema = analyze(model);
        Catalogue out;
        for (const GeneratedFile& f : emitPrinters(schema)) {
            // The header alone is told apart by its name; every other file is read as the defining
            // source.
            bool header = f.name == printerModule(model.module) + ".h";
            std::istringstream in(f.text);
            std::string line;
            std::string current;
            while (std::getline(in, line)) {
                std::string name = printerOf(line);
                if (!name.empty()) {
                    (header ? out.declared : out.defined).push_back(name);
                    // Cleared on a header declaration so prototypes record no calls; in a source
                    // it stays set until the next definition, so each body line is credited to the
                    // printer above it.
                    current = header ? "" : name;
                    continue;
                }
                // Each "Print_" in a body line, cut at the next '(', is one call; repeats are kept
                // in the order they appear.
                for (size_t at = line.find("Print_"); !current.empty() && at != std::string::npos;
                     at = line.find("Print_", at + 1)) {
                    size_t end = line.find('(', at);
                    out.calls[current].push_back(line.substr(at, end - at));
                }
            }
        }
        return out;
    }();
    return c;
}

TEST(PrinterCatalogue, EveryPrinterOnceInOneOrder) {
    const Catalogue& c = catalogue();
    EXPECT_EQ(682u, c.declared.size());
    EXPECT_EQ(c.declared, c.defined);
    EXPECT_EQ(c.declared.size(),
              std::set<std::string>(c.declared.begin(), c.declared.end()).size());

    // the message printers close the module, request before response
    ASSERT_GE(c.declared.size(), 356u);
    // The last 356 declared printers are taken as message printers, alternating request and
    // response.
    std::vector<std::string> messages(c.declared.end() - 356, c.declared.end());
    EXPECT_EQ("Print_EchoAnySimpleTypeElementRequestMessage", messages.front());
    EXPECT_EQ("Print_EchoAttributeGroupExampleResponseMessage", messages.back());
    for (size_t i = 0; i < messages.size(); i += 2) {
        // Drops the 10 characters of "Print_Echo" and the 14 of "RequestMessage":
        // "Print_EchoAnySimpleTypeElementRequestMessage" gives "AnySimpleTypeElement", whose
        // response must follow directly.
        std::string test = messages[i].substr(10, messages[i].size() - 10 - 14);
        EXPECT_EQ("Print_Echo" + test + "RequestMessage", messages[i]);
        EXPECT_EQ("Print_Echo" + test + "ResponseMessage", messages[i + 1]);
    }
}

TEST(PrinterCatalogue, EachTestsTreeStandsInPostOrder) {
    const Catalogue& c = catalogue();
    auto at = std::find(c.declared.begin(), c.declared.end(), "Print_Repayment");
    ASSERT_NE(c.declared.end(), at);
    // The five printers from Print_Repayment on must be one tree, leaves first and the element
    // printer last.
    std::vector<std::string> tree(at, at + 5);
    EXPECT_EQ(
        (std::vector<std::string>{"Print_Repayment", "Print_InterestOnly", "Print_Mortgage_2",
                                  "Print_Mortgage", "Print_echoComplexTypeSequenceChoice_ELEM"}),
        tree);
    EXPECT_EQ("Print_echoAnySimpleTypeElement_ELEM", c.declared.front());
    EXPECT_EQ("Print_StringAttribute", c.declared[6]);
    EXPECT_EQ("Print_Beatle", *(std::find(c.declared.begin(), c.declared.end(),
                                          "Print_echoStringEnumerationType_ELEM") -
                                1));
    // every callee stands before its caller
    std::map<std::string, size_t> place;
    // Header position of each printer, against which every recorded call is checked.
    for (size_t i = 0; i < c.declared.size(); i++) {
        place[c.declared[i]] = i;
    }
    for (const auto& [caller, callees] : c.calls) {
        for (const std::string& callee : callees) {
            // A callee that no header declares stops the test before place[callee] could insert a
            // zero index.
            ASSERT_EQ(1u, place.count(callee)) << callee;
            EXPECT_LT(place[callee], place[caller]) << caller << " calls " << callee;
        }
    }
}

TEST(PrinterCatalogue, CallRelationIsATreeBelowEachMessagePair) {
    const Catalogue& c = catalogue();
    size_t pairs = 0;
    std::map<std::string, int> callers;
    for (const auto& [caller, callees] : c.calls) {
        // Repeated calls from one caller count once, both in pairs and in each callee's caller
        // count.
        std::set<std::string> distinct(callees.begin(), callees.end());
        pairs += distinct.size();
        for (const std::string& callee : distinct) {
            callers[callee]++;
        }
    }
    EXPECT_EQ(504u, pairs);
    for (const std::string& p : c.declared) {
        // Message printers must have no caller, echo element printers (prefix Print_echo, suffix
        // _ELEM) exactly two, and every other printer exactly one.
        bool message = p.size() > 7 && (p.rfind("Message") == p.size() - 7);
        bool echo = p.rfind("Print_echo", 0) == 0 && p.rfind("_ELEM") == p.size() - 5;
        EXPECT_EQ(message ? 0 : echo ? 2 : 1, callers[p]) << p;
    }
    EXPECT_EQ((std::vector<std::string>{"Print_ComplexTypeSequenceBase",
                                        "Print_ComplexTypeSequenceExtension_2"}),
              c.calls.at("Print_ComplexTypeSequenceExtension"));
    EXPECT_EQ((std::vector<std::string>{"Print_Repayment", "Print_InterestOnly"}),
              c.calls.at("Print_Mortgage_2"));
    // the built-in element printers and the null enumeration's call no printer
    EXPECT_EQ(0u, c.calls.count("Print_echoNMTOKENSElement_ELEM"));
    EXPECT_EQ(0u, c.calls.count("Print_echoNullEnumerationType_ELEM"));
}

} // namespace
