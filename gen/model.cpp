/* model.cpp - line parser of the model file.
 *
 * One entry per line; words are separated by blanks, "..." quotes a word
 * (no escapes: patterns keep their backslashes), and a word that starts
 * with # begins a comment. Records are blocks closed by `end`; a `shape` is
 * a block of member lines with $parameters that a one-line record expands
 * (`type X use Shape arg...`). Structural checks (unknown types, duplicate
 * names) are made later, where the rules live (layout.cpp). */
#include "model.h"

#include "names.h"

#include <fstream>
#include <set>
#include <sstream>

namespace echogen {

// Every model error goes through here, so each message reads "file:line: message". The header
// declares this function [[noreturn]], so callers go on after a failed check without an else
// branch.
void fail(const Loc& loc, const std::string& msg) {
    throw ModelError(loc.str() + ": " + msg);
}

namespace {

// Blanks (space, tab, CR) only separate words, so a file with CRLF line ends parses like one with
// LF. A quoted word runs to the next quote with no escapes, may be empty, and ends at that quote
// even without a blank after it: "ab"cd yields ab and cd. An unquoted word runs to the next blank,
// so a quote or # inside it is kept as text.
std::vector<std::string> splitWords(const std::string& line, const Loc& loc) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            // A # starts a comment only where a word would begin, and the rest of the line is
            // dropped.
            break;
        } else if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                fail(loc, "unterminated quoted word");
            }
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string::npos) {
                end = line.size();
            }
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

