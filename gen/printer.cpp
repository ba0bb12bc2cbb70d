/* printer.cpp - $var$ substitution with indentation and line counting. */
#include "printer.h"

#include <cstdio>
#include <cstdlib>

namespace echogen {

namespace {

// Prints the reason and the whole template text to stderr, then ends the process, so a broken
// template stops generation instead of producing output.
[[noreturn]] void abortTemplate(const std::string& why, const std::string& tmpl) {
    std::fprintf(stderr, "echogen: internal error: %s in template:\n%s\n", why.c_str(),
                 tmpl.c_str());
    std::abort();
}

} // namespace

// Copies text up to each '$', then reads the name up to the next '$' and writes its value. Values
// are appended as they are and never scanned again, so a '$' inside a value is kept. Example:
// "a$x$b$$c" with x = "1" gives "a1b$c".
std::string format(const std::string& tmpl, const Vars& vars) {
    std::string out;
    size_t i = 0;
    while (i < tmpl.size()) {
        char c = tmpl[i];
        if (c != '$') {
            out += c;
            i++;
            continue;
        }
        size_t end = tmpl.find('$', i + 1);
        if (end == std::string::npos) {
            abortTemplate("unmatched '$'", tmpl);
        }
        std::string name = tmpl.substr(i + 1, end - i - 1);
        // "$$" gives an empty name, which stands for one literal '$'.
        if (name.empty()) {
            out += '$';
        } else {
            auto it = vars.find(name);
            if (it == vars.end()) {
                abortTemplate("unknown variable '" + name + "'", tmpl);
            }
            out += it->second;
        }
        i = end + 1;
    }
    return out;
}

void Printer::print(const std::string& tmpl, const Vars& vars, const char* file, int line) {
    // The trace comment is written only when the template starts a new line, so a template that
    // continues a line is not split by a comment.
    if (trace_ && atLineStart_ && !tmpl.empty()) {
        std::string where = file;
        size_t slash = where.find_last_of('/');
        where = where.substr(slash == std::string::npos ? 0 : slash + 1);
        for (char c : "/* echogen: " + where + ":" + std::to_string(line) + " */\n") {
            put(c);
        }
    }
    // Every character goes through put, so indentation and line counting also cover substituted
    // values and the trace comment.
    for (char c : format(tmpl, vars)) {
        put(c);
    }
}

void Printer::put(char c) {
    if (c == '\n') {
        out_ += c;
        lines_++;
        atLineStart_ = true;
        return;
    }
    // Indentation is written before the first character of a line rather than after each '\n', so
    // empty lines get no blanks. Example: with indent_ 2, "x\n\ny\n" becomes eight blanks, x, an
    // empty line, then eight blanks and y.
    if (atLineStart_) {
        out_.append(static_cast<size_t>(indent_) * 4, ' ');
        atLineStart_ = false;
    }
    out_ += c;
}

void Printer::indent(int steps) {
    indent_ += steps;
}

void Printer::outdent(int steps) {
    indent_ -= steps;
    // Each outdent must match an earlier indent; going below zero ends generation.
    if (indent_ < 0) {
        std::fprintf(stderr, "echogen: internal error: indentation below zero\n");
        std::abort();
    }
}

} // namespace echogen
