/* main.cpp - echogen: reads the schema model and writes the generated
 * modules into a directory.
 * Usage: echogen [--trace] <model file> <output dir>
 * (--trace comments every generated piece with the emitter line behind it).
 * A model error prints "file:line: message" and exits with status 1,
 * before any file is written. */
#include "emit.h"
#include "layout.h"
#include "model.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    echogen::EmitOptions options;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--trace") {
        options.trace = true;
        first = 2;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: echogen [--trace] <model file> <output dir>\n");
        return 2;
    }
    const std::string modelPath = argv[first];
    const std::string outDir = argv[first + 1];
    try {
        echogen::Model model = echogen::parseModelFile(modelPath);
        echogen::Schema schema = echogen::analyze(model);
        for (const echogen::GeneratedFile& f : echogen::emitRecords(schema, options)) {
            std::string path = outDir + "/" + f.name;
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << f.text;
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
