/* names.cpp - naming rules and the reserved-word list. */
#include "names.h"

#include "model.h"

#include <cctype>
#include <set>

namespace echogen {

// The words are C++17 keywords and alternative tokens, macro and library names a member must not
// shadow, and three schema type names. memberName appends an underscore to any of them.
bool isReservedWord(const std::string& word) {
    static const std::set<std::string> kWords = {
        /* C++17 keywords and alternative tokens */
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
        "case", "catch", "char", "char16_t", "char32_t", "class", "compl", "const", "constexpr",
        "const_cast", "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast",
        "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
        "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
        "reinterpret_cast", "return", "short", "signed", "sizeof", "static", "static_assert",
        "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
        "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
        "volatile", "wchar_t", "while", "xor", "xor_eq",
        /* macros and library names a member must not shadow */
        "errno", "assert", "TRUE", "FALSE", "NULL", "stdin", "stdout", "stderr",
        /* schema type names reserved by the generated code */
        "boolean", "byte", "time"};
    return kWords.count(word) != 0;
}

// Each byte that std::isalnum rejects, other than '_', becomes '_'. A leading digit or an empty
// result gets a '_' prefix, and a reserved word gets a '_' suffix. "xml:lang" gives "xml_lang",
// "1st" gives "_1st", "class" gives "class_" and "" gives "_".
std::string memberName(const std::string& xmlName) {
    std::string out;
    for (char c : xmlName) {
        bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        out += ok ? c : '_';
    }
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0]))) {
        out = "_" + out;
    }
    if (isReservedWord(out)) {
        out += "_";
    }
    return out;
}

// Appends "_1", so "value" gives "value_1".
std::string collisionName(const std::string& name) {
    return name + "_1";
}

std::string wholeListMember() {
    return "_elemList";
}

std::string wholeArrayMember() {
    return "_elemArray";
}

std::string wholeGroupMember(const std::string& group) {
    return lowerFirst(group);
}

// groupMember(true, 2) gives "_choice2" and groupMember(false, 2) gives "_seq2"; pos keeps several
// nested groups of one record apart.
std::string groupMember(bool choice, int pos) {
    return (choice ? "_choice" : "_seq") + std::to_string(pos);
}

std::string groupListMember(int pos) {
    return "_list" + std::to_string(pos);
}

std::string wildcardMember(int pos) {
    return "_any" + std::to_string(pos);
}

std::string baseMember() {
    return "_base";
}

std::string extMember() {
    return "_ext";
}

std::string simpleContentMember() {
    return "_content";
}

std::string alternativesMember() {
    return "u";
}

std::string presenceMember() {
    return "presence";
}

// Derives the expression for a field that sits beside member in the same record: value must end
// with member, which is swapped for field. siblingField("p->body.items", "items", "itemsCount")
// gives "p->body.itemsCount". A value that does not end in member throws ModelError with an
// internal-error message, which main prints like a model error.
std::string siblingField(const std::string& value, const std::string& member,
                         const std::string& field) {
    if (value.size() < member.size() ||
        value.compare(value.size() - member.size(), member.size(), member) != 0) {
        throw ModelError("echogen: internal error: no record field beside " + value);
    }
    return value.substr(0, value.size() - member.size()) + field;
}

std::string elementAttrsField(const std::string& member) {
    return member + "_attrs";
}

std::string nsAttrsMember() {
    return "nsAttrs";
}

std::string elemOrderMember() {
    return "elemOrder";
}

// Underscores are trimmed at both ends before the first letter is capitalised: "_seq1" gives
// "hasSeq1", "class_" gives "hasClass", and a member made only of underscores gives "has".
std::string presenceFlag(const std::string& member) {
    size_t b = member.find_first_not_of('_');
    size_t e = member.find_last_not_of('_');
    std::string core = b == std::string::npos ? "" : member.substr(b, e - b + 1);
    return "has" + upperFirst(core);
}

// Only the first character changes case; an empty string is returned as is.
std::string lowerFirst(const std::string& s) {
    std::string out = s;
    if (!out.empty()) {
        out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    }
    return out;
}

std::string upperFirst(const std::string& s) {
    std::string out = s;
    if (!out.empty()) {
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    }
    return out;
}