// The whole word must be a base-10 long. std::stol reports how many characters it used, so "12x"
// (2 of 3 used) fails just like "abc" or an out-of-range value, whose exceptions set used to 0.
// Signed forms that stol accepts, such as "-3", pass.
long parseNumber(const std::string& s, const Loc& loc) {
    if (s.empty()) {
        fail(loc, "number expected");
    }
    size_t used = 0;
    long v = 0;
    try {
        v = std::stol(s, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != s.size()) {
        fail(loc, "'" + s + "' is not a number");
    }
    return v;
}

/* ?, *, +, m..n or m..* */
bool parseOccurs(const std::string& w, Occurs& occ, const Loc& loc) {
    // Returns false, without failing, for a word that is no occurrence form, so parsePart can try
    // it as an option. Once a word starts with a digit and contains "..", bad numbers fail. "2..5"
    // gives {2,5} and "3..*" gives {3,kUnbounded}, while "0..0" and "5..2" fail at the bounds
    // check.
    if (w == "?") {
        occ = {0, 1};
    } else if (w == "*") {
        occ = {0, kUnbounded};
    } else if (w == "+") {
        occ = {1, kUnbounded};
    } else {
        size_t dots = w.find("..");
        if (dots == std::string::npos || w.empty() || !isdigit(static_cast<unsigned char>(w[0]))) {
            return false;
        }
        occ.min = static_cast<uint32_t>(parseNumber(w.substr(0, dots), loc));
        std::string hi = w.substr(dots + 2);
        occ.max = hi == "*" ? kUnbounded : static_cast<uint32_t>(parseNumber(hi, loc));
        if (occ.max < occ.min || occ.max == 0) {
            fail(loc, "bad occurrence bounds '" + w + "'");
        }
    }
    return true;
}

/* key=value, or an empty key for a bare word. */
std::pair<std::string, std::string> keyValue(const std::string& w) {
    // Splits at the first '=', so "pattern=a=b" gives key pattern and value a=b. A word with no
    // '=' comes back with an empty key, which the callers use to tell flags from key=value
    // options.
    size_t eq = w.find('=');
    if (eq == std::string::npos) {
        return {"", w};
    }
    return {w.substr(0, eq), w.substr(eq + 1)};
}

// A shape keeps its parameter names without the $ and its member lines as raw text, each with its
// own location. The text is substituted and split only when a record uses the shape.
struct Shape {
    std::vector<std::string> params;
    std::vector<std::pair<std::string, Loc>> lines;
    Loc loc;
};

class Parser {
  public:
    Parser(const std::string& file) : file_(file) {
        model_.file = file;
    }

    // Runs a three-state machine over the lines: inside a shape block lines are stored, inside a
    // record block each line is parsed as a part, and otherwise it is a top-level entry. The two
    // block pointers are never both set, because only topLevel opens a block and it runs only
    // while both are null. Blank and comment-only lines are skipped first, so they are never
    // stored in a shape either.
    Model run(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            lineNo++;
            Loc loc{file_, lineNo};
            std::vector<std::string> w = splitWords(line, loc);
            if (w.empty()) {
                continue;
            }
            if (shape_ != nullptr) {
                // Only the first word is tested, so "end" followed by more words still closes the
                // block.
                if (w[0] == "end") {
                    shape_ = nullptr;
                } else {
                    shape_->lines.emplace_back(line, loc);
                }
            } else if (record_ != nullptr) {
                if (w[0] == "end") {
                    record_ = nullptr;
                } else {
                    record_->parts.push_back(parsePart(w, loc));
                }
            } else {
                topLevel(w, loc);
            }
        }
        // An unclosed block is reported at the last line read; for empty text lineNo stays 0.
        if (shape_ != nullptr || record_ != nullptr) {
            fail(Loc{file_, lineNo}, "block not closed by 'end' at end of file");
        }
        return std::move(model_);
    }

  private:
    // n counts the entry word itself, so need(w, 4) for "namespace 1 x urn" asks for three words
    // after it, as the message says.
    void need(const std::vector<std::string>& w, size_t n, const Loc& loc) {
        if (w.size() < n) {
            fail(loc, "'" + w[0] + "' needs at least " + std::to_string(n - 1) + " words");
        }
    }

    void topLevel(const std::vector<std::string>& w, const Loc& loc) {
        const std::string& k = w[0];
        if (k == "module") {
            need(w, 2, loc);
            model_.module = w[1];
        } else if (k == "nstable") {
            need(w, 2, loc);
            model_.nsTable = w[1];
        } else if (k == "targetns") {
            need(w, 2, loc);
            model_.targetNs = static_cast<int>(parseNumber(w[1], loc));
        } else if (k == "include") {
            need(w, 2, loc);
            // Every word after include is appended, so one line can list several.
            model_.includes.insert(model_.includes.end(), w.begin() + 1, w.end());
        } else if (k == "namespace") {
            need(w, 4, loc);
            model_.namespaces.push_back(
                {static_cast<int>(parseNumber(w[1], loc)), w[2], w[3], loc});
        } else if (k == "format") {
            parseFormat(w, loc);
        } else if (k == "enum") {
            need(w, 3, loc);
            // An enum needs a name and a base; its values are the remaining words and may be none.
            model_.enums.push_back({w[1], w[2], {w.begin() + 3, w.end()}, loc});
        } else if (k == "simple") {
            parseSimple(w, loc);
        } else if (k == "shape") {
            need(w, 2, loc);
            // Shapes live in a std::map, whose elements keep their address, so shape_ can point at
            // the new entry while later shapes are added.
            if (shapes_.count(w[1]) != 0) {
                fail(loc, "shape '" + w[1] + "' defined twice");
            }
            Shape& s = shapes_[w[1]];
            s.params.assign(w.begin() + 2, w.end());
            s.loc = loc;
            shape_ = &s;
        } else if (k == "type" || k == "group") {
            parseRecordHead(w, loc, k == "type" ? RecordKind::Type : RecordKind::Group);
        } else if (k == "element") {
            need(w, 2, loc);
            // With a type word the element is a global simple element with no record and no block.
            // Without one it opens an element record block named by elementRecord, so "element
            // foo" makes record foo_ELEM, whose parts follow until end.
            if (w.size() >= 3) {
                model_.globalSimple.push_back({w[1], w[2], loc});
            } else {
                Record r;
                r.name = elementRecord(w[1]);
                r.xmlName = w[1];
                r.kind = RecordKind::Element;
                r.loc = loc;
                model_.records.push_back(r);
                // record_ points into model_.records. Records grow only from topLevel, which is
                // not reached while this block is open, so the pointer stays valid until end.
                record_ = &model_.records.back();
            }
        } else if (k == "test") {
            need(w, 5, loc);
            model_.tests.push_back(
                {static_cast<int>(parseNumber(w[1], loc)), w[2], w[3], w[4], loc});
        } else if (k == "expect") {
            need(w, 3, loc);
            // A repeated expect name is kept twice in expects, while expectLoc holds the location
            // of the last one.
            model_.expects.emplace_back(w[1], parseNumber(w[2], loc));
            model_.expectLoc[w[1]] = loc;
        } else {
            fail(loc, "unknown entry '" + k + "'");
        }
    }

    // Words after the kind must all be key=value. Every pattern= is collected in order, and any
    // other key is kept as a pair in order with no check for repeats.
    void parseFormat(const std::vector<std::string>& w, const Loc& loc) {
        need(w, 3, loc);
        NumFormat f;
        f.name = w[1];
        f.kind = w[2];
        f.loc = loc;
        if (f.kind != "decimal" && f.kind != "double") {
            fail(loc, "format kind must be decimal or double");
        }
        for (size_t i = 3; i < w.size(); i++) {
            auto kv = keyValue(w[i]);
            if (kv.first.empty()) {
                fail(loc, "format field '" + w[i] + "' is not key=value");
            }
            if (kv.first == "pattern") {
                f.patterns.push_back(kv.second);
            } else {
                f.fields.push_back(kv);
            }
        }
        model_.formats.push_back(f);
    }

    void parseSimple(const std::vector<std::string>& w, const Loc& loc) {
        need(w, 3, loc);
        SimpleType s;
        s.name = w[1];
        s.base = w[2];
        s.loc = loc;
        // A repeated facet keeps its last value. A bare word has an empty key, which is no facet,
        // so it fails as unknown.
        static const std::set<std::string> kFacets = {
            "pattern", "minInclusive", "maxInclusive", "minExclusive",   "maxExclusive",
            "length",  "minLength",    "maxLength",    "fractionDigits", "totalDigits",
        };
        for (size_t i = 3; i < w.size(); i++) {
            auto kv = keyValue(w[i]);
            if (kv.first == "format") {
                s.format = kv.second;
            } else if (kFacets.count(kv.first) != 0) {
                s.facets[kv.first] = kv.second;
            } else {
                fail(loc, "unknown facet '" + w[i] + "'");
            }
        }
        model_.simples.push_back(s);
    }

    // Flags are read up to "use"; a later compositor flag replaces an earlier one, and the default
    // stays Sequence. Without "use" the record opens a block whose lines become its parts. With
    // "use" the record takes its parts from the shape at once and opens no block, so the next line
    // is top level again.
    void parseRecordHead(const std::vector<std::string>& w, const Loc& loc, RecordKind kind) {
        need(w, 2, loc);
        Record r;
        r.name = w[1];
        r.kind = kind;
        r.loc = loc;
        size_t i = 2;
        for (; i < w.size() && w[i] != "use"; i++) {
            const std::string& f = w[i];
            if (f == "sequence") {
                r.compositor = Compositor::Sequence;
            } else if (f == "choice") {
                r.compositor = Compositor::Choice;
            } else if (f == "all") {
                r.compositor = Compositor::All;
            } else if (f == "union") {
                r.compositor = Compositor::Union;
            } else if (f == "simple") {
                r.compositor = Compositor::Simple;
            } else if (f == "mixed") {
                r.mixed = true;
            } else {
                fail(loc, "unknown record flag '" + f + "'");
            }
        }
        // The record is pushed before the shape is expanded, so the parts go straight into the
        // stored copy through rec.
        model_.records.push_back(r);
        Record& rec = model_.records.back();
        if (i == w.size()) {
            record_ = &rec;
            return;
        }
        /* use <Shape> args...: expand the shape's member lines. */
        if (i + 1 >= w.size()) {
            fail(loc, "'use' needs a shape name");
        }
        auto it = shapes_.find(w[i + 1]);
        if (it == shapes_.end()) {
            fail(loc, "unknown shape '" + w[i + 1] + "'");
        }
        const Shape& s = it->second;
        std::vector<std::string> args(w.begin() + static_cast<long>(i) + 2, w.end());
        if (args.size() != s.params.size()) {
            fail(loc, "shape '" + w[i + 1] + "' takes " + std::to_string(s.params.size()) +
                          " arguments");
        }
        // In every stored line each "$name" is replaced by its argument, and the search resumes
        // after the inserted text. With shape Pair a b holding "elem $a $b", the line "type X use
        // Pair first xsd:int" yields the part "elem first xsd:int".
        for (const auto& [text, shapeLoc] : s.lines) {
            std::string line = text;
            for (size_t p = 0; p < args.size(); p++) {
                std::string key = "$" + s.params[p];
                for (size_t at = line.find(key); at != std::string::npos;
                     at = line.find(key, at + args[p].size())) {
                    line.replace(at, key.size(), args[p]);
                }
            }
            // A '$' left after substitution, whether from an unknown parameter or from an
            // argument's own text, fails at the shape line. Other errors in the expanded line,
            // word splitting included, are reported at the using record's line.
            if (line.find('$') != std::string::npos) {
                fail(shapeLoc, "unknown shape parameter in '" + text + "'");
            }
            rec.parts.push_back(parsePart(splitWords(line, loc), loc));
        }
    }

    // The leading word picks the kind and how many positional words follow; the remaining words
    // are options. A bare word is tried first as occurrence bounds, then as a flag, and key=value
    // words set name, fixed or process. Flags may repeat, and the last of required or optional
    // wins.
    Part parsePart(const std::vector<std::string>& w, const Loc& loc) {
        Part p;
        p.loc = loc;
        const std::string& k = w[0];
        size_t rest = 1;
        if (k == "elem" || k == "attr") {
            need(w, 3, loc);
            p.kind = k == "elem" ? PartKind::Element : PartKind::Attribute;
            p.xmlName = w[1];
            p.type = w[2];
            rest = 3;
        } else if (k == "group" || k == "base" || k == "ext") {
            need(w, 2, loc);
            p.kind = k == "group" ? PartKind::Group : k == "base" ? PartKind::Base : PartKind::Ext;
            p.type = w[1];
            rest = 2;
        } else if (k == "any") {
            p.kind = PartKind::Any;
        } else if (k == "content" || k == "member") {
            need(w, 2, loc);
            p.kind = k == "content" ? PartKind::Content : PartKind::UnionMember;
            p.type = w[1];
            rest = 2;
        } else if (k == "placeholder") {
            need(w, 2, loc);
            p.kind = PartKind::Placeholder;
            // For a placeholder the second word is the member name; a later name= replaces it.
            p.memberName = w[1];
            rest = 2;
        } else {
            fail(loc, "unknown member kind '" + k + "'");
        }
        for (size_t i = rest; i < w.size(); i++) {
            auto kv = keyValue(w[i]);
            if (kv.first.empty() && parseOccurs(kv.second, p.occurs, loc)) {
                continue;
            }
            if (kv.first == "name") {
                p.memberName = kv.second;
            } else if (kv.first == "fixed") {
                p.fixed = kv.second;
            } else if (kv.first == "process") {
                p.process = kv.second;
            } else if (kv.second == "required" && kv.first.empty()) {
                p.required = true;
            } else if (kv.second == "optional" && kv.first.empty()) {
                p.required = false;
            } else if (kv.second == "qualified" && kv.first.empty()) {
                p.qualified = true;
            } else if (kv.second == "nillable" && kv.first.empty()) {
                p.nillable = true;
            } else if (kv.second == "repeated" && kv.first.empty()) {
                p.asList = true;
            } else {
                fail(loc, "unknown member option '" + w[i] + "'");
            }
        }
        // The default occurrence is {1,1}. A bound such as * or 2..3 on an attribute gives a max
        // other than 1 and is rejected.
        if (p.kind == PartKind::Attribute && p.occurs.max != 1) {
            fail(loc, "an attribute has no occurrence bounds");
        }
        return p;
    }

    // File name put into every Loc and stored in the model.
    std::string file_;
    Model model_;
    // Shapes by name, kept to the end of the file because any later type line may use one.
    std::map<std::string, Shape> shapes_;
    // The open shape or record block; see run for why at most one is set.
    Shape* shape_ = nullptr;
    Record* record_ = nullptr;
};

} // namespace

Model parseModel(const std::string& text, const std::string& file) {
    return Parser(file).run(text);
}

// The file is read whole in binary mode, so CR bytes reach splitWords, which treats them as
// blanks. A file that cannot be opened gives a message with the path but no line number.
Model parseModelFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ModelError(path + ": cannot open model file");
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    return parseModel(buf.str(), path);
}

} // namespace echogen
