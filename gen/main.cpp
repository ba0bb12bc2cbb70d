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

struct Output {
    std::string module;
    echogen::GeneratedFile file;
};

/* Runs every emitter; each file is written into its emitter's module. */
std::vector<Output> runEmitters(const echogen::Model& model, const echogen::Schema& schema,
                                const echogen::EmitOptions& options, std::string& listing) {
    std::vector<Output> out;
    std::set<std::string> modules;
    std::set<std::string> names;
    for (const echogen::Emitter& e : echogen::emitters(model)) {
        if (modules.insert(e.module).second) {
            listing += "module " + e.module;
            for (const std::string& dep : e.deps) {
                listing += " " + dep;
            }
            listing += "\n";
        }
        for (echogen::GeneratedFile& f : e.emit(schema, options)) {
            if (!names.insert(f.name).second) {
                throw echogen::ModelError("echogen: two emitters write " + f.name);
            }
            listing += "file " + e.module + " " + f.name + "\n";
            out.push_back({e.module, std::move(f)});
        }
    }
    return out;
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
        std::string listing;
        std::vector<Output> outputs = runEmitters(model, schema, options, listing);
        echogen::checkNoUnknownCounts(schema);
        if (list) {
            std::fputs(listing.c_str(), stdout);
            return 0;
        }
        const std::string outDir = argv[first + 1];
        for (const Output& o : outputs) {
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
