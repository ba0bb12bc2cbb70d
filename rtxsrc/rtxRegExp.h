/* rtxRegExp.h - compiler and matcher of XML Schema regular expressions.
 *
 * rtxRegexpCompile turns a pattern facet into a non-deterministic automaton
 * (states joined by transitions that carry atoms: a character, a class, a
 * property test) with counters for counted repetitions of groups; plain
 * epsilon transitions are removed after parsing. rtxRegexpExec decides
 * whether a whole text is accepted: it runs the automaton over the set of
 * live configurations (state, counter values, progress in a counted atom),
 * so a match costs time linear in the text for a given pattern and never
 * backtracks. A run's memory is the set of live configurations: at most
 * the states and transitions times the distinct counter values, which
 * depend on the pattern's bounds (a counter below its minimum keeps its
 * exact value; at or above it only the smallest value is kept).
 *
 * Everything lives in the heap of the context passed in; compile errors are
 * recorded there with status -34 (RTERR_REGEXP). A compiled regexp is never
 * changed by the matcher and can be run any number of times. */
#ifndef RTXREGEXP_H
#define RTXREGEXP_H

#include "rtxCommonDefs.h"

struct RtxContext;

/* Atom types (RtxRegAtom.type, RtxRegRange.type). */
enum {
    RTXREG_EPSILON = 1,
    RTXREG_CHARVAL = 2,
    RTXREG_RANGES = 3,
    RTXREG_SUBEXPR = 4,
    RTXREG_STRING = 5,
    RTXREG_ANYCHAR = 6,      /* .  */
    RTXREG_ANYSPACE = 7,     /* \s */
    RTXREG_NOTSPACE = 8,     /* \S */
    RTXREG_INITNAME = 9,     /* \i */
    RTXREG_NOTINITNAME = 10, /* \I */
    RTXREG_NAMECHAR = 11,    /* \c */
    RTXREG_NOTNAMECHAR = 12, /* \C */
    RTXREG_DECIMAL = 13,     /* \d */
    RTXREG_NOTDECIMAL = 14,  /* \D */
    RTXREG_REALCHAR = 15,    /* \w */
    RTXREG_NOTREALCHAR = 16, /* \W */
    RTXREG_LETTER = 17,      /* \p{L}; 18-22 Lu Ll Lt Lm Lo */
    RTXREG_MARK = 23,        /* \p{M}; 24-26 Mn Mc Me */
    RTXREG_NUMBER = 27,      /* \p{N}; 28-30 Nd Nl No */
    RTXREG_PUNCT = 31,       /* \p{P}; 32-38 Pc Pd Ps Pe Pi Pf Po */
    RTXREG_SEPAR = 39,       /* \p{Z}; 40-42 Zs Zl Zp */
    RTXREG_SYMBOL = 43,      /* \p{S}; 44-47 Sm Sc Sk So */
    RTXREG_OTHER = 48,       /* \p{C}; 49-51 Cc Cf Co */
    RTXREG_OTHER_NA = 52,    /* \p{Cn}: matches nothing */
    RTXREG_BLOCK = 53        /* \p{IsName} */
};

/* Quantifier kinds (RtxRegAtom.quant). */
enum {
    RTXREG_QUANT_EPSILON = 1,
    RTXREG_QUANT_ONCE = 2,
    RTXREG_QUANT_OPT = 3,  /* ? */
    RTXREG_QUANT_MULT = 4, /* * */
    RTXREG_QUANT_PLUS = 5, /* + */
    RTXREG_QUANT_ONCEONLY = 6,
    RTXREG_QUANT_ALL = 7,
    RTXREG_QUANT_RANGE = 8 /* {n,m} */
};

/* State types (RtxRegState.type). */
enum { RTXREG_STATE_START = 1, RTXREG_STATE_FINAL = 2, RTXREG_STATE_TRANS = 3 };

/* Class members (RtxRegRange.neg). A class is the union of its members,
 * negated when it starts with "^", minus the class after "-[". Members of
 * the top level carry 0 (or 1 when the class is negated), members of the
 * subtracted class 2 (or 3 when that class is negated), and so on, two
 * values per level of subtraction. RTXREG_MEMBER_INVERTED is added for a
 * \P{...} member, whose own test is inverted. */
