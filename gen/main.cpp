/* main.cpp - echogen: reads the schema model and writes the generated
 * modules into a directory. Usage: echogen <model file> <output dir>.
 * A model error prints "file:line: message" and exits with status 1,
 * before any file is written. */
#include "emit.h"
#include "layout.h"
#include "model.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: echogen <model file> <output dir>\n");
        return 2;
    }
    try {
        echogen::Model model = echogen::parseModelFile(argv[1]);
        echogen::Schema schema = echogen::analyze(model);
        for (const echogen::GeneratedFile& f : echogen::emitRecords(schema)) {
            std::string path = std::string(argv[2]) + "/" + f.name;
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
