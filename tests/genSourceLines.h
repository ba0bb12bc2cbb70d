/* genSourceLines.h - the generated source files of a module as its error
 * listings number them. The generator numbers a module's source files on
 * from one to the next as one text: each file starts with the comment
 * "Lines <first> to <last> of <module> ..." and a #line directive, so the
 * line of an error entry is one line of one file.
 *
 *     std::vector<RtGenSource> files = rtGenSources(RT_GEN_DIR, {"examplesWSDLEnc"});
 *     std::string text = rtGenListedLine(files, entry.line);
 */
#ifndef GENSOURCELINES_H
#define GENSOURCELINES_H

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

struct RtGenSource {
    std::string name;               /* file name */
    long first = 0;                 /* listed number of its first line */
    std::vector<std::string> lines; /* its lines as written */

    /* Index into lines of the line listed as `listed`, or -1 when the
     * file does not hold it. */
    long indexOf(long listed) const {
        long at = listed - first;
        return (at >= 0 && at < (long)lines.size()) ? at : -1;
    }
};

/* The files <stem>_1.cpp, <stem>_2.cpp ... of dir for each stem in turn,
 * as far as they go; a file without the comment holds no listed line. */
inline std::vector<RtGenSource> rtGenSources(const std::string& dir,
                                             const std::vector<std::string>& stems) {
    std::vector<RtGenSource> files;
    for (const std::string& stem : stems) {
        for (int n = 1;; n++) {
            RtGenSource f;
            f.name = stem + "_" + std::to_string(n) + ".cpp";
            std::ifstream in(dir + "/" + f.name);
            if (!in)
                break;
            for (std::string line; std::getline(in, line);)
                f.lines.push_back(line);
            if (f.lines.empty() ||
                std::sscanf(f.lines[0].c_str(), "/* Lines %ld to", &f.first) != 1)
                f.first = -(long)f.lines.size() - 1;
            files.push_back(f);
        }
    }
    return files;
}

/* The text of the line listed as `listed`, or "" when no file holds it. */
inline std::string rtGenListedLine(const std::vector<RtGenSource>& files, long listed) {
    for (const RtGenSource& f : files) {
        long at = f.indexOf(listed);
        if (at >= 0)
            return f.lines[(size_t)at];
    }
    return "";
}

#endif