// Drops everything up to the first colon, so "xsd:int" gives "int"; a name without a colon is
// returned unchanged.
std::string localPart(const std::string& qname) {
    size_t colon = qname.find(':');
    return colon == std::string::npos ? qname : qname.substr(colon + 1);
}

std::string elementRecord(const std::string& xmlName) {
    return xmlName + "_ELEM";
}

// For test "Foo" the element is echoFoo and the messages are EchoFooRequestMessage and
// EchoFooResponseMessage.
std::string echoElementName(const std::string& test) {
    return "echo" + test;
}

std::string requestMessage(const std::string& test) {
    return "Echo" + test + "RequestMessage";
}

std::string responseMessage(const std::string& test) {
    return "Echo" + test + "ResponseMessage";
}

std::string initFunction(const std::string& record) {
    return "Init_" + record;
}

std::string appendHelper(const std::string& record) {
    return record + "_Append";
}

std::string fixedConst(const std::string& record, const std::string& member) {
    return record + "_" + member + "_FIXED";
}

std::string patternConst(const std::string& owner) {
    return owner + "_PATTERN";
}

std::string formatPatterns(const std::string& format) {
    return format + "_patterns";
}

std::string unknownText(const std::string& module) {
    return module + "_UNKNOWN";
}

std::string hintTypesTable(const std::string& module) {
    return module + "_HINT_TYPES";
}

std::string enumTable(const std::string& e) {
    return e + "_ENUMTAB";
}

std::string enumToString(const std::string& e) {
    return e + "_ToString";
}

std::string enumToEnum(const std::string& e) {
    return e + "_ToEnum";
}

std::string enumTestEnum(const std::string& e) {
    return e + "_TestEnum";
}

// Encoders and decoders of one name differ only by prefix: XmlET_, XmlE_ and XmlEnc_ encode a
// type, a document element and a message, while XmlDT_, XmlD_ and XmlDec_ decode them.
std::string typeEncoder(const std::string& type) {
    return "XmlET_" + type;
}

std::string docEncoder(const std::string& element) {
    return "XmlE_" + element;
}

std::string msgEncoder(const std::string& message) {
    return "XmlEnc_" + message;
}

std::string typeDecoder(const std::string& type) {
    return "XmlDT_" + type;
}

std::string elemDecoder(const std::string& element) {
    return "XmlD_" + element;
}

std::string msgDecoder(const std::string& message) {
    return "XmlDec_" + message;
}

std::string printer(const std::string& type) {
    return "Print_" + type;
}

// The encoder, decoder and printer modules append Enc, Dec and Print to the records stem, so "Foo"
// gives "FooEnc".
std::string encoderModule(const std::string& records) {
    return records + "Enc";
}

std::string decoderModule(const std::string& records) {
    return records + "Dec";
}

std::string printerModule(const std::string& records) {
    return records + "Print";
}

namespace {

// Uppercases each byte with std::toupper, so the stem "fooEnc" gives "FOOENC_H" for headerGuard
// and "FOOENC_TESTS" for testListMacro.
std::string upperCase(const std::string& s) {
    std::string out;
    for (char c : s) {
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

std::string headerGuard(const std::string& stem) {
    return upperCase(stem) + "_H";
}

std::string testListMacro(const std::string& stem) {
    return upperCase(stem) + "_TESTS";
}

// Produces a C string literal. A quote or backslash gets a backslash, control bytes and DEL become
// \xHH, and every other byte, including those at 0x80 and above, is copied. A hex escape would
// absorb the hex digits after it, so the literal is closed and reopened after each one. A newline
// followed by "1" becomes \x0A""1, which the compiler joins back into two characters.
std::string cString(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            // c is below 0x20 or equal to 0x7F here, so c >> 4 is 0, 1 or 7 and both digits index
            // kHex within its 16 characters.
            out += kHex[c >> 4];
            out += kHex[c & 15];
            out += "\"\""; /* end the hex escape before the next character */
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string testTableModule() {
    return "echoTests";
}

std::string nsListVisitor(const std::string& record) {
    return "NsLists_" + record;
}

} // namespace echogen
