/* rtXmlPullTables.h - the constant tables of the pull reader (private to
 * rtXmlPull.cpp and its tests): the 256-entry byte-class table, the
 * token-choice tables and one transition table per kind of token.
 *
 * Transition tables have one row per state (row 0 unused) and one column per
 * byte class. A positive entry is the next state and consumes the byte; a
 * negative entry ends the table's run at this byte (the byte is not
 * consumed); 0 means the byte is not allowed here. */
#ifndef RTXMLPULLTABLES_H
#define RTXMLPULLTABLES_H
#include <cstdint>

/* Byte classes: the columns of every table but the CDATA table. */
enum {
    XC_LT = 0,     /* < */
    XC_QUEST = 1,  /* ? */
    XC_EXCL = 2,   /* ! */
    XC_GT = 3,     /* > */
    XC_SLASH = 4,  /* / */
    XC_LETTER = 5, /* A-Z a-z */
    XC_DIGIT = 6,  /* 0-9 */
    XC_WS = 7,     /* 0x09-0x0D, 0x20 */
    XC_COLON = 8,  /* : */
    XC_MINUS = 9,  /* - */
    XC_EQ = 10,    /* = */
    XC_QUOT = 11,  /* " */
    XC_AMP = 12,   /* & */
    XC_SEMI = 13,  /* ; */
    XC_DOT = 14,   /* . */
    XC_UNDER = 15, /* _ */
    XC_APOS = 16,  /* ' */
    XC_OTHER = 17, /* every other byte */
    XC_COUNT = 18
};

// clang-format off
#define O XC_OTHER
#define W XC_WS
#define L XC_LETTER
#define D XC_DIGIT
/* Byte -> class, four entries per row. */
static const uint8_t kByteClass[256] = {
    /* 0x00 */ O,        O,        O,        O,
    /* 0x04 */ O,        O,        O,        O,
    /* 0x08 */ O,        W,        W,        W,
    /* 0x0C */ W,        W,        O,        O,
    /* 0x10 */ O,        O,        O,        O,
    /* 0x14 */ O,        O,        O,        O,
    /* 0x18 */ O,        O,        O,        O,
    /* 0x1C */ O,        O,        O,        O,
    /* 0x20 */ W,        XC_EXCL,  XC_QUOT,  O,
    /* 0x24 */ O,        O,        XC_AMP,   XC_APOS,
    /* 0x28 */ O,        O,        O,        O,
    /* 0x2C */ O,        XC_MINUS, XC_DOT,   XC_SLASH,
    /* 0x30 */ D,        D,        D,        D,
    /* 0x34 */ D,        D,        D,        D,
    /* 0x38 */ D,        D,        XC_COLON, XC_SEMI,
    /* 0x3C */ XC_LT,    XC_EQ,    XC_GT,    XC_QUEST,
    /* 0x40 */ O,        L,        L,        L,
    /* 0x44 */ L,        L,        L,        L,
    /* 0x48 */ L,        L,        L,        L,
    /* 0x4C */ L,        L,        L,        L,
    /* 0x50 */ L,        L,        L,        L,
    /* 0x54 */ L,        L,        L,        L,
    /* 0x58 */ L,        L,        L,        O,
    /* 0x5C */ O,        O,        O,        XC_UNDER,
    /* 0x60 */ O,        L,        L,        L,
    /* 0x64 */ L,        L,        L,        L,
    /* 0x68 */ L,        L,        L,        L,
    /* 0x6C */ L,        L,        L,        L,
    /* 0x70 */ L,        L,        L,        L,
    /* 0x74 */ L,        L,        L,        L,
    /* 0x78 */ L,        L,        L,        O,
    /* 0x7C */ O,        O,        O,        O,
    /* 0x80 */ O, O, O, O, O, O, O, O, O, O, O, O, O, O, O, O,
    /* 0x90 */ O, O, O, O, O, O, O, O, O, O, O, O, O, O, O, O,
    /* 0xA0 */ O, O, O, O, O, O, O, O, O, O, O, O, O, O, O, O,
    /* 0xB0 */ O, O, O, O, O, O, O, O, O, O, O, O, O, O, O, O,
    /* 0xC0 */ O, O, O, O, O, O, O, O, O, O, O, O, O, O, O, O,
    /* 0xD0 */ O, O, O, O, O, O, O, O, O, O, O, O, O, O, O, O,
    /* 0xE0 */ O, O, O, O, O, O, O, O, O, O, O, O, O, O, O, O,
    /* 0xF0 */ O, O, O, O, O, O, O, O, O, O, O, O, O, O, O, O,
};
#undef O
#undef W
#undef L
#undef D

