/* names.h - every naming rule of the generated code in one place. */
#ifndef ECHOGEN_NAMES_H
#define ECHOGEN_NAMES_H

#include <string>

namespace echogen {

/* True for words the generated code cannot use as member names: the C++
 * keywords, a few macro and library names, and the schema type names that
 * the generated code reserves (boolean, byte, time). */
bool isReservedWord(const std::string& word);

/* An XML name as a member name: a character that cannot stand in an
 * identifier becomes '_', a leading digit gets a '_' before it, and a
 * reserved word gets a trailing '_' (non-Identifier-Name ->
 * non_Identifier_Name, int -> int_). */
std::string memberName(const std::string& xmlName);

/* Suffix given to an element member whose name an attribute of the same
 * record also has. */
std::string collisionName(const std::string& name);

/* Member names the binding rules of layout.cpp give to what has no XML
 * name of its own. */
std::string wholeListMember();  /* _elemList: a repetition that is the whole content */
std::string wholeArrayMember(); /* _elemArray: bounded texts that are the whole content */
std::string wholeGroupMember(const std::string& group); /* a group that is the whole content:
                                                           its name, first letter lower case */
std::string groupMember(bool choice, int pos); /* _seq<pos> / _choice<pos>: a nested group */
std::string groupListMember(int pos);          /* _list<pos>: a repeated nested group */
std::string wildcardMember(int pos);           /* _any<pos>: wildcard elements */
std::string baseMember();                      /* _base: the base part of an extension */
std::string extMember();                       /* _ext: the group an extension adds */
std::string simpleContentMember();             /* _content: simple content */
std::string alternativesMember();              /* u: the alternatives of a choice or union */
std::string presenceMember();                  /* presence: the word of has-flags */
/* The C expression of a record field beside a member, from the member's
 * own expression ("pvalue->x", "x" -> "pvalue->x_attrs"). */
std::string siblingField(const std::string& value, const std::string& member,
                         const std::string& field);

/* The field beside an anyType element member holding its element's own
 * attributes: <member>_attrs ("_" keeps it apart from every schema name). */
std::string elementAttrsField(const std::string& member);
std::string nsAttrsMember();   /* nsAttrs: namespace declarations */
std::string elemOrderMember(); /* elemOrder: an all group's reading order */

/* Presence flag of a member: "has", then the name without leading and
 * trailing '_' and with its first letter in upper case (_seq2 -> hasSeq2,
 * boolean_ -> hasBoolean). */
std::string presenceFlag(const std::string& member);

std::string lowerFirst(const std::string& s);
std::string upperFirst(const std::string& s);

/* The local part of a qualified name (xsd:int -> int). */
std::string localPart(const std::string& qname);

/* Record, initializer and helper names. */
std::string elementRecord(const std::string& xmlName); /* <name>_ELEM */
std::string echoElementName(const std::string& test);  /* echo<T> */
std::string requestMessage(const std::string& test);   /* Echo<T>RequestMessage */
std::string responseMessage(const std::string& test);  /* Echo<T>ResponseMessage */
std::string initFunction(const std::string& record);   /* Init_<T> */
std::string appendHelper(const std::string& record);   /* <T>_Append */
std::string fixedConst(const std::string& record, const std::string& member); /* <T>_<m>_FIXED */
std::string unknownText(const std::string& module);                           /* <module>_UNKNOWN */
std::string patternConst(const std::string& owner);                           /* <owner>_PATTERN */
std::string hintTypesTable(const std::string& module); /* <module>_HINT_TYPES */
std::string formatPatterns(const std::string& format); /* <format>_patterns */

/* Enumeration tables and helpers. */
std::string enumTable(const std::string& e);    /* <E>_ENUMTAB */
std::string enumToString(const std::string& e); /* <E>_ToString */
std::string enumToEnum(const std::string& e);   /* <E>_ToEnum */
std::string enumTestEnum(const std::string& e); /* <E>_TestEnum */

/* Encoders, decoders and printers of a type, element or message. */
std::string typeEncoder(const std::string& type);    /* XmlET_<T> */
std::string docEncoder(const std::string& element);  /* XmlE_<element> */
std::string msgEncoder(const std::string& message);  /* XmlEnc_<Message> */
std::string typeDecoder(const std::string& type);    /* XmlDT_<T> */
std::string elemDecoder(const std::string& element); /* XmlD_<element> */
std::string msgDecoder(const std::string& message);  /* XmlDec_<Message> */
std::string printer(const std::string& type);        /* Print_<T> */

/* Generated module names beside the records module <m>. */
std::string encoderModule(const std::string& records); /* <m>Enc */
std::string decoderModule(const std::string& records); /* <m>Dec */
std::string printerModule(const std::string& records); /* <m>Print */
std::string testTableModule();                         /* echoTests: the server's test table */
/* Visitor of the namespace-declaration lists a record holds (echoTests). */
std::string nsListVisitor(const std::string& record); /* NsLists_<T> */

/* Include guard of a generated header <stem>.h: the stem in upper case, then _H. */
std::string headerGuard(const std::string& stem);
/* X-macro listing the tests in a generated header <stem>.h: <STEM>_TESTS. */
std::string testListMacro(const std::string& stem);

/* A C string literal holding `text` (quotes, backslashes and control
 * characters escaped). */
std::string cString(const std::string& text);

} // namespace echogen

#endif
