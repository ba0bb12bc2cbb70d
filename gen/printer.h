/* printer.h - a strict template printer for generated code.
 *
 * Templates are raw strings that look like the output. "$name$" is
 * replaced by the variable's value, "$$" writes one '$'. A variable that is
 * not given, or a '$' without its closing partner, aborts generation with
 * the template's text, so a typo never reaches the generated code. Every
 * line printed gets the current indentation (nothing on empty lines); the
 * printer counts the lines it has written. */
#ifndef ECHOGEN_PRINTER_H
#define ECHOGEN_PRINTER_H

#include <map>
#include <string>

namespace echogen {

using Vars = std::map<std::string, std::string>;

class Printer {
  public:
    /* Prints `tmpl` with its variables substituted. With tracing on, a
     * template that starts a line is preceded by a comment naming the
     * emitter's source line that printed it. */
    void print(const std::string& tmpl, const Vars& vars = {}, const char* file = __builtin_FILE(),
               int line = __builtin_LINE());
    void setTrace(bool on) {
        trace_ = on;
    }
    void indent(int steps = 1);
    void outdent(int steps = 1);
    /* Line number (from 1) that the next character will stand on. */
    int line() const {
        return lines_ + 1;
    }
    const std::string& text() const {
        return out_;
    }

  private:
    void put(char c);
    std::string out_;
    int indent_ = 0;
    int lines_ = 0;
    bool atLineStart_ = true;
    bool trace_ = false;
};

/* Substitutes without printing (for one-line pieces); same strictness. */
std::string format(const std::string& tmpl, const Vars& vars);

} // namespace echogen

#endif
