/* main.cpp - echogen: reads the schema model and writes the generated
 * modules into a directory.
 * Usage: echogen [--trace] <model file> <output dir>
 *        echogen --list <model file>
 * (--trace comments every generated piece with the emitter line behind it;
 * --list prints the modules and files the emitters write, one per line:
 * "module <name> [<linked module>...]" and "file <module> <file name>",
 * which is how the build learns what to compile). A model error prints
 * "file:line: message" and exits with status 1, before any file is
 * written. */
#include "emit.h"
#include "layout.h"
#include "model.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace {

/* The listing of --list: "module <name> <dep>..." before a module's first
 * file, then "file <module> <name>" for each of its files. */
std::string listModules(const echogen::Model& model,
                        const std::vector<echogen::ModuleFile>& files) {
    std::string listing;
    std::set<std::string> modules;
    for (const echogen::ModuleFile& f : files) {
        if (modules.insert(f.module).second) {
            listing += "module " + f.module;
            for (const echogen::Emitter& e : echogen::emitters(model)) {
                if (e.module == f.module) {
                    for (const std::string& dep : e.deps) {
                        listing += " " + dep;
                    }
                    break;
                }
            }
            listing += "\n";
        }
        listing += "file " + f.module + " " + f.file.name + "\n";
    }
    return listing;
}

} // namespace

int main(int argc, char** argv) {
    echogen::EmitOptions options;
    bool list = false;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--trace") {
        options.trace = true;
        first = 2;
    } else if (argc > 1 && std::string(argv[1]) == "--list") {
        list = true;
        first = 2;
    }
    if (argc - first != (list ? 1 : 2)) {
        std::fprintf(stderr, "usage: echogen [--trace] <model file> <output dir>\n"
                             "       echogen --list <model file>\n");
        return 2;
    }
    const std::string modelPath = argv[first];
    try {
        echogen::Model model = echogen::parseModelFile(modelPath);
        echogen::Schema schema = echogen::analyze(model);
        std::vector<echogen::ModuleFile> outputs = echogen::generateModules(model, schema, options);
        echogen::checkNoUnknownCounts(schema);
        if (list) {
            std::fputs(listModules(model, outputs).c_str(), stdout);
            return 0;
        }
        const std::string outDir = argv[first + 1];
        for (const echogen::ModuleFile& o : outputs) {
            std::string path = outDir + "/" + o.file.name;
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << o.file.text;
            if (!out.flush()) {
                std::fprintf(stderr, "echogen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const echogen::ModelError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
