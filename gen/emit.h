/* emit.h - the emitters: one per generated module. */
#ifndef ECHOGEN_EMIT_H
#define ECHOGEN_EMIT_H

#include "layout.h"

#include <string>

namespace echogen {

#define ECHOGEN_VERSION "1"

struct GeneratedFile {
    std::string name; /* file name, e.g. examplesWSDL.h */
    std::string text;
};

struct EmitOptions {
    bool trace = false; /* comment each printed piece with the emitter's file:line */
};

/* The records module: records, initializers, namespace table, enumeration
 * tables and helpers, list append helpers. Returns the header and source. */
std::vector<GeneratedFile> emitRecords(const Schema& schema, const EmitOptions& options = {});

/* File name without directories, for banners and trace comments. */
std::string baseName(const std::string& path);

} // namespace echogen

#endif