typedef int8_t XmlRdRow[XC_COUNT];

/* Columns:        <   ?   !   >   /  let dig  ws  :   -   =   "   &   ;   .   _   '  oth */

/* Token choice before the first event of a document. */
static const XmlRdRow kInitialTransitions[5] = {
    {0},
    /* 1 */ {2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    /* 2 */ {0, -1, 3, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* 3 */ {0, 0, 0, 0, 0, -4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0},
    /* 4 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, 0, 0},
};

/* Token choice right after an unconsumed StartDocument event. */
static const XmlRdRow kStdocTransitions[5] = {
    {0},
    /* 1 */ {2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* 2 */ {0, -6, 3, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* 3 */ {0, 0, 0, 0, 0, -4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0},
    /* 4 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, 0, 0},
};

/* Token choice inside the document. */
static const XmlRdRow kMainTransitions[5] = {
    {0},
    /* 1 */ {2, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5},
    /* 2 */ {0, -6, 3, 0, -7, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, -3, 0, 0},
    /* 3 */ {0, 0, 0, 0, 0, -4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, -8},
    /* 4 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, 0, 0},
};

/* XML declaration and processing instruction: end at the first "?>". */
static const XmlRdRow kHeaderTransitions[3] = {
    {0},
    /* 1 */ {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /* 2 */ {1, 2, 1, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

/* Comment, entered after "<!--": ends at "--", which must precede ">". */
static const XmlRdRow kCommentTransitions[4] = {
    {0},
    /* 1 */ {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1},
    /* 2 */ {1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1},
    /* 3 */ {0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

/* Start tag: 1 name start, 2 name, 3 after colon, 4 local part, 5 blank after
 * name, 6 attribute name, 7 after colon, 8 local part, 9 blank after name,
 * 10 after "=", 11 blank after "=", 12 in "value", 13 after a value, 14 "/"
 * after the element name, 15 "/" after an attribute, 16 in 'value', 17 blank
 * after a value. The next attribute's name may follow only a blank: XML
 * refuses a="1"b="2". */
static const XmlRdRow kStartTagTransitions[18] = {
    {0},
    /* 1 */ {0, 0, 0, 0, 0, 2, 0, 0, 3, 0, 0, 0, 0, 0, 0, 2, 0, 0},
    /* 2 */ {0, 0, 0, -1, 14, 2, 2, 5, 3, 2, 0, 0, 0, 0, 2, 2, 0, 0},
    /* 3 */ {0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0},
    /* 4 */ {0, 0, 0, -1, 14, 4, 4, 5, 0, 4, 0, 0, 0, 0, 4, 4, 0, 0},
    /* 5 */ {0, 0, 0, -1, 14, 6, 0, 5, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0},
    /* 6 */ {0, 0, 0, 0, 0, 6, 6, 9, 7, 6, 10, 0, 0, 0, 6, 6, 0, 0},
    /* 7 */ {0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0},
    /* 8 */ {0, 0, 0, 0, 0, 8, 8, 9, 0, 8, 10, 0, 0, 0, 8, 8, 0, 0},
    /* 9 */ {0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0},
    /* 10 */ {0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0, 0, 16, 0},
    /* 11 */ {0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0, 0, 16, 0},
    /* 12 */ {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12, 12},
    /* 13 */ {0, 0, 0, -2, 15, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* 14 */ {0, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* 15 */ {0, 0, 0, -4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* 16 */ {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 13, 16},
    /* 17 */ {0, 0, 0, -2, 15, 6, 0, 17, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0},
};

/* End tag: 1 name start, 2 name, 3 after colon, 4 local part, 5 blank. */
static const XmlRdRow kEndTagTransitions[6] = {
    {0},
    /* 1 */ {0, 0, 0, 0, 0, 2, 0, 0, 3, 0, 0, 0, 0, 0, 0, 2, 0, 0},
    /* 2 */ {0, 0, 0, -1, 0, 2, 2, 5, 3, 2, 0, 0, 0, 0, 2, 2, 0, 0},
    /* 3 */ {0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0},
    /* 4 */ {0, 0, 0, -1, 0, 4, 4, 5, 0, 4, 0, 0, 0, 0, 4, 4, 0, 0},
    /* 5 */ {0, 0, 0, -1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

/* Character-data states: the rows of kCharsTransitions. CH_LINE_END has no
 * row; the processor handles it before the table. */
enum {
    CH_TEXT = 1,         /* text */
    CH_LT = 2,           /* after "<" */
    CH_REF = 3,          /* reference in text */
    CH_REF_END = 4,      /* after its ";" */
    CH_C_LEAD = 5,       /* collapse mode: blank before the first word */
    CH_C_WORD = 6,       /* collapse mode: word */
    CH_C_LEAD_REF = 7,   /* collapse mode: reference before the first word */
    CH_C_WORD_REF = 8,   /* collapse mode: reference in a word */
    CH_C_REF_END = 9,    /* collapse mode: after a reference's ";" */
    CH_C_BLANK = 10,     /* collapse mode: blank after a word */
    CH_C_BLANK_REF = 11, /* collapse mode: reference after blank */
    CH_LINE_END = 12,    /* after a CR, preserve and replace mode */
    /* ends of the run: */
    CH_END_MARKUP = -1, /* "<" and a start tag, comment, PI or CDATA */
    CH_END_ETAG = -2    /* "</" */
};

/* Character data, rows in the order of the states above. */
static const XmlRdRow kCharsTransitions[12] = {
    {0},
    /* 1 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1},
    /* 2 */ {0, -1, -1, -1, -2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    /* 3 */ {0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 3},
    /* 4 */ {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1},
    /* 5 */ {2, 6, 6, 6, 6, 6, 6, 5, 6, 6, 6, 6, 7, 6, 6, 6, 6, 6},
    /* 6 */ {2, 6, 6, 6, 6, 6, 6, 10, 6, 6, 6, 6, 8, 6, 6, 6, 6, 6},
    /* 7 */ {0, 0, 0, 0, 0, 7, 7, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 7},
    /* 8 */ {0, 0, 0, 0, 0, 8, 8, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 8},
    /* 9 */ {2, 6, 6, 6, 6, 6, 6, 10, 6, 6, 6, 6, 8, 6, 6, 6, 6, 6},
    /* 10 */ {2, 6, 6, 6, 6, 6, 6, 10, 6, 6, 6, 6, 11, 6, 6, 6, 6, 6},
    /* 11 */ {0, 0, 0, 0, 0, 11, 11, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 11},
};

/* CDATA byte classes. */
enum {
    CC_LT = 0,
    CC_QUEST = 1,
    CC_EXCL = 2,
    CC_GT = 3,
    CC_SLASH = 4,
    CC_WS = 5,
    CC_LSQB = 6, /* [ */
    CC_RSQB = 7, /* ] */
    CC_C = 8,
    CC_D = 9,
    CC_A = 10,
    CC_T = 11,
    CC_OTHER = 12,
    CC_COUNT = 13
};

typedef int8_t XmlRdCDataRow[CC_COUNT];

/* CDATA section: 1-7 "[CDATA[", 8 content, 9 after "]", 10 after "]]",
 * 11 content right after a carriage return (a line feed there is part of
 * the line end; the processor passes it over before the table). */
enum { CD_LINE_END = 11 };
static const XmlRdCDataRow kCDataTransitions[12] = {
    {0},
    /* 1 */ {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0},
    /* 2 */ {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0},
    /* 3 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0},
    /* 4 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0},
    /* 5 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0},
    /* 6 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0},
    /* 7 */ {0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0},
    /* 8 */ {8, 8, 8, 8, 8, 8, 8, 9, 8, 8, 8, 8, 8},
    /* 9 */ {8, 8, 8, 8, 8, 8, 8, 10, 8, 8, 8, 8, 8},
    /* 10 */ {8, 8, 8, -1, 8, 8, 8, 10, 8, 8, 8, 8, 8},
    /* 11 */ {8, 8, 8, 8, 8, 8, 8, 9, 8, 8, 8, 8, 8},
};

// clang-format on

#endif
