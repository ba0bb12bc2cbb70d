/* decCorpusUtil.h - the request corpus and the schema model for the
 * corpus tests: every file of RT_CORPUS_DIR/soap11/<Test>/ with the test
 * its SOAPAction names, the table of refused requests, the generator's
 * schema (for the comparator), and one SOAP 1.1 envelope around an echo
 * element for hand-made cases. */
#ifndef DECCORPUSUTIL_H
#define DECCORPUSUTIL_H

#include "../echoOracle.h"
#include "layout.h"
#include "model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

/* Names in a folder (without "." and ".."), sorted. */
inline std::vector<std::string> folderEntries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") {
                out.push_back(name);
            }
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/* The test that the SOAPAction of the file's first comment names: the
 * text after '#' up to the closing quote, without its first four
 * characters ("echo"), as the server takes it. "" when there is none. */
inline std::string soapActionTest(const std::string& text) {
    size_t open = text.find("<!--");
    size_t close = text.find("-->", open);
    if (open == std::string::npos || close == std::string::npos) {
        return "";
    }
    std::string comment = text.substr(open, close - open);
    size_t action = comment.find("SOAPAction:");
    size_t hash = comment.find('#', action);
    size_t quote = comment.find('"', hash);
    if (action == std::string::npos || hash == std::string::npos || quote == std::string::npos ||
        quote - hash - 1 < 5) {
        return "";
    }
    return comment.substr(hash + 5, quote - hash - 5);
}

struct CorpusFile {
    std::string folder; /* the test folder */
    std::string name;   /* file name */
    std::string test;   /* test the SOAPAction names */
    std::string text;
};

inline const std::vector<CorpusFile>& corpusFiles() {
    static const std::vector<CorpusFile> files = [] {
        std::vector<CorpusFile> out;
        std::string root = std::string(RT_CORPUS_DIR) + "/soap11";
        for (const std::string& folder : folderEntries(root)) {
            for (const std::string& name : folderEntries(root + "/" + folder)) {
                CorpusFile f{folder, name, "", readTextFile(root + "/" + folder + "/" + name)};
                f.test = soapActionTest(f.text);
                out.push_back(f);
            }
        }
        return out;
    }();
    return files;
}

/* tests/gendec/data/refused.txt: "<file name> <reason>" per line; '#'
 * starts a comment line. */
inline const std::map<std::string, std::string>& refusedRequests() {
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> out;
        std::istringstream in(readTextFile(std::string(RT_TEST_DATA_DIR) + "/refused.txt"));
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            size_t space = line.find(' ');
            out[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
        }
        return out;
    }();
    return table;
}

/* The generator's schema of the examples model (built once). */
inline const echogen::Schema& examplesSchema() {
    static const echogen::Model model =
        echogen::parseModelFile(std::string(RT_TEST_DATA_DIR) + "/../../../gen/examples.model");
    static const echogen::Schema schema = echogen::analyze(model);
    return schema;
}

/* Row of a test in the model's table, -1 when there is none. */
inline int testRow(const std::string& test) {
    for (const echogen::Test& t : examplesSchema().model->tests) {
        if (t.name == test) {
            return t.row;
        }
    }
    return -1;
}

/* Where each start tag's element name ends in text (comments, processing
 * instructions, CDATA sections and declarations passed over): where an
 * attribute may be inserted, document order. */
inline std::vector<size_t> startTagNameEnds(const std::string& text) {
    std::vector<size_t> out;
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        const char* skips[][2] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
        bool skipped = false;
        for (auto& sk : skips) {
            if (text.compare(i, strlen(sk[0]), sk[0]) == 0) {
                size_t end = text.find(sk[1], i + strlen(sk[0]));
                i = end == std::string::npos ? text.size() : end + strlen(sk[1]);
                skipped = true;
                break;
            }
        }
        if (skipped) {
            continue;
        }
        if (text.compare(i, 2, "</") != 0) {
            i = text.find_first_of(" \t\r\n/>", i + 1);
            if (i == std::string::npos) {
                break;
            }
            out.push_back(i);
        }
        i++;
    }
    return out;
}

/* A SOAP 1.1 request whose Body holds <ex:echo<T> decls>inner</ex:echo<T>>
 * with ex bound to the examples namespace on the envelope. */
inline std::string echoRequest(const std::string& test, const std::string& inner,
                               const std::string& decls = "") {
    const std::string ex = "http://www.w3.org/2002/ws/databinding/examples/6/09/";
    return "<?xml version=\"1.0\"?>\n<soap11:Envelope xmlns:soap11=\"" +
           std::string(echocmp::kSoap11Ns) + "\" xmlns:ex=\"" + ex + "\"><soap11:Body><ex:echo" +
           test + (decls.empty() ? "" : " " + decls) + ">" + inner + "</ex:echo" + test +
           "></soap11:Body></soap11:Envelope>";
}

#endif
