/* emit.h - the emitters: each writes one generated module, or a share of
 * one, from the one analysed schema (<m> is the model's module name):
 *  - emitRecords (emitRecords.cpp): <m>: records, initializers, namespace
 *    table, pattern constants, enumeration tables and list append helpers;
 *  - emitEncoders (emitEncoders.cpp, its rules in encRules.*): <m>Enc: type,
 *    document and message encoders and the number formats;
 *  - emitDecoders (emitDecoders.cpp, the structure shapes in
 *    emitDecodersStruct.cpp): <m>Dec: type and element decoders, header;
 *  - emitMessageDecoders (emitMessageDecoders.cpp): <m>Dec: the message
 *    decoders and <m>DecMsg.h, the tests as an X-macro;
 *  - emitPrinters (emitPrinters.cpp): <m>Print: the printers;
 *  - emitTestTable (emitTestTable.cpp): echoTests: the server's test table.
 *
 * Where an emitter plugs in: write `std::vector<GeneratedFile>
 * emitXxx(const Schema&, const EmitOptions&)` in a file of its own
 * (gen/emitXxx.cpp), declare it below, read only the analysed schema of
 * layout.h (member facts, kindInfo() columns, rangeBounds(), the model it
 * points into), the naming rules of names.h and the shared helpers below
 * (banner, model references, presence tests, module files), and add one
 * row to the list in emitters.cpp naming the module its files go into and
 * the generated modules that module links. `echogen --list` then tells
 * CMake the new files and the build compiles them as one static library
 * per module. Large modules print their functions through a
 * SourceSplitter so that they come out as several translation units,
 * whose lines generateModules numbers on as one text per module. A
 * count an emitter derives is checked with checkCounts() (layout.h). */
#ifndef ECHOGEN_EMIT_H
#define ECHOGEN_EMIT_H

#include "layout.h"
#include "printer.h"

#include <string>
#include <vector>

namespace echogen {

#define ECHOGEN_VERSION "1"

struct GeneratedFile {
    std::string name; /* file name, e.g. examplesWSDL.h */
    std::string text;
};

struct EmitOptions {
    bool trace = false; /* comment each printed piece with the emitter's file:line */
};

using EmitFn = std::vector<GeneratedFile> (*)(const Schema&, const EmitOptions&);

/* One emitter: its files go into the generated library `module` (several
 * emitters may share one module); `deps` are the other generated modules
 * that library links (the records module is always linked). */
struct Emitter {
    std::string module;
    std::vector<std::string> deps;
    EmitFn emit = nullptr;
};

/* Every emitter, in the order echogen runs them; the records first. The
 * model's module name (examplesWSDL) is the stem of every module name. */
std::vector<Emitter> emitters(const Model& model);

/* A generated file and the module it goes into. */
struct ModuleFile {
    std::string module;
    GeneratedFile file;
};

/* Runs every emitter: its files in order, each with its module, the source
 * files of each module numbered on (numberModuleLines). Throws ModelError
 * when two emitters write one file name. */
std::vector<ModuleFile> generateModules(const Model& model, const Schema& schema,
                                        const EmitOptions& options);

/* A module's error entries name its module text and the line: so that an
 * entry names one place, the module's source (.cpp) files count their
 * lines on as one text, in the order given. Each gets two lines on top: a
 * comment naming the lines it holds, then a #line directive that numbers
 * its own third line on from the last line of the file before it. */
void numberModuleLines(std::vector<ModuleFile>& files);

/* Collects a module's top-level pieces (functions, tables) into source
 * files of at most `piecesPerFile` pieces each, named <stem>_1.cpp,
 * <stem>_2.cpp, ...; every file starts with `prologue`. */
class SourceSplitter {
  public:
    SourceSplitter(const EmitOptions& options, std::string stem, std::string prologue,
                   int piecesPerFile);
    /* The printer of the file that takes the next piece; call once before
     * printing each top-level piece. */
    Printer& piece();
    std::vector<GeneratedFile> files() const;

  private:
    bool trace_;
    std::string stem_;
    std::string prologue_;
    int perFile_;
    int inFile_ = 0;
    std::vector<Printer> printers_;
};

/* The records module: records, initializers, namespace table, enumeration
 * tables and helpers, list append helpers. Returns the header and sources. */
std::vector<GeneratedFile> emitRecords(const Schema& schema, const EmitOptions& options = {});

/* The encoders module: type encoders, document encoders, message
 * encoders and the number formats. Returns the header and sources. */
std::vector<GeneratedFile> emitEncoders(const Schema& schema, const EmitOptions& options = {});

/* The printers module: one printer per record, simple type and message,
 * writing a value as labelled lines. Returns the header and sources. */
std::vector<GeneratedFile> emitPrinters(const Schema& schema, const EmitOptions& options = {});

/* The decoders module's type and element decoders: header <m>Dec.h (which
 * also declares the message decoders) and the split sources. */
std::vector<GeneratedFile> emitDecoders(const Schema& schema, const EmitOptions& options);

/* The decoders module's message decoders XmlDec_, one per test message in
 * test table order, split over <m>DecMsg_N.cpp, and <m>DecMsg.h. */
std::vector<GeneratedFile> emitMessageDecoders(const Schema& schema, const EmitOptions& options);

/* The echo server's test table and dispatch (module echoTests). */
std::vector<GeneratedFile> emitTestTable(const Schema& schema, const EmitOptions& options);

/* The banner every generated file starts with. */
void printBanner(Printer& p, const Model& model, const std::string& file, const std::string& what);

/* The opening every source file of a module shares: the banner, then
 * `text` (includes, macros) with its variables substituted. */
std::string sourcePrologue(const Model& model, const std::string& file, const std::string& what,
                           const std::string& text, const Vars& vars);

/* A module's files: its header, then its split sources. */
std::vector<GeneratedFile> moduleFiles(GeneratedFile header, const SourceSplitter& split);

/* "/ * model: <what> <name> (file:line) * /" and a line end: the model
 * entry a generated piece comes from. A record is named by its family
 * (type, group, element) and its name (an element record by its element). */
std::string modelRef(const Model& model, const char* what, const std::string& name, const Loc& loc);
std::string modelRef(const Model& model, const Layout& l);
std::string modelRef(const Model& model, const EnumType& e);
std::string modelRef(const Model& model, const SimpleType& st);

/* The presence flag of an optional member: pvalue->presence.<flag>. */
std::string presenceFlagRef(const Member& m);

/* Prints what `body` prints, inside "if (<presence flag>) { ... }" when
 * the member is optional (traced as the caller's line). */
template <typename Body>
void printIfPresent(Printer& p, const Member& m, Body body, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) {
    if (m.optional) {
        p.print("if ($flag$) {\n", {{"flag", presenceFlagRef(m)}}, file, line);
        p.indent();
    }
    body();
    if (m.optional) {
        p.outdent();
        p.print("}\n", {}, file, line);
    }
}

/* File name without directories, for banners and trace comments. */
std::string baseName(const std::string& path);

} // namespace echogen

#endif