#define RTXREG_MEMBER_NEGATED    1
#define RTXREG_MEMBER_LEVEL(neg) (((neg)&0xFF) >> 1)
#define RTXREG_MEMBER_INVERTED   0x100

/* Limits of one pattern; beyond them compilation fails with -34. */
#define RTXREG_MAX_DEPTH    256 /* nesting of groups and subtractions */
#define RTXREG_MAX_STATES   4096
#define RTXREG_MAX_TRANS    65536 /* transitions of all states */
#define RTXREG_MAX_COUNTERS 256

struct RtxRegState;

typedef struct RtxRegRange {
    int32_t neg;   /* member kind, see RTXREG_MEMBER_... */
    int32_t type;  /* RTXREG_CHARVAL or a type from RTXREG_ANYCHAR on */
    int32_t start; /* inclusive code-point bounds of a character member */
    int32_t end;
    char* blockName; /* heap copy for a block member, else null */
} RtxRegRange;

typedef struct RtxRegAtom {
    int32_t no; /* index in the atom array */
    int32_t type;
    int32_t quant;
    int32_t min, max; /* bounds of a counted quantifier, else 0 */
    char* valuep;     /* block name of a block atom */
    int32_t neg;      /* 1: the test is inverted (\P{...}) */
    int32_t codepoint;
    struct RtxRegState* start; /* group atoms: first and last state */
    struct RtxRegState* stop;
    int32_t maxRanges, nbRanges;
    RtxRegRange** ranges; /* class members in pattern order */
    void* data;
} RtxRegAtom;

typedef struct RtxRegTrans {
    RtxRegAtom* atom; /* null: epsilon */
    int32_t to;       /* target state; -1: removed */
    int32_t counter;  /* counter incremented when taken; -1: none */
    int32_t count;    /* counter that must be in its bounds; -1: none */
} RtxRegTrans;

typedef struct RtxRegState {
    int32_t type;
    int32_t mark;
    int32_t markd;
    int32_t no;
    int32_t maxTrans, nbTrans;
    RtxRegTrans* trans;
} RtxRegState;

typedef struct RtxRegCounter {
    int32_t min, max;
} RtxRegCounter;

typedef struct RtxRegexp {
    char* string; /* heap copy of the pattern */
    int32_t nbStates;
    RtxRegState** states; /* entry 0 is the start; unreachable ones are null */
    int32_t nbAtoms;
    RtxRegAtom** atoms;
    int32_t nbCounters;
    RtxRegCounter* counters;
    int32_t determinist; /* -1: not computed */
    int32_t nbstates;    /* compact form: never built for a compiled pattern */
    int32_t* compact;
    void** transdata;
    int32_t nbstrings;
    char** stringMap;
} RtxRegexp;

/* Compiles a NUL-terminated UTF-8 pattern (copied). Returns the regexp, or
 * null after recording one or more -34 errors on the context (syntax error,
 * a limit above exceeded, or no memory). */
RtxRegexp* rtxRegexpCompile(struct RtxContext* pctxt, const char* pattern);

/* Returns a regexp and everything it owns to the heap of pctxt, the context
 * that compiled it. A null regexp is ignored. */
void rtxRegFreeRegexp(struct RtxContext* pctxt, RtxRegexp* regexp);

/* Matches a whole NUL-terminated UTF-8 text. Returns 1 when it is accepted,
 * 0 when not, -1 for a null regexp or text or when working memory ran out,
 * -4 when a character that had to be tested is not an XML character (or is
 * malformed UTF-8) or an atom names an unknown block. Records no error.
 * Time is linear in the text; memory depends on the pattern only. */
int rtxRegexpExec(struct RtxContext* pctxt, const RtxRegexp* regexp, const char* text);

/* Tests one character against an atom: 1 match, 0 no match, -1 when it
 * cannot be tested (not an XML character; epsilon, group or string atom). */
int rtxRegCheckCharacter(const RtxRegAtom* atom, int32_t c);

/* Tests the atom type `type` on c, inverted when neg is not 0. -1 for the
 * types 1, 3, 4, 5 and for an unknown block (0 when inverted). */
int rtxRegCheckCharacterRange(int32_t type, int32_t c, int32_t neg, int32_t start, int32_t end,
                              const char* blockName);

#endif
