// Error entries of the generated modules name one place each. An entry
// holds the module text and the __LINE__ of the call site that recorded
// it; a module is written as several source files, which count their
// lines on as one text, so no two error-recording call sites of a module
// share an entry. The sites are found in the generated text as the
// compiler numbers it (following #line): calls of rtxErrSetData,
// rtxErrSetNewData and of every macro that expands to one.
#include "emit.h"
#include "layout.h"
#include "model.h"
#include "names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace echogen;

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The identifiers of a line that are called (followed by "(").
std::vector<std::string> calledNames(const std::string& line) {
    std::vector<std::string> names;
    for (size_t i = 0; i < line.size();) {
        if (!std::isalpha((unsigned char)line[i]) && line[i] != '_') {
            i++;
            continue;
        }
        size_t start = i;
        while (i < line.size() && (std::isalnum((unsigned char)line[i]) || line[i] == '_'))
            i++;
        size_t next = line.find_first_not_of(' ', i);
        if (next != std::string::npos && line[next] == '(')
            names.push_back(line.substr(start, i - start));
    }
    return names;
}

struct Site {
    std::string module; // the module text the entry carries
    long line;          // the line the entry carries
    std::string where;  // file:line as written
};

// The error-recording call sites of one generated file. The runtime's
// LOG_RTERR and LOG_RTERRNEW, and the file's own macros that call a
// recording function or macro, count as recording.
std::vector<Site> recordingSites(const GeneratedFile& f) {
    std::set<std::string> recording = {"rtxErrSetData", "rtxErrSetNewData", "LOG_RTERR",
                                       "LOG_RTERRNEW"};
    std::vector<Site> sites;
    std::string module;
    std::string defined; // the macro whose definition goes on, or ""
    std::istringstream in(f.text);
    long listed = 0;
    int written = 0;
    for (std::string line; std::getline(in, line);) {
        listed++;
        written++;
        long next = 0;
        if (std::sscanf(line.c_str(), "#line %ld", &next) == 1) {
            listed = next - 1;
            continue;
        }
        char name[128];
        char text[128];
        if (std::sscanf(line.c_str(), "#define %127[A-Z_] \"%127[^\"]\"", name, text) == 2 &&
            endsWith(name, "MODULE")) {
            EXPECT_TRUE(module.empty() || module == text) << f.name << ": two module texts";
            module = text;
        }
        if (line.rfind("#define ", 0) == 0) {
            size_t end = line.find_first_of(" (", 8);
            defined = line.substr(8, end - 8);
        }
        std::vector<std::string> calls = calledNames(line);
        for (const std::string& call : calls) {
            if (recording.count(call) == 0)
                continue;
            if (!defined.empty())
                recording.insert(defined);
            else
                sites.push_back({module, listed, f.name + ":" + std::to_string(written)});
        }
        if (line.empty() || line.back() != '\\')
            defined.clear();
    }
    return sites;
}

TEST(ListingEntries, EveryRecordingCallSiteOfAModuleHasItsOwnEntry) {
    Model model = parseModelFile(std::string(RT_TEST_DATA_DIR) + "/../../../gen/examples.model");
    Schema schema = analyze(model);
    std::map<std::string, std::map<long, std::vector<std::string>>> entries; // module, line
    std::map<std::string, long> lastListed; // by module: last line of its files so far
    for (const ModuleFile& f : generateModules(model, schema, EmitOptions{})) {
        SCOPED_TRACE(f.file.name);
        if (endsWith(f.file.name, ".cpp")) {
            // The files of a module hold consecutive lines, from 1.
            long first = 0;
            long last = 0;
            long count = 0;
            for (char c : f.file.text)
                count += (c == '\n');
            EXPECT_EQ(2, std::sscanf(f.file.text.c_str(), "/* Lines %ld to %ld of", &first, &last));
            EXPECT_EQ(lastListed[f.module] + 1, first);
            EXPECT_EQ(last - first + 1, count);
            lastListed[f.module] = last;
        }
        for (const Site& s : recordingSites(f.file)) {
            // The entry names the module as it is written, nothing else.
            EXPECT_EQ(f.module, s.module) << s.where;
            entries[s.module][s.line].push_back(s.where);
        }
    }
    for (const std::string& module : {encoderModule(model.module), decoderModule(model.module)}) {
        EXPECT_GT(entries[module].size(), 1000u) << module;
    }
    for (const auto& [module, byLine] : entries) {
        size_t sites = 0;
        int shown = 0;
        for (const auto& [line, where] : byLine) {
            sites += where.size();
            if (where.size() > 1 && shown++ < 5) {
                std::string all;
                for (const std::string& w : where)
                    all += " " + w;
                ADD_FAILURE() << module << ", Line " << line << " names" << all;
            }
        }
        printf("[ listing ] %s: %zu error-recording call sites, %zu entries\n", module.c_str(),
               sites, byLine.size());
        EXPECT_EQ(sites, byLine.size()) << module;
    }
}

} // namespace
