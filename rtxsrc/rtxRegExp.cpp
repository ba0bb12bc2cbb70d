/* rtxRegExp.cpp - compiler and matcher of XML Schema regular expressions.
 *
 * Compiler: a recursive-descent parser builds the automaton piece by piece
 * (Thompson style: groups and quantifiers add epsilon transitions, counted
 * groups add counters), then plain epsilon transitions are removed and
 * unreachable states dropped. Recursion is bounded by RTXREG_MAX_DEPTH and
 * the automaton by RTXREG_MAX_STATES / RTXREG_MAX_TRANS, so no pattern can
 * exhaust the stack or grow the automaton without bound.
 *
 * Matcher: simulates the automaton over sets of configurations, one set per
 * text position; see the section "Matcher" below. */
#include "rtxRegExp.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "rtxContext.h"
#include "rtxError.h"
#include "rtxMemory.h"
#include "rtxUTF8.h"
#include "rtxUnicode.h"
#include "rtxXmlChar.h"

#define RTX_THIS_MODULE "rtxRegExp"

/* ===================================================================== */
/* Compiler                                                               */
/* ===================================================================== */

namespace {

struct RtxRegParserCtxt {
    char* string;
    const char* cur;
    int32_t error;
    int32_t neg;
    RtxRegState* start;
    RtxRegState* end;
    RtxRegState* state;
    RtxRegAtom* atom;
    int32_t maxAtoms, nbAtoms;
    RtxRegAtom** atoms;
    int32_t maxStates, nbStates;
    RtxRegState** states;
    int32_t maxCounters, nbCounters;
    RtxRegCounter* counters;
    int32_t determinist;
    RtxContext* pctxt;
    /* bounds of this implementation */
    int32_t depth;   /* open groups and subtractions */
    int32_t nbTrans; /* transitions of all states */
};

typedef RtxRegParserCtxt Parser;

/* Records a -34 error with the message and the rest of the pattern. */
void regError(Parser* p, const char* msg, int line) {
    p->error = 1;
    rtxErrAddStrParm(p->pctxt, msg);
    rtxErrAddStrParm(p->pctxt, p->cur != nullptr ? p->cur : "");
    rtxErrSetNewData(p->pctxt, RTERR_REGEXP, RTX_THIS_MODULE, line);
}
#define REG_ERROR(p, msg) regError(p, msg, __LINE__)

/* Grows a heap array of elements of `size` bytes to hold one more entry:
 * capacity 4 first, then doubled. Returns FALSE (array unchanged) when the
 * heap refuses. */
OSBOOL growArray(RtxContext* pctxt, void** parray, int32_t* pmax, int32_t count, size_t size) {
    if (count < *pmax)
        return TRUE;
    int32_t newMax = (*pmax == 0) ? 4 : *pmax * 2;
    void* mem = rtxMemHeapAlloc(pctxt, (uint32_t)(newMax * size));
    if (mem == nullptr)
        return FALSE;
    if (*parray != nullptr) {
        memcpy(mem, *parray, count * size);
        rtxMemHeapFreePtr(pctxt, *parray);
    }
    *parray = mem;
    *pmax = newMax;
    return TRUE;
}

char* heapStrndup(RtxContext* pctxt, const char* s, size_t n) {
    char* copy = (char*)rtxMemHeapAlloc(pctxt, (uint32_t)(n + 1));
    if (copy != nullptr) {
        memcpy(copy, s, n);
        copy[n] = '\0';
    }
    return copy;
}

} // namespace

/* Decodes one UTF-8 character at p (NUL-terminated) with the strict
 * decoder; ASCII is taken on the spot, as it is most of every text. Returns
 * the code point and its byte length in *plen (0 at the NUL), or -1 for a
 * malformed character (then *plen is 1). */
static inline int32_t utf8Decode(const unsigned char* p, int* plen) {
    if (p[0] < 0x80) {
        *plen = (p[0] == 0) ? 0 : 1;
        return (int32_t)p[0];
    }
    uint32_t n;
    int32_t c = rtxUTF8DecodeStrict((const char*)p, &n);
    *plen = (int)n;
    return c;
}

void rtxRegFreeRange(RtxContext* pctxt, RtxRegRange* range) {
    if (range == nullptr)
        return;
    rtxMemHeapFreePtr(pctxt, range->blockName);
    rtxMemHeapFreePtr(pctxt, range);
}

void rtxRegFreeAtom(RtxContext* pctxt, RtxRegAtom* atom) {
    if (atom == nullptr)
        return;
    for (int32_t i = 0; i < atom->nbRanges; i++)
        rtxRegFreeRange(pctxt, atom->ranges[i]);
    rtxMemHeapFreePtr(pctxt, atom->ranges);
    rtxMemHeapFreePtr(pctxt, atom->valuep);
    rtxMemHeapFreePtr(pctxt, atom);
}

void rtxRegFreeState(RtxContext* pctxt, RtxRegState* state) {
    if (state == nullptr)
        return;
    rtxMemHeapFreePtr(pctxt, state->trans);
    rtxMemHeapFreePtr(pctxt, state);
}

namespace {

Parser* rtxRegNewParserCtxt(RtxContext* pctxt, const char* pattern) {
    Parser* p = (Parser*)rtxMemHeapAllocZ(pctxt, sizeof(Parser));
    if (p == nullptr)
        return nullptr;
    p->pctxt = pctxt;
    p->string = heapStrndup(pctxt, pattern, strlen(pattern));
    if (p->string == nullptr) {
        rtxMemHeapFreePtr(pctxt, p);
        return nullptr;
    }
    p->cur = p->string;
    p->determinist = -1;
    return p;
}

/* Frees what a parser context and a compiled regexp both own: the pattern
 * text, the states, the atoms and the counters. */
template <typename Owner> static void freeOwnedParts(RtxContext* pctxt, Owner* o) {
    rtxMemHeapFreePtr(pctxt, o->string);
    for (int32_t i = 0; i < o->nbStates; i++)
        rtxRegFreeState(pctxt, o->states[i]);
    rtxMemHeapFreePtr(pctxt, o->states);
    for (int32_t i = 0; i < o->nbAtoms; i++)
        rtxRegFreeAtom(pctxt, o->atoms[i]);
    rtxMemHeapFreePtr(pctxt, o->atoms);
    rtxMemHeapFreePtr(pctxt, o->counters);
}

void rtxRegFreeParserCtxt(Parser* p) {
    RtxContext* pctxt = p->pctxt;
    freeOwnedParts(pctxt, p);
    rtxMemHeapFreePtr(pctxt, p);
}

RtxRegState* rtxRegNewState(Parser* p) {
    RtxRegState* st = (RtxRegState*)rtxMemHeapAllocZ(p->pctxt, sizeof(RtxRegState));
    if (st == nullptr) {
        REG_ERROR(p, "failed to allocate regexp state");
        return nullptr;
    }
    st->type = RTXREG_STATE_TRANS;
    return st;
}

/* Appends a state; a state that cannot be pushed is freed. */
OSBOOL rtxRegStatePush(Parser* p, RtxRegState* st) {
    if (st == nullptr)
        return FALSE;
    if (p->nbStates >= RTXREG_MAX_STATES) {
        REG_ERROR(p, "add state: automaton too large");
        rtxRegFreeState(p->pctxt, st);
        return FALSE;
    }
    if (!growArray(p->pctxt, (void**)&p->states, &p->maxStates, p->nbStates,
                   sizeof(RtxRegState*))) {
        REG_ERROR(p, "add state: allocation failed");
        rtxRegFreeState(p->pctxt, st);
        return FALSE;
    }
    st->no = p->nbStates;
    p->states[p->nbStates++] = st;
    return TRUE;
}

/* A new state, pushed; null (error recorded) when that fails. */
RtxRegState* newPushedState(Parser* p) {
    RtxRegState* st = rtxRegNewState(p);
    return rtxRegStatePush(p, st) ? st : nullptr;
}

void rtxRegStateAddTrans(Parser* p, RtxRegState* from, RtxRegAtom* atom, RtxRegState* to,
                         int32_t counter, int32_t count) {
    if (from == nullptr) {
        REG_ERROR(p, "add state: state is NULL");
        return;
    }
    if (to == nullptr) {
        REG_ERROR(p, "add state: target is NULL");
        return;
    }
    for (int32_t i = 0; i < from->nbTrans; i++) {
        const RtxRegTrans& t = from->trans[i];
        if (t.atom == atom && t.to == to->no && t.counter == counter && t.count == count)
            return;
    }
    if (p->nbTrans >= RTXREG_MAX_TRANS) {
        if (!p->error)
            REG_ERROR(p, "add transition: automaton too large");
        p->error = 1;
        return;
    }
    if (!growArray(p->pctxt, (void**)&from->trans, &from->maxTrans, from->nbTrans,
                   sizeof(RtxRegTrans))) {
        REG_ERROR(p, "add transition: allocation failed");
        return;
    }
    from->trans[from->nbTrans++] = RtxRegTrans{atom, to->no, counter, count};
    p->nbTrans++;
}

RtxRegAtom* rtxRegNewAtom(Parser* p, int32_t type) {
    RtxRegAtom* atom = (RtxRegAtom*)rtxMemHeapAllocZ(p->pctxt, sizeof(RtxRegAtom));
    if (atom == nullptr) {
        REG_ERROR(p, "failed to allocate regexp atom");
        return nullptr;
    }
    atom->type = type;
    atom->quant = RTXREG_QUANT_ONCE;
    return atom;
}

/* Appends the atom to the atom array (which then owns it). */
OSBOOL rtxRegAtomPush(Parser* p, RtxRegAtom* atom) {
    if (atom == nullptr) {
        REG_ERROR(p, "atom push: atom is NULL");
        return FALSE;
    }
    if (!growArray(p->pctxt, (void**)&p->atoms, &p->maxAtoms, p->nbAtoms, sizeof(RtxRegAtom*))) {
        REG_ERROR(p, "atom push: allocation failed");
        return FALSE;
    }
    atom->no = p->nbAtoms;
    p->atoms[p->nbAtoms++] = atom;
    return TRUE;
}

RtxRegRange* rtxRegNewRange(Parser* p, int32_t neg, int32_t type, int32_t start, int32_t end) {
    RtxRegRange* r = (RtxRegRange*)rtxMemHeapAllocZ(p->pctxt, sizeof(RtxRegRange));
    if (r == nullptr) {
        REG_ERROR(p, "failed to allocate regexp range");
        return nullptr;
    }
    r->neg = neg;
    r->type = type;
    r->start = start;
    r->end = end;
    return r;
}

void rtxRegAtomAddRange(Parser* p, RtxRegAtom* atom, int32_t neg, int32_t type, int32_t start,
                        int32_t end, const char* blockName) {
    if (atom == nullptr) {
        REG_ERROR(p, "add range: atom is NULL");
        return;
    }
    if (atom->type != RTXREG_RANGES) {
        REG_ERROR(p, "add range: atom is not ranges");
        return;
    }
    if (!growArray(p->pctxt, (void**)&atom->ranges, &atom->maxRanges, atom->nbRanges,
                   sizeof(RtxRegRange*))) {
        REG_ERROR(p, "add range: allocation failed");
        return;
    }
    RtxRegRange* r = rtxRegNewRange(p, neg, type, start, end);
    if (r == nullptr)
        return;
    if (blockName != nullptr) {
        r->blockName = heapStrndup(p->pctxt, blockName, strlen(blockName));
        if (r->blockName == nullptr) {
            rtxRegFreeRange(p->pctxt, r);
            REG_ERROR(p, "add range: allocation failed");
            return;
        }
    }
    atom->ranges[atom->nbRanges++] = r;
}

int32_t rtxRegGetCounter(Parser* p) {
    if (p->nbCounters >= RTXREG_MAX_COUNTERS) {
        REG_ERROR(p, "reg counter: too many counted groups");
        return -1;
    }
    if (!growArray(p->pctxt, (void**)&p->counters, &p->maxCounters, p->nbCounters,
                   sizeof(RtxRegCounter))) {
        REG_ERROR(p, "reg counter: allocation failed");
        return -1;
    }
    p->counters[p->nbCounters] = RtxRegCounter{-1, -1};
    return p->nbCounters++;
}

/* Epsilon(from, to): with a null `to`, a new pushed state becomes current
 * and the target. The counted forms increment (counter) or test (count). */
void genEpsilon(Parser* p, RtxRegState* from, RtxRegState* to, int32_t counter, int32_t count) {
    if (to == nullptr) {
        to = newPushedState(p);
        if (to == nullptr)
            return;
        p->state = to;
    }
    rtxRegStateAddTrans(p, from, nullptr, to, counter, count);
}

/* ---- Transitions of a piece ---- */

/* TRUE when the group between start and stop can match the empty text:
 * stop is reachable from start through epsilon transitions, counted exits
 * that let a zero counter pass, and counted atoms whose minimum is 0. */
bool groupNullable(Parser* p, const RtxRegState* start, const RtxRegState* stop) {
    int32_t n = p->nbStates;
    int32_t* queue = (int32_t*)rtxMemHeapAlloc(p->pctxt, (uint32_t)(n * sizeof(int32_t)));
    uint8_t* seen = (uint8_t*)rtxMemHeapAllocZ(p->pctxt, (uint32_t)n);
    bool found = false;
    if (queue != nullptr && seen != nullptr) {
        int32_t head = 0, tail = 0;
        queue[tail++] = start->no;
        seen[start->no] = 1;
        while (head < tail && !found) {
            const RtxRegState* st = p->states[queue[head++]];
            for (int32_t k = 0; k < st->nbTrans; k++) {
                const RtxRegTrans& t = st->trans[k];
                if (t.to < 0 || seen[t.to])
                    continue;
                bool pass;
                if (t.atom == nullptr)
                    pass = t.count < 0 ||
                           (p->counters[t.count].min <= 0 && p->counters[t.count].max >= 0);
                else
                    pass = t.atom->quant == RTXREG_QUANT_RANGE && t.atom->min == 0;
                if (!pass)
                    continue;
                if (t.to == stop->no)
                    found = true;
                seen[t.to] = 1;
                queue[tail++] = t.to;
            }
        }
    }
    rtxMemHeapFreePtr(p->pctxt, queue);
    rtxMemHeapFreePtr(p->pctxt, seen);
    return found || start == stop;
}

OSBOOL genTransitions(Parser* p, RtxRegState* from, RtxRegState* to, RtxRegAtom* atom) {
    if (atom == nullptr) {
        REG_ERROR(p, "genrate transition: atom == NULL");
        return FALSE;
    }
    if (atom->type == RTXREG_SUBEXPR) {
        if (!rtxRegAtomPush(p, atom))
            return FALSE;
        if (atom->quant == RTXREG_QUANT_RANGE && atom->min > 0 && atom->min <= atom->max &&
            groupNullable(p, atom->start, atom->stop))
            atom->min = 0; /* empty repetitions make up the minimum: (a?){3} */
        if (atom->quant == RTXREG_QUANT_MULT ||
            (atom->quant == RTXREG_QUANT_RANGE && atom->min == 0 && atom->max > 0)) {
            /* The group is skipped by an epsilon to its stop state; give it
             * a stop of its own, so that a loop on the last state inside
             * cannot be entered without the rest of the group: (bd*)*. */
            RtxRegState* stop = newPushedState(p);
            if (stop == nullptr)
                return FALSE;
            rtxRegStateAddTrans(p, atom->stop, nullptr, stop, -1, -1);
            atom->stop = stop;
            p->state = stop;
        }
        if (to != nullptr && atom->stop != to && atom->quant != RTXREG_QUANT_RANGE)
            genEpsilon(p, atom->stop, to, -1, -1);
        switch (atom->quant) {
        case RTXREG_QUANT_OPT:
            atom->quant = RTXREG_QUANT_ONCE;
            if (to != nullptr) {
                /* skipping the group leads to the same target */
                genEpsilon(p, atom->start, to, -1, -1);
                p->state = to;
                break;
            }
            genEpsilon(p, atom->start, nullptr, -1, -1);
            genEpsilon(p, atom->stop, p->state, -1, -1);
            break;
        case RTXREG_QUANT_MULT:
            atom->quant = RTXREG_QUANT_ONCE;
            genEpsilon(p, atom->start, atom->stop, -1, -1);
            genEpsilon(p, atom->stop, atom->start, -1, -1);
            break;
        case RTXREG_QUANT_PLUS:
            atom->quant = RTXREG_QUANT_ONCE;
            genEpsilon(p, atom->stop, atom->start, -1, -1);
            break;
        case RTXREG_QUANT_RANGE: {
            if (atom->max == 0) {
                /* (x){0}: only the empty text passes the group. */
                atom->min = atom->max = 0;
                atom->quant = RTXREG_QUANT_ONCE;
                genEpsilon(p, atom->start, to, -1, -1);
                break;
            }
            if (atom->min == 0) {
                genEpsilon(p, atom->start, atom->stop, -1, -1);
                RtxRegState* st = newPushedState(p);
                if (st == nullptr)
                    return FALSE;
                p->state = st;
                genEpsilon(p, atom->start, st, -1, -1);
            }
            int32_t counter = rtxRegGetCounter(p);
            if (counter < 0)
                return FALSE;
            p->counters[counter].min = atom->min - 1;
            p->counters[counter].max = atom->max - 1;
            atom->min = atom->max = 0;
            atom->quant = RTXREG_QUANT_ONCE;
            RtxRegState* exitState = to;
            if (exitState == nullptr) {
                exitState = newPushedState(p);
                if (exitState == nullptr)
                    return FALSE;
                p->state = exitState;
            }
            genEpsilon(p, atom->stop, exitState, -1, counter);
            genEpsilon(p, atom->stop, atom->start, counter, -1);
            break;
        }
        default:
            break;
        }
        return p->error ? FALSE : TRUE;
    }
    RtxRegState* join = nullptr;
    if (to != nullptr && (atom->quant == RTXREG_QUANT_MULT || atom->quant == RTXREG_QUANT_PLUS)) {
        /* The loop goes on a state of this piece, not on a target that
         * other alternatives share. */
        join = to;
        to = nullptr;
    }
    if (to == nullptr) {
        to = newPushedState(p);
        if (to == nullptr)
            return FALSE;
    }
    if (!rtxRegAtomPush(p, atom))
        return FALSE;
    rtxRegStateAddTrans(p, from, atom, to, -1, -1);
    p->state = to;
    switch (atom->quant) {
    case RTXREG_QUANT_OPT:
        atom->quant = RTXREG_QUANT_ONCE;
        genEpsilon(p, from, to, -1, -1);
        break;
    case RTXREG_QUANT_MULT:
        atom->quant = RTXREG_QUANT_ONCE;
        genEpsilon(p, from, to, -1, -1);
        rtxRegStateAddTrans(p, to, atom, to, -1, -1);
        break;
    case RTXREG_QUANT_PLUS:
        atom->quant = RTXREG_QUANT_ONCE;
        rtxRegStateAddTrans(p, to, atom, to, -1, -1);
        break;
    default: /* once; a counted atom is repeated by the matcher */
        break;
    }
    if (join != nullptr) {
        genEpsilon(p, to, join, -1, -1);
        p->state = join;
    }
    return p->error ? FALSE : TRUE;
}

/* ---- Lexical helpers ---- */

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/* The single-character escapes; returns the character or -1. */
int32_t singleCharEscape(char c) {
    switch (c) {
    case 'n':
        return 0x0A;
    case 'r':
        return 0x0D;
    case 't':
        return 0x09;
    case '\\':
    case '|':
    case '.':
    case '?':
    case '*':
    case '+':
    case '(':
    case ')':
    case '{':
    case '}':
    case '-':
    case '[':
    case ']':
    case '^':
        return (unsigned char)c;
    default:
        return -1;
    }
}

int32_t multiCharEscape(char c) {
    switch (c) {
    case 's':
        return RTXREG_ANYSPACE;
    case 'S':
        return RTXREG_NOTSPACE;
    case 'i':
        return RTXREG_INITNAME;
    case 'I':
        return RTXREG_NOTINITNAME;
    case 'c':
        return RTXREG_NAMECHAR;
    case 'C':
        return RTXREG_NOTNAMECHAR;
    case 'd':
        return RTXREG_DECIMAL;
    case 'D':
        return RTXREG_NOTDECIMAL;
    case 'w':
        return RTXREG_REALCHAR;
    case 'W':
        return RTXREG_NOTREALCHAR;
    default:
        return -1;
    }
}

/* General categories: the letter, the type of the one-letter category and
 * the second letters in the order of their types. */
struct CategoryRow {
    char major;
    int32_t type;
    const char* minors;
};
const CategoryRow kCategoryRows[] = {
    {'L', RTXREG_LETTER, "ultmo"},  {'M', RTXREG_MARK, "nce"},  {'N', RTXREG_NUMBER, "dlo"},
    {'P', RTXREG_PUNCT, "cdseifo"}, {'Z', RTXREG_SEPAR, "slp"}, {'S', RTXREG_SYMBOL, "mcko"},
    {'C', RTXREG_OTHER, "cfon"},
};

/* Reads the property after "\p{" or "\P{". Returns its type (and, for a
 * block, a heap copy of the name in *pblock) or -1 after an error. */
int32_t parseProperty(Parser* p, char** pblock) {
    *pblock = nullptr;
    char c = *p->cur;
    for (const CategoryRow& row : kCategoryRows) {
        if (c != row.major)
            continue;
        p->cur++;
        int32_t type = row.type;
        if (*p->cur != '\0') {
            const char* m = strchr(row.minors, *p->cur);
            if (m != nullptr) {
                type = row.type + 1 + (int32_t)(m - row.minors);
                p->cur++;
            }
        }
        return type;
    }
    if (c == 'I') {
        p->cur++;
        if (*p->cur != 's') {
            REG_ERROR(p, "IsXXXX expected");
            return -1;
        }
        p->cur++;
        const char* nameStart = p->cur;
        while ((*p->cur >= 'a' && *p->cur <= 'z') || (*p->cur >= 'A' && *p->cur <= 'Z') ||
               isDigit(*p->cur) || *p->cur == '-')
            p->cur++;
        *pblock = heapStrndup(p->pctxt, nameStart, (size_t)(p->cur - nameStart));
        if (*pblock == nullptr) {
            REG_ERROR(p, "failed to allocate regexp atom");
            return -1;
        }
        return RTXREG_BLOCK;
    }
    REG_ERROR(p, "Unknown char property");
    return -1;
}

/* Escape rule: "." or "\" escape, at atom level (p->atom null: a new atom
 * is made) or inside a class (p->atom is the class: a member is added). */
void parseCharClassEsc(Parser* p) {
    const bool inClass = (p->atom != nullptr && p->atom->type == RTXREG_RANGES);
    auto make = [&](int32_t type, int32_t cp, int32_t inverted, char* block) {
        if (inClass) {
            int32_t neg = p->neg | (inverted ? RTXREG_MEMBER_INVERTED : 0);
            rtxRegAtomAddRange(p, p->atom, neg, type, cp, cp, block);
            rtxMemHeapFreePtr(p->pctxt, block);
            return;
        }
        p->atom = rtxRegNewAtom(p, type);
        if (p->atom == nullptr) {
            rtxMemHeapFreePtr(p->pctxt, block);
            return;
        }
        p->atom->codepoint = cp;
        p->atom->neg = inverted;
        p->atom->valuep = block;
    };
    if (*p->cur == '.') {
        p->cur++;
        make(RTXREG_ANYCHAR, 0, 0, nullptr);
        return;
    }
    if (*p->cur != '\\') {
        REG_ERROR(p, "Escaped sequence: expecting \\");
        return;
    }
    char c = p->cur[1];
    int32_t value = singleCharEscape(c);
    if (value >= 0) {
        p->cur += 2;
        make(RTXREG_CHARVAL, value, 0, nullptr);
        return;
    }
    int32_t type = multiCharEscape(c);
    if (type > 0) {
        p->cur += 2;
        make(type, 0, 0, nullptr);
        return;
    }
    if (c == 'p' || c == 'P') {
        p->cur += 2;
        if (*p->cur != '{') {
            REG_ERROR(p, "Expecting '{'");
            return;
        }
        p->cur++;
        char* block = nullptr;
        type = parseProperty(p, &block);
        if (type < 0)
            return;
        if (*p->cur != '}') {
            rtxMemHeapFreePtr(p->pctxt, block);
            REG_ERROR(p, "Expecting '}'");
            return;
        }
        p->cur++;
        make(type, 0, c == 'P' ? 1 : 0, block);
        return;
    }
    /* Unknown escape: only the backslash is consumed. */
    p->cur++;
}

/* Reads "&#x41;" or "&#65;" inside a class; -1 after an error. */
int32_t parseCharRef(Parser* p) {
    p->cur += 2; /* "&#" */
    uint32_t value = 0;
    if (*p->cur == 'x') {
        p->cur++;
        if (!isxdigit((unsigned char)*p->cur)) {
            REG_ERROR(p, "Char ref: expecting [0-9A-F]");
            return -1;
        }
        while (isxdigit((unsigned char)*p->cur)) {
            char c = *p->cur++;
            uint32_t d = isDigit(c) ? (uint32_t)(c - '0') : (uint32_t)((c | 0x20) - 'a' + 10);
            value = (value > 0x10FFFF) ? value : value * 16 + d;
        }
    } else {
        if (!isDigit(*p->cur)) {
            REG_ERROR(p, "Char ref: expecting [0-9]");
            return -1;
        }
        while (isDigit(*p->cur)) {
            uint32_t d = (uint32_t)(*p->cur++ - '0');
            value = (value > 0x10FFFF) ? value : value * 10 + d;
        }
    }
    if (*p->cur != ';') {
        REG_ERROR(p, "Char ref: expecting ';'");
        return -1;
    }
    p->cur++;
    /* Values beyond Unicode saturate; they match no XML character. */
    return (int32_t)(value > 0x110000 ? 0x110000 : value);
}

/* Reads one character of a range bound: a single-character escape or a
 * UTF-8 character. -1 after an error. */
int32_t parseRangeChar(Parser* p, const char* invalidEscapeMsg) {
    if (*p->cur == '\\') {
        int32_t v = singleCharEscape(p->cur[1]);
        if (v < 0) {
            REG_ERROR(p, invalidEscapeMsg);
            return -1;
        }
        p->cur += 2;
        return v;
    }
    int len;
    int32_t c = utf8Decode((const unsigned char*)p->cur, &len);
    if (c < 0) {
        REG_ERROR(p, "Invalid UTF-8 sequence in character class");
        return -1;
    }
    p->cur += len;
    return c;
}

/* Range rule: one member that is a character, a character range, a
 * character reference or a single-character escape (also as a range
 * start, as in "[\n-\r]"). */
void parseCharRange(Parser* p) {
    const char* cur = p->cur;
    if (cur[0] == '&' && cur[1] == '#') {
        int32_t c = parseCharRef(p);
        if (c >= 0)
            rtxRegAtomAddRange(p, p->atom, p->neg, RTXREG_CHARVAL, c, c, nullptr);
        return;
    }
    if (cur[0] == '[' || cur[0] == ']') {
        REG_ERROR(p, "Expecting a char range");
        return;
    }
    if (cur[0] == '\0') {
        REG_ERROR(p, "xmlFAParseCharClass: ']' expected");
        return;
    }
    const bool escaped = (*p->cur == '\\');
    int32_t s = parseRangeChar(p, "Invalid escape value");
    if (s < 0)
        return;
    cur = p->cur;
    const bool literalDash = (s == '-' && !escaped);
    if (literalDash || cur[0] != '-' || cur[1] == '[') {
        /* a lone character; "-[" after it starts a subtraction */
        rtxRegAtomAddRange(p, p->atom, p->neg, RTXREG_CHARVAL, s, s, nullptr);
        return;
    }
    if (cur[1] == ']') { /* "x-]": x and "-" */
        rtxRegAtomAddRange(p, p->atom, p->neg, RTXREG_CHARVAL, s, s, nullptr);
        rtxRegAtomAddRange(p, p->atom, p->neg, RTXREG_CHARVAL, '-', '-', nullptr);
        p->cur++;
        return;
    }
    p->cur++; /* "-" */
    if (*p->cur == '[' || *p->cur == ']') {
        REG_ERROR(p, "Expecting the end of a char range");
        return;
    }
    if (*p->cur == '\0') { /* the end of the text reads as the character 0 */
        REG_ERROR(p, "End of range is before start of range");
        return;
    }
    int32_t e = parseRangeChar(p, "Invalid escape value");
    if (e < 0)
        return;
    if (e < s) {
        REG_ERROR(p, "End of range is before start of range");
        return;
    }
    rtxRegAtomAddRange(p, p->atom, p->neg, RTXREG_CHARVAL, s, e, nullptr);
}

/* Class body at subtraction level `level`: an optional leading "^", the
 * members, and an optional "-[" subtraction, which ends the body. */
void parseCharClass(Parser* p, int32_t level) {
    int32_t savedNeg = p->neg;
    int32_t negated = 0;
    if (*p->cur == '^') {
        p->cur++;
        negated = RTXREG_MEMBER_NEGATED;
    }
    p->neg = level * 2 + negated;
    while (*p->cur != ']' && *p->cur != '\0' && !p->error) {
        if (p->cur[0] == '-' && p->cur[1] == '[') {
            p->cur += 2;
            if (++p->depth > RTXREG_MAX_DEPTH) {
                REG_ERROR(p, "charClassExpr: nesting too deep");
                break;
            }
            parseCharClass(p, level + 1);
            p->depth--;
            if (p->error)
                break;
            if (*p->cur != ']') {
                REG_ERROR(p, "charClassExpr: ']' expected");
                break;
            }
            p->cur++;
            break; /* a subtraction is the last thing in a class */
        }
        if (*p->cur == '.' || (*p->cur == '\\' && singleCharEscape(p->cur[1]) < 0))
            parseCharClassEsc(p);
        else
            parseCharRange(p);
    }
    p->neg = savedNeg;
}

void parseRegExp(Parser* p, bool top);

/* Atom: 1 when an atom was parsed (p->atom may still be null after an
 * error), 0 when none starts here. */
int parseAtom(Parser* p) {
    char c = *p->cur;
    switch (c) {
    case '\0':
    case '|':
    case ')':
    case '?':
    case '*':
    case '+':
    case ']':
        return 0;
    case '(': {
        if (p->depth >= RTXREG_MAX_DEPTH) {
            REG_ERROR(p, "xmlFAParseAtom: nesting too deep");
            return 1;
        }
        p->cur++;
        genEpsilon(p, p->state, nullptr, -1, -1);
        if (p->error)
            return 1;
        RtxRegState* groupStart = p->state;
        RtxRegState* savedEnd = p->end;
        p->end = nullptr;
        p->atom = nullptr;
        p->depth++;
        parseRegExp(p, false);
        p->depth--;
        if (*p->cur == ')')
            p->cur++;
        else if (!p->error)
            REG_ERROR(p, "xmlFAParseAtom: expecting ')'");
        p->atom = rtxRegNewAtom(p, RTXREG_SUBEXPR);
        if (p->atom != nullptr) {
            p->atom->start = groupStart;
            p->atom->stop = p->state;
        }
        p->end = savedEnd;
        return 1;
    }
    case '[':
        p->cur++;
        p->atom = rtxRegNewAtom(p, RTXREG_RANGES);
        if (p->atom == nullptr)
            return 1;
        parseCharClass(p, 0);
        if (*p->cur == ']')
            p->cur++;
        else if (!p->error)
            REG_ERROR(p, "xmlFAParseCharClass: ']' expected");
        return 1;
    case '.':
    case '\\':
        parseCharClassEsc(p);
        return 1;
    default: {
        int len;
        int32_t cp = utf8Decode((const unsigned char*)p->cur, &len);
        if (cp < 0)
            return 0; /* malformed UTF-8 ends the branch */
        p->atom = rtxRegNewAtom(p, RTXREG_CHARVAL);
        if (p->atom != nullptr)
            p->atom->codepoint = cp;
        p->cur += len;
        return 1;
    }
    }
}

/* Reads decimal digits into *pvalue; FALSE when they overflow 2^31-1. */
OSBOOL parseQuantExact(Parser* p, int32_t* pvalue) {
    int64_t v = 0;
    bool overflow = false;
    while (isDigit(*p->cur)) {
        v = v * 10 + (*p->cur++ - '0');
        if (v > INT32_MAX) {
            overflow = true;
            v = INT32_MAX;
        }
    }
    *pvalue = (int32_t)v;
    return overflow ? FALSE : TRUE;
}

void parseQuantifier(Parser* p) {
    RtxRegAtom* atom = p->atom;
    char c = *p->cur;
    if (c == '?' || c == '*' || c == '+') {
        p->cur++;
        if (atom != nullptr)
            atom->quant = (c == '?')   ? RTXREG_QUANT_OPT
                          : (c == '*') ? RTXREG_QUANT_MULT
                                       : RTXREG_QUANT_PLUS;
        return;
    }
    if (c != '{')
        return;
    p->cur++;
    int32_t min = 0, max = 0;
    if (!parseQuantExact(p, &min)) {
        REG_ERROR(p, "Improper quantifier: bound too large");
        return;
    }
    if (*p->cur == ',') {
        p->cur++;
        if (*p->cur == '}') {
            max = INT32_MAX;
        } else if (isDigit(*p->cur)) {
            if (!parseQuantExact(p, &max)) {
                REG_ERROR(p, "Improper quantifier: bound too large");
                return;
            }
        } else {
            REG_ERROR(p, "Improper quantifier");
        }
    }
    if (*p->cur != '}') {
        REG_ERROR(p, "Unterminated quantifier");
    } else {
        p->cur++;
    }
    if (max == 0)
        max = min;
    if (atom != nullptr) {
        atom->quant = RTXREG_QUANT_RANGE;
        atom->min = min;
        atom->max = max;
    }
}

int parsePiece(Parser* p) {
    p->atom = nullptr;
    if (parseAtom(p) == 0)
        return 0;
    if (p->atom == nullptr)
        REG_ERROR(p, "internal: no atom generated");
    parseQuantifier(p);
    return 1;
}

void parseBranch(Parser* p, RtxRegState* to) {
    RtxRegState* prev = p->state;
    while (!p->error) {
        if (parsePiece(p) == 0)
            break;
        RtxRegAtom* atom = p->atom;
        RtxRegState* target = (*p->cur == '|' || *p->cur == ')') ? to : nullptr;
        if (!genTransitions(p, prev, target, atom)) {
            /* an atom that was not pushed belongs to nobody else */
            if (atom != nullptr && (p->nbAtoms == 0 || p->atoms[p->nbAtoms - 1] != atom))
                rtxRegFreeAtom(p->pctxt, atom);
            p->atom = nullptr;
            break;
        }
        prev = p->state;
        p->atom = nullptr;
    }
}

void parseRegExp(Parser* p, bool top) {
    RtxRegState* start = p->state;
    p->end = nullptr;
    parseBranch(p, nullptr);
    if (p->error)
        return;
    if (*p->cur == '|') {
        /* The alternatives meet in a state of their own: the first one may
         * end in a state with a loop (a*|b) or in the start itself (|a). */
        if (top)
            p->state->type = RTXREG_STATE_FINAL;
        genEpsilon(p, p->state, nullptr, -1, -1);
        if (p->error)
            return;
    }
    if (top)
        p->state->type = RTXREG_STATE_FINAL;
    if (*p->cur != '|') {
        p->end = p->state;
        return;
    }
    RtxRegState* join = p->state;
    while (*p->cur == '|' && !p->error) {
        p->cur++;
        p->state = start;
        p->end = nullptr;
        parseBranch(p, join);
        /* An empty alternative passes straight to the join state. */
        if (!p->error && p->state == start)
            genEpsilon(p, start, join, -1, -1);
    }
    if (!top) {
        p->state = join;
        p->end = join;
    }
}

/* ---- Removal of plain epsilon transitions ---- */

struct ReduceFrame {
    int32_t state;
    int32_t counter;
    int32_t next; /* next transition of `state` to walk */
};

/* Adds to state i what the epsilon paths from state j (counter c) reach:
 * finality, counted exits and every transition with an atom. Depth-first
 * with an explicit stack; each (state, counter) is walked once per root,
 * which adds exactly what walking every path would add. */
void reduceEpsilon(Parser* p, int32_t i, int32_t j0, int32_t c0, ReduceFrame* stack,
                   int32_t* visited, int32_t stamp) {
    const int32_t nc1 = p->nbCounters + 1;
    RtxRegState* si = p->states[i];
    int32_t top = 0;
    auto enter = [&](int32_t j, int32_t c) {
        if (j < 0 || j >= p->nbStates || p->states[j] == nullptr || j == i)
            return;
        int32_t* slot = &visited[j * nc1 + (c + 1)];
        if (*slot == stamp)
            return;
        *slot = stamp;
        if (p->states[j]->type == RTXREG_STATE_FINAL)
            si->type = RTXREG_STATE_FINAL;
        stack[top++] = ReduceFrame{j, c, 0};
    };
    enter(j0, c0);
    while (top > 0 && !p->error) {
        ReduceFrame& f = stack[top - 1];
        RtxRegState* sj = p->states[f.state];
        if (f.next >= sj->nbTrans) {
            top--;
            continue;
        }
        RtxRegTrans u = sj->trans[f.next++];
        int32_t c = f.counter;
        if (u.to < 0)
            continue;
        /* A path that has looped back once (c >= 0) and would loop back
         * again has passed a whole group without consuming anything. Such
         * an empty repetition is never needed (a group that can be empty
         * has its minimum lowered to 0), and one transition could not
         * carry both increments; so it is not followed. */
        if (u.atom == nullptr) {
            if (u.to == i)
                continue;
            if (u.count < 0) {
                if (u.counter >= 0 && c >= 0)
                    continue;
                enter(u.to, u.counter >= 0 ? u.counter : c);
            } else {
                /* A counted exit; the path's pending increment goes with it
                 * (an exit of the group the path looped back into would
                 * again close an empty repetition). */
                if (u.counter >= 0 && c >= 0)
                    continue;
                int32_t cc = (u.counter >= 0) ? u.counter : c;
                if (cc >= 0 && cc == u.count)
                    continue;
                rtxRegStateAddTrans(p, si, nullptr, p->states[u.to], cc, u.count);
            }
        } else {
            if (u.counter >= 0 && c >= 0)
                continue;
            rtxRegStateAddTrans(p, si, u.atom, p->states[u.to], u.counter >= 0 ? u.counter : c, -1);
        }
    }
}

void eliminateEpsilons(Parser* p) {
    RtxContext* pctxt = p->pctxt;
    int32_t n = p->nbStates;
    if (n == 0)
        return;
    const int32_t nc1 = p->nbCounters + 1;
    ReduceFrame* stack =
        (ReduceFrame*)rtxMemHeapAlloc(pctxt, (uint32_t)(n * sizeof(ReduceFrame) * nc1));
    int32_t* visited =
        (int32_t*)rtxMemHeapAllocZ(pctxt, (uint32_t)((size_t)n * nc1 * sizeof(int32_t)));
    if (stack == nullptr || visited == nullptr) {
        rtxMemHeapFreePtr(pctxt, stack);
        rtxMemHeapFreePtr(pctxt, visited);
        REG_ERROR(p, "failed to allocate regexp state");
        return;
    }
    int32_t stamp = 0;
    for (int32_t i = 0; i < n && !p->error; i++) {
        RtxRegState* st = p->states[i];
        if (st == nullptr)
            continue;
        for (int32_t k = 0; k < st->nbTrans && !p->error; k++) {
            RtxRegTrans t = st->trans[k];
            if (t.atom != nullptr || t.to < 0)
                continue;
            if (t.to == i) {
                st->trans[k].to = -1;
            } else if (t.count < 0) {
                st->mark = 1;
                reduceEpsilon(p, i, t.to, t.counter, stack, visited, ++stamp);
                st->mark = 0;
            }
        }
    }
    rtxMemHeapFreePtr(pctxt, stack);
    rtxMemHeapFreePtr(pctxt, visited);

    /* Drop the plain epsilons themselves. */
    for (int32_t i = 0; i < n; i++) {
        RtxRegState* st = p->states[i];
        if (st == nullptr)
            continue;
        for (int32_t k = 0; k < st->nbTrans; k++) {
            RtxRegTrans& t = st->trans[k];
            if (t.atom == nullptr && t.count < 0 && t.to >= 0)
                t.to = -1;
        }
    }

    /* Reachability from state 0 over transitions with an atom or a count. */
    for (int32_t i = 0; i < n; i++)
        if (p->states[i] != nullptr)
            p->states[i]->markd = 0;
    RtxRegState* cur = p->states[0];
    if (cur != nullptr)
        cur->markd = 1;
    while (cur != nullptr) {
        cur->markd = 2;
        RtxRegState* next = nullptr;
        for (int32_t k = 0; k < cur->nbTrans; k++) {
            const RtxRegTrans& t = cur->trans[k];
            if (t.to < 0 || (t.atom == nullptr && t.count < 0))
                continue;
            RtxRegState* target = p->states[t.to];
            if (target != nullptr && target->markd == 0) {
                target->markd = 1;
                next = target;
            }
        }
        if (next == nullptr) {
            for (int32_t i = 1; i < n; i++) {
                if (p->states[i] != nullptr && p->states[i]->markd == 1) {
                    next = p->states[i];
                    break;
                }
            }
        }
        cur = next;
    }
    /* Group atoms keep no pointer to a state that goes. */
    for (int32_t i = 0; i < p->nbAtoms; i++) {
        RtxRegAtom* a = p->atoms[i];
        if (a == nullptr || a->type != RTXREG_SUBEXPR)
            continue;
        if (a->start != nullptr && a->start->markd == 0)
            a->start = nullptr;
        if (a->stop != nullptr && a->stop->markd == 0)
            a->stop = nullptr;
    }
    for (int32_t i = 0; i < n; i++) {
        if (p->states[i] != nullptr && p->states[i]->markd == 0) {
            rtxRegFreeState(pctxt, p->states[i]);
            p->states[i] = nullptr;
        }
    }
}

RtxRegexp* rtxRegEpxFromParse(Parser* p) {
    RtxRegexp* re = (RtxRegexp*)rtxMemHeapAllocZ(p->pctxt, sizeof(RtxRegexp));
    if (re == nullptr)
        return nullptr;
    re->string = p->string;
    re->nbStates = p->nbStates;
    re->states = p->states;
    re->nbAtoms = p->nbAtoms;
    re->atoms = p->atoms;
    re->nbCounters = p->nbCounters;
    re->counters = p->counters;
    re->determinist = p->determinist;
    p->string = nullptr;
    p->states = nullptr;
    p->nbStates = 0;
    p->atoms = nullptr;
    p->nbAtoms = 0;
    p->counters = nullptr;
    p->nbCounters = 0;
    /* The compact form serves string-atom automata only, which the pattern
     * syntax never produces; it stays empty. */
    return re;
}

} // namespace

RtxRegexp* rtxRegexpCompile(RtxContext* pctxt, const char* pattern) {
    if (pctxt == nullptr || pattern == nullptr)
        return nullptr;
    Parser* p = rtxRegNewParserCtxt(pctxt, pattern);
    if (p == nullptr)
        return nullptr;
    RtxRegState* st = newPushedState(p);
    if (st != nullptr) {
        p->start = p->state = st;
        p->end = nullptr;
        parseRegExp(p, true);
        if (*p->cur != '\0' && !p->error)
            REG_ERROR(p, "xmlFAParseRegExp: extra characters");
        if (p->atom != nullptr) { /* an atom left by an error */
            bool pushed = false;
            for (int32_t i = 0; i < p->nbAtoms; i++)
                pushed = pushed || p->atoms[i] == p->atom;
            if (!pushed)
                rtxRegFreeAtom(pctxt, p->atom);
            p->atom = nullptr;
        }
        p->end = p->state;
        p->start->type = RTXREG_STATE_START;
        if (p->end != nullptr)
            p->end->type = RTXREG_STATE_FINAL;
        if (!p->error)
            eliminateEpsilons(p);
    }
    RtxRegexp* re = nullptr;
    if (!p->error)
        re = rtxRegEpxFromParse(p);
    rtxRegFreeParserCtxt(p);
    return re;
}

void rtxRegFreeRegexp(RtxContext* pctxt, RtxRegexp* re) {
    if (re == nullptr)
        return;
    freeOwnedParts(pctxt, re);
    rtxMemHeapFreePtr(pctxt, re->compact);
    rtxMemHeapFreePtr(pctxt, re->transdata);
    if (re->stringMap != nullptr) {
        for (int32_t i = 0; i < re->nbstrings; i++)
            rtxMemHeapFreePtr(pctxt, re->stringMap[i]);
        rtxMemHeapFreePtr(pctxt, re->stringMap);
    }
    rtxMemHeapFreePtr(pctxt, re);
}

/* ===================================================================== */
/* Character tests                                                        */
/* ===================================================================== */

namespace {

typedef OSBOOL (*UcsTest)(uint32_t c);

/* Category tests by atom type, from RTXREG_LETTER (17) to 51 (Co). */
const UcsTest kCategoryTests[] = {
    rtxUCSIsCatL,  rtxUCSIsCatLu, rtxUCSIsCatLl, rtxUCSIsCatLt, rtxUCSIsCatLm, rtxUCSIsCatLo,
    rtxUCSIsCatM,  rtxUCSIsCatMn, rtxUCSIsCatMc, rtxUCSIsCatMe, rtxUCSIsCatN,  rtxUCSIsCatNd,
    rtxUCSIsCatNl, rtxUCSIsCatNo, rtxUCSIsCatP,  rtxUCSIsCatPc, rtxUCSIsCatPd, rtxUCSIsCatPs,
    rtxUCSIsCatPe, rtxUCSIsCatPi, rtxUCSIsCatPf, rtxUCSIsCatPo, rtxUCSIsCatZ,  rtxUCSIsCatZs,
    rtxUCSIsCatZl, rtxUCSIsCatZp, rtxUCSIsCatS,  rtxUCSIsCatSm, rtxUCSIsCatSc, rtxUCSIsCatSk,
    rtxUCSIsCatSo, rtxUCSIsCatC,  rtxUCSIsCatCc, rtxUCSIsCatCf, rtxUCSIsCatCo,
};
static_assert(sizeof(kCategoryTests) / sizeof(kCategoryTests[0]) == 51 - RTXREG_LETTER + 1,
              "one test per category type");

/* Evaluates a class: per subtraction level, the union of the members,
 * negated when that level's class starts with "^", minus the next level.
 * Members are in pattern order, so levels only grow along the array. */
int checkClass(const RtxRegAtom* atom, int32_t c) {
    bool deeper = false; /* the class of the level below the current one */
    int32_t level = -1;
    bool unionHit = false, negated = false;
    for (int32_t i = atom->nbRanges - 1; i >= 0; i--) {
        const RtxRegRange* m = atom->ranges[i];
        int32_t mLevel = RTXREG_MEMBER_LEVEL(m->neg);
        if (mLevel != level) {
            if (level >= 0) {
                bool here = (negated ? !unionHit : unionHit) && !deeper;
                /* levels without members in between are empty classes */
                deeper = (mLevel == level - 1) ? here : false;
            }
            level = mLevel;
            unionHit = false;
            negated = (m->neg & RTXREG_MEMBER_NEGATED) != 0;
        }
        if (unionHit)
            continue;
        int r;
        if (m->type == RTXREG_CHARVAL && !(m->neg & RTXREG_MEMBER_INVERTED))
            r = (c >= m->start && c <= m->end); /* the common member, inline */
        else
            r = rtxRegCheckCharacterRange(m->type, c, (m->neg & RTXREG_MEMBER_INVERTED) ? 1 : 0,
                                          m->start, m->end, m->blockName);
        if (r != 0)
            unionHit = true; /* an unknown block counts as a hit */
    }
    if (level != 0)
        return 0;
    return ((negated ? !unionHit : unionHit) && !deeper) ? 1 : 0;
}

} // namespace

int rtxRegCheckCharacterRange(int32_t type, int32_t c, int32_t neg, int32_t start, int32_t end,
                              const char* blockName) {
    const uint32_t uc = (uint32_t)c;
    bool ret;
    switch (type) {
    case RTXREG_EPSILON:
    case RTXREG_RANGES:
    case RTXREG_SUBEXPR:
    case RTXREG_STRING:
        return -1;
    case RTXREG_CHARVAL:
        ret = (c >= start && c <= end);
        break;
    case RTXREG_ANYCHAR:
        ret = (c != 0x0A && c != 0x0D);
        break;
    case RTXREG_NOTSPACE:
        neg = !neg;
        /* fall through */
    case RTXREG_ANYSPACE:
        ret = (c == 0x0A || c == 0x0D || c == 0x09 || c == 0x20);
        break;
    case RTXREG_NOTINITNAME:
        neg = !neg;
        /* fall through */
    case RTXREG_INITNAME:
        ret = rtxUCSIsLetter(uc) || c == '_' || c == ':';
        break;
    case RTXREG_NOTNAMECHAR:
        neg = !neg;
        /* fall through */
    case RTXREG_NAMECHAR:
        ret = rtxUCSIsLetter(uc) || rtxUCSIsDigit(uc) || c == '.' || c == '-' || c == '_' ||
              c == ':' || rtxUCSIsCombining(uc) || rtxUCSIsExtender(uc);
        break;
    case RTXREG_NOTDECIMAL:
        neg = !neg;
        /* fall through */
    case RTXREG_DECIMAL:
        ret = (uc < 0x80) ? (c >= '0' && c <= '9') : rtxUCSIsCatNd(uc);
        break;
    case RTXREG_REALCHAR:
        neg = !neg;
        /* fall through */
    case RTXREG_NOTREALCHAR:
        ret = rtxUCSIsCatP(uc) || rtxUCSIsCatZ(uc) || rtxUCSIsCatC(uc);
        break;
    case RTXREG_OTHER_NA:
        ret = false;
        break;
    case RTXREG_BLOCK: {
        int r = rtxUCSIsBlock(uc, blockName);
        if (r < 0)
            return neg ? 0 : -1;
        ret = (r != 0);
        break;
    }
    default:
        if (type >= RTXREG_LETTER && type <= 51)
            ret = kCategoryTests[type - RTXREG_LETTER](uc) != 0;
        else
            ret = false;
        break;
    }
    return (neg ? !ret : ret) ? 1 : 0;
}

int rtxRegCheckCharacter(const RtxRegAtom* atom, int32_t c) {
    if (atom == nullptr || ((c < 0x20 || c >= 0xD800) && !rtxUCSIsChar((uint32_t)c)))
        return -1;
    switch (atom->type) {
    case RTXREG_EPSILON:
    case RTXREG_SUBEXPR:
        return -1;
    case RTXREG_STRING:
        printf("TODO: XML_REGEXP_STRING\n");
        return -1;
    case RTXREG_CHARVAL:
        return (c == atom->codepoint) ? 1 : 0;
    case RTXREG_RANGES:
        return checkClass(atom, c);
    default:
        if (atom->type >= RTXREG_ANYCHAR && atom->type <= RTXREG_BLOCK)
            return rtxRegCheckCharacterRange(atom->type, c, atom->neg, 0, 0, atom->valuep);
        return 0;
    }
}

/* ===================================================================== */
/* Matcher                                                                */
/* ===================================================================== */
/*
 * The run keeps the set of live configurations after each character. A
 * configuration is (pc, k, v[0..nbCounters-1]):
 *   pc >= 0   the automaton is in state pc (k is 0);
 *   pc < 0    it is inside the counted atom of transition (s, t), encoded
 *             as -(1 + (s << 16 | t)), having consumed k >= 1 characters;
 *   v         the values of the group counters.
 * A step feeds one character to every configuration; the closure then adds
 * what the zero-width moves reach: counted exits (counter in bounds; the
 * counter restarts at 0), zero-width passes over counted atoms whose minimum
 * is 0, and the end of a counted atom once k reaches its minimum.
 *
 * Sets are duplicate-free, so their size depends on the pattern only and
 * each character costs a bounded amount of work: matching is linear in the
 * text, and no limit ever changes an answer. Two rules keep the sets small:
 * a counter at or above its minimum can only do better when it is smaller
 * (every later test is "v <= max"), so of two configurations that differ
 * only there the smaller one is kept; and a counter above its maximum can
 * never pass its exit again, so such configurations are dropped.
 */

namespace {

const int32_t kDeadPc = INT32_MIN;
const int32_t kUnbounded = INT32_MAX - 1; /* counter max of "{n,}" */
const int32_t kLinearScanMax = 8;         /* larger sets use the hash index */
const int32_t kInlineInts = 256;          /* config storage on the stack */

/* Configurations are a handful of ints: a plain loop beats memcpy. */
inline void copyConfig(int32_t* dst, const int32_t* src, int32_t W) {
    for (int32_t j = 0; j < W; j++)
        dst[j] = src[j];
}

inline int32_t encodeProgress(int32_t s, int32_t t) {
    return -(1 + ((s << 16) | t));
}
inline void decodeProgress(int32_t pc, int32_t* s, int32_t* t) {
    int32_t v = -pc - 1;
    *s = v >> 16;
    *t = v & 0xFFFF;
}

struct ConfigSet {
    int32_t* data; /* count configurations of W ints each */
    int32_t count;
    int32_t cap;     /* in configurations */
    bool inlineData; /* data is the caller's stack buffer */
    int32_t* hash;   /* open addressing: entry index or -1 */
    int32_t hashCap; /* 0 = no index yet; else a power of two */
};

struct ExecRun {
    RtxContext* pctxt;
    const RtxRegexp* re;
    int32_t nc; /* counters */
    int32_t W;  /* ints per configuration */
    bool oom;
};

/* The bounds that decide domination of component j of a configuration
 * (0 = k, 1.. = counters), and whether values above the minimum differ. */
inline void componentBounds(const ExecRun* run, const int32_t* cfg, int32_t j, int32_t* lo,
                            int32_t* hi) {
    if (j == 0) {
        if (cfg[0] >= 0) {
            *lo = *hi = 0;
            return;
        }
        int32_t s, t;
        decodeProgress(cfg[0], &s, &t);
        const RtxRegAtom* a = run->re->states[s]->trans[t].atom;
        *lo = a->min;
        *hi = a->max;
        return;
    }
    const RtxRegCounter& ctr = run->re->counters[j - 1];
    *lo = ctr.min;
    *hi = ctr.max;
}

/* Normalises cfg in place (clamps what can no longer matter). Returns
 * FALSE when the configuration can never reach acceptance. */
bool normalise(const ExecRun* run, int32_t* cfg) {
    for (int32_t j = 0; j <= run->nc; j++) {
        int32_t lo, hi;
        componentBounds(run, cfg, j, &lo, &hi);
        int32_t& v = cfg[1 + j];
        if (j > 0 && v > hi)
            return false;
        if (hi >= kUnbounded && v > lo && lo >= 0)
            v = lo;
    }
    return true;
}

/* Key equality: pc equal, and every component equal or both at/above min. */
bool sameKey(const ExecRun* run, const int32_t* a, const int32_t* b) {
    if (a[0] != b[0])
        return false;
    for (int32_t j = 0; j <= run->nc; j++) {
        int32_t va = a[1 + j], vb = b[1 + j];
        if (va == vb)
            continue;
        int32_t lo, hi;
        componentBounds(run, a, j, &lo, &hi);
        if (va < lo || vb < lo)
            return false;
    }
    return true;
}

uint32_t keyHash(const ExecRun* run, const int32_t* cfg) {
    uint32_t h = (uint32_t)cfg[0] * 0x9E3779B1u;
    for (int32_t j = 0; j <= run->nc; j++) {
        int32_t lo, hi;
        componentBounds(run, cfg, j, &lo, &hi);
        int32_t v = cfg[1 + j];
        if (v >= lo)
            v = lo;
        h = (h ^ (uint32_t)v) * 0x85EBCA77u;
    }
    return h ^ (h >> 15);
}

/* <= on every component (a dominates b when all are <=; only components
 * at or above their minimum differ between entries of equal key). */
bool allLessEq(const ExecRun* run, const int32_t* a, const int32_t* b) {
    for (int32_t j = 0; j <= run->nc; j++)
        if (a[1 + j] > b[1 + j])
            return false;
    return true;
}

bool rebuildHash(ExecRun* run, ConfigSet* set, int32_t newCap) {
    int32_t* h = (int32_t*)rtxMemHeapAlloc(run->pctxt, (uint32_t)(newCap * sizeof(int32_t)));
    if (h == nullptr)
        return false;
    memset(h, 0xFF, newCap * sizeof(int32_t));
    rtxMemHeapFreePtr(run->pctxt, set->hash);
    set->hash = h;
    set->hashCap = newCap;
    for (int32_t i = 0; i < set->count; i++) {
        const int32_t* e = set->data + (size_t)i * run->W;
        if (e[0] == kDeadPc)
            continue;
        uint32_t slot = keyHash(run, e) & (uint32_t)(newCap - 1);
        while (h[slot] >= 0)
            slot = (slot + 1) & (uint32_t)(newCap - 1);
        h[slot] = i;
    }
    return true;
}

void clearSet(const ExecRun* run, ConfigSet* set) {
    (void)run;
    set->count = 0;
    if (set->hashCap > 0)
        memset(set->hash, 0xFF, set->hashCap * sizeof(int32_t));
}

/* Adds cfg (W ints, modified in place) unless an equal or better one is
 * present; entries that cfg makes useless are marked dead. */
bool insertConfig(ExecRun* run, ConfigSet* set, int32_t* cfg) {
    const int32_t W = run->W;
    if (!normalise(run, cfg))
        return true;
    uint32_t slot = 0;
    if (set->hashCap == 0 && set->count >= kLinearScanMax) {
        if (!rebuildHash(run, set, 64))
            return false;
    }
    if (set->hashCap == 0) {
        for (int32_t i = 0; i < set->count; i++) {
            int32_t* e = set->data + (size_t)i * W;
            if (e[0] == kDeadPc || !sameKey(run, e, cfg))
                continue;
            if (allLessEq(run, e, cfg))
                return true;
            if (allLessEq(run, cfg, e))
                e[0] = kDeadPc;
        }
    } else {
        const uint32_t mask = (uint32_t)(set->hashCap - 1);
        slot = keyHash(run, cfg) & mask;
        for (; set->hash[slot] >= 0; slot = (slot + 1) & mask) {
            int32_t* e = set->data + (size_t)set->hash[slot] * W;
            if (e[0] == kDeadPc || !sameKey(run, e, cfg))
                continue;
            if (allLessEq(run, e, cfg))
                return true;
            if (allLessEq(run, cfg, e))
                e[0] = kDeadPc;
        }
    }
    if (set->count >= set->cap) {
        int32_t newCap = set->cap * 2;
        int32_t* d =
            (int32_t*)rtxMemHeapAlloc(run->pctxt, (uint32_t)((size_t)newCap * W * sizeof(int32_t)));
        if (d == nullptr)
            return false;
        memcpy(d, set->data, (size_t)set->count * W * sizeof(int32_t));
        if (!set->inlineData)
            rtxMemHeapFreePtr(run->pctxt, set->data);
        set->data = d;
        set->cap = newCap;
        set->inlineData = false;
    }
    int32_t idx = set->count++;
    copyConfig(set->data + (size_t)idx * W, cfg, W);
    if (set->hashCap > 0) {
        set->hash[slot] = idx;
        if (set->count * 2 > set->hashCap) {
            if (!rebuildHash(run, set, set->hashCap * 2))
                return false;
        }
    }
    return true;
}

/* Adds cfg moved along t: the counter resetCount (when >= 0) starts over,
 * the transition's own counter (when >= 0) counts one more, and the new
 * configuration stands at the start of t's target. */
static inline bool addMoved(ExecRun* run, ConfigSet* set, const int32_t* cfg, int32_t* tmp,
                            int32_t W, const RtxRegTrans& t, int32_t resetCount) {
    copyConfig(tmp, cfg, W);
    if (resetCount >= 0)
        tmp[2 + resetCount] = 0;
    if (t.counter >= 0)
        tmp[2 + t.counter]++;
    tmp[0] = t.to;
    tmp[1] = 0;
    return insertConfig(run, set, tmp);
}

/* Moves of the closure from entry cfg (a copy). */
bool closeOver(ExecRun* run, ConfigSet* set, const int32_t* cfg, int32_t* tmp) {
    const RtxRegexp* re = run->re;
    const int32_t W = run->W;
    int32_t pc = cfg[0];
    if (pc >= 0) {
        const RtxRegState* st = re->states[pc];
        for (int32_t k = 0; k < st->nbTrans; k++) {
            const RtxRegTrans& t = st->trans[k];
            if (t.to < 0 || re->states[t.to] == nullptr)
                continue;
            if (t.atom == nullptr) {
                if (t.count >= 0) {
                    int32_t v = cfg[2 + t.count];
                    const RtxRegCounter& ctr = re->counters[t.count];
                    if (v < ctr.min || v > ctr.max)
                        continue;
                }
                if (!addMoved(run, set, cfg, tmp, W, t, t.count))
                    return false;
            } else if (t.atom->quant == RTXREG_QUANT_RANGE && t.atom->min == 0) {
                if (!addMoved(run, set, cfg, tmp, W, t, -1))
                    return false;
            }
        }
        return true;
    }
    int32_t s, ti;
    decodeProgress(pc, &s, &ti);
    const RtxRegTrans& t = re->states[s]->trans[ti];
    if (cfg[1] >= t.atom->min) {
        if (!addMoved(run, set, cfg, tmp, W, t, -1))
            return false;
    }
    return true;
}

bool closure(ExecRun* run, ConfigSet* set, int32_t* cfgCopy, int32_t* tmp) {
    for (int32_t i = 0; i < set->count; i++) {
        const int32_t* e = set->data + (size_t)i * run->W;
        if (e[0] == kDeadPc)
            continue;
        copyConfig(cfgCopy, e, run->W);
        if (!closeOver(run, set, cfgCopy, tmp))
            return false;
    }
    return true;
}

/* Per-character memo of atom tests. */
struct AtomMemo {
    int32_t* stamp;
    int8_t* value;
};

inline int testAtom(AtomMemo* memo, const RtxRegAtom* atom, int32_t c, int32_t pos) {
    if (memo->stamp[atom->no] == pos)
        return memo->value[atom->no];
    int r = rtxRegCheckCharacter(atom, c);
    memo->stamp[atom->no] = pos;
    memo->value[atom->no] = (int8_t)r;
    return r;
}

/* Feeds character c (at byte position pos) to every configuration of cur;
 * the results go to next. Returns 0, -4 (untestable character) or -1. */
int stepChar(ExecRun* run, const ConfigSet* cur, ConfigSet* next, int32_t c, int32_t pos,
             AtomMemo* memo, int32_t* tmp) {
    const RtxRegexp* re = run->re;
    const int32_t W = run->W;
    for (int32_t i = 0; i < cur->count; i++) {
        const int32_t* cfg = cur->data + (size_t)i * W;
        int32_t pc = cfg[0];
        if (pc == kDeadPc)
            continue;
        if (pc >= 0) {
            const RtxRegState* st = re->states[pc];
            for (int32_t k = 0; k < st->nbTrans; k++) {
                const RtxRegTrans& t = st->trans[k];
                const RtxRegAtom* a = t.atom;
                if (t.to < 0 || a == nullptr || re->states[t.to] == nullptr)
                    continue;
                const bool counted = (a->quant == RTXREG_QUANT_RANGE);
                if (counted && a->max < 1)
                    continue;
                int r = testAtom(memo, a, c, pos);
                if (r < 0)
                    return -4;
                if (r == 0)
                    continue;
                copyConfig(tmp, cfg, W);
                if (counted) {
                    tmp[0] = encodeProgress(pc, k);
                    tmp[1] = 1;
                } else {
                    tmp[0] = t.to;
                    tmp[1] = 0;
                    if (t.counter >= 0)
                        tmp[2 + t.counter]++;
                }
                if (!insertConfig(run, next, tmp))
                    return -1;
            }
        } else {
            int32_t s, ti;
            decodeProgress(pc, &s, &ti);
            const RtxRegAtom* a = re->states[s]->trans[ti].atom;
            if (cfg[1] >= a->max)
                continue;
            int r = testAtom(memo, a, c, pos);
            if (r < 0)
                return -4;
            if (r == 0)
                continue;
            copyConfig(tmp, cfg, W);
            tmp[1]++;
            if (!insertConfig(run, next, tmp))
                return -1;
        }
    }
    return 0;
}

const int32_t kStepNone = -1;    /* no transition takes the character */
const int32_t kStepError = -2;   /* the character cannot be tested */
const int32_t kStepComplex = -3; /* counters, counted atoms or a choice */

/* One character from state s when the move is simple: exactly one target
 * among plain transitions, and that target has no zero-width moves. */
int32_t singleStep(const RtxRegexp* re, int32_t s, int32_t c, int32_t pos, AtomMemo* memo) {
    const RtxRegState* st = re->states[s];
    int32_t target = kStepNone;
    for (int32_t k = 0; k < st->nbTrans; k++) {
        const RtxRegTrans& t = st->trans[k];
        if (t.to < 0)
            continue;
        const RtxRegAtom* a = t.atom;
        if (a == nullptr || a->quant == RTXREG_QUANT_RANGE || t.counter >= 0 || t.count >= 0)
            return kStepComplex;
        int r = testAtom(memo, a, c, pos);
        if (r < 0)
            return kStepError;
        if (r == 0)
            continue;
        if (target >= 0 && target != t.to)
            return kStepComplex;
        target = t.to;
    }
    if (target < 0)
        return target;
    const RtxRegState* ts = re->states[target];
    for (int32_t k = 0; k < ts->nbTrans; k++) {
        const RtxRegTrans& t = ts->trans[k];
        if (t.to >= 0 &&
            (t.atom == nullptr || (t.atom->quant == RTXREG_QUANT_RANGE && t.atom->min == 0)))
            return kStepComplex;
    }
    return target;
}

bool hasZeroWidthMoves(const RtxRegState* st) {
    for (int32_t k = 0; k < st->nbTrans; k++) {
        const RtxRegTrans& t = st->trans[k];
        if (t.to >= 0 &&
            (t.atom == nullptr || (t.atom->quant == RTXREG_QUANT_RANGE && t.atom->min == 0)))
            return true;
    }
    return false;
}

const int32_t kFastGiveUp = -100;

/* A run for the common case of a pattern that is deterministic on this
 * text: at every character exactly one transition applies, counted atoms
 * have one fixed count, and no counters or zero-width moves are met. The
 * first situation outside that returns kFastGiveUp and the set simulation
 * runs instead; a run never costs more than twice a linear pass. */
int fastRun(const RtxRegexp* re, const char* text) {
    int32_t s = 0;
    int32_t pos = 0;
    for (;;) {
        const RtxRegState* st = re->states[s];
        if (hasZeroWidthMoves(st))
            return kFastGiveUp;
        if (text[pos] == '\0')
            return (st->type == RTXREG_STATE_FINAL) ? 1 : 0;
        int len;
        int32_t c = utf8Decode((const unsigned char*)text + pos, &len);
        const RtxRegTrans* taken = nullptr;
        for (int32_t k = 0; k < st->nbTrans; k++) {
            const RtxRegTrans& t = st->trans[k];
            if (t.to < 0)
                continue;
            if (t.counter >= 0 || t.count >= 0)
                return kFastGiveUp;
            int r = rtxRegCheckCharacter(t.atom, c);
            if (r < 0)
                return -4;
            if (r == 0)
                continue;
            if (taken != nullptr)
                return kFastGiveUp;
            taken = &t;
        }
        if (taken == nullptr)
            return 0;
        pos += len;
        const RtxRegAtom* a = taken->atom;
        if (a->quant == RTXREG_QUANT_RANGE) {
            if (a->min != a->max)
                return kFastGiveUp;
            for (int32_t k = 1; k < a->min; k++) {
                if (text[pos] == '\0')
                    return 0;
                c = utf8Decode((const unsigned char*)text + pos, &len);
                int r = rtxRegCheckCharacter(a, c);
                if (r < 0)
                    return -4;
                if (r == 0)
                    return 0;
                pos += len;
            }
        }
        s = taken->to;
    }
}

bool acceptsHere(const ExecRun* run, const ConfigSet* set) {
    for (int32_t i = 0; i < set->count; i++) {
        int32_t pc = set->data[(size_t)i * run->W];
        if (pc >= 0 && run->re->states[pc]->type == RTXREG_STATE_FINAL)
            return true;
    }
    return false;
}

void freeSet(RtxContext* pctxt, ConfigSet* set) {
    if (!set->inlineData && set->data != nullptr)
        rtxMemHeapFreePtr(pctxt, set->data);
    rtxMemHeapFreePtr(pctxt, set->hash);
}

/* ---- set simulation ---------------------------------------------------- */

/* The working memory of one simulation: small runs live on the stack (the
 * inline arrays), larger ones take the heap. Not to be copied: the sets and
 * the memo may point into the record itself. */
struct SimWork {
    int32_t inlineA[kInlineInts], inlineB[kInlineInts], inlineTmp[2 * 8];
    int32_t inlineStamp[64];
    int8_t inlineVal[64];
    int32_t* tmp; /* two configurations: scratch, then a copy for the closure */
    AtomMemo memo;
    ConfigSet sets[2];
};

/* Set-up: points everything at the stack or allocates it. FALSE when memory
 * is lacking; releaseSim frees what was had either way. */
bool setUpSim(ExecRun* run, SimWork* w) {
    RtxContext* pctxt = run->pctxt;
    const RtxRegexp* re = run->re;
    const int32_t W = run->W;
    w->tmp = w->inlineTmp;
    w->memo = AtomMemo{w->inlineStamp, w->inlineVal};
    if (W * 2 > (int32_t)(sizeof(w->inlineTmp) / sizeof(int32_t)))
        w->tmp = (int32_t*)rtxMemHeapAlloc(pctxt, (uint32_t)(2 * W * sizeof(int32_t)));
    if (re->nbAtoms > 64) {
        w->memo.stamp = (int32_t*)rtxMemHeapAlloc(pctxt, (uint32_t)(re->nbAtoms * sizeof(int32_t)));
        w->memo.value = (int8_t*)rtxMemHeapAlloc(pctxt, (uint32_t)re->nbAtoms);
    }
    int32_t* bufs[2] = {w->inlineA, w->inlineB};
    for (int i = 0; i < 2; i++) {
        ConfigSet& set = w->sets[i];
        set = ConfigSet{};
        set.cap = kInlineInts / W;
        set.inlineData = true;
        set.data = bufs[i];
        if (set.cap < 1) {
            set.cap = 4;
            set.inlineData = false;
            set.data = (int32_t*)rtxMemHeapAlloc(pctxt, (uint32_t)(4 * W * sizeof(int32_t)));
        }
    }
    if (w->tmp == nullptr || w->memo.stamp == nullptr || w->memo.value == nullptr ||
        w->sets[0].data == nullptr || w->sets[1].data == nullptr)
        return false;
    for (int32_t i = 0; i < re->nbAtoms; i++)
        w->memo.stamp[i] = -1;
    return true;
}

void releaseSim(RtxContext* pctxt, SimWork* w) {
    freeSet(pctxt, &w->sets[0]);
    freeSet(pctxt, &w->sets[1]);
    if (w->tmp != nullptr && w->tmp != w->inlineTmp)
        rtxMemHeapFreePtr(pctxt, w->tmp);
    if (w->memo.stamp != nullptr && w->memo.stamp != w->inlineStamp)
        rtxMemHeapFreePtr(pctxt, w->memo.stamp);
    if (w->memo.value != nullptr && w->memo.value != w->inlineVal)
        rtxMemHeapFreePtr(pctxt, w->memo.value);
}

/* Results of the two shortcuts of the simulation besides 0 (rejected), -1
 * and -4. */
const int kGoOn = 1;    /* the shortcut moved on; the loop goes on */
const int kNotHere = 2; /* the shortcut does not apply */

/* One configuration in a state: while exactly one plain transition takes
 * the character to a state without zero-width moves, follow it without
 * building sets. Leaves the state reached in the configuration. */
int followSingleState(ExecRun* run, ConfigSet* cur, const char* text, int32_t* pos,
                      AtomMemo* memo) {
    int32_t st = cur->data[0];
    int result = kGoOn;
    while (text[*pos] != '\0') {
        int len;
        int32_t c = utf8Decode((const unsigned char*)text + *pos, &len);
        int32_t target = singleStep(run->re, st, c, *pos, memo);
        if (target == kStepError) {
            result = -4;
            break;
        }
        if (target == kStepNone) {
            cur->count = 0;
            result = 0;
            break;
        }
        if (target < 0)
            break; /* not simple: the sets decide */
        st = target;
        *pos += len;
    }
    cur->data[0] = st;
    return result;
}

/* One configuration inside a counted atom below its minimum (as in \d{3}):
 * nothing else can happen until the minimum is reached, so the characters
 * are tested in a tight loop. */
int countedAtomRun(ExecRun* run, ConfigSet* cur, const char* text, int32_t* pos, SimWork* w) {
    int32_t s, ti;
    decodeProgress(cur->data[0], &s, &ti);
    const RtxRegAtom* a = run->re->states[s]->trans[ti].atom;
    int32_t k = cur->data[1];
    if (k >= a->min || k >= a->max)
        return kNotHere;
    while (k < a->min && k < a->max && text[*pos] != '\0') {
        int len;
        int32_t c = utf8Decode((const unsigned char*)text + *pos, &len);
        int r = testAtom(&w->memo, a, c, *pos);
        if (r < 0)
            return -4;
        if (r == 0) {
            cur->count = 0;
            return 0;
        }
        k++;
        *pos += len;
    }
    cur->data[1] = k;
    if (k >= a->min && !closure(run, cur, w->tmp + run->W, w->tmp))
        return -1;
    return kGoOn;
}

/* The simulation: the set of live configurations after each character,
 * with the two shortcuts above where the set has a single member. Returns
 * 1 (match), 0, -4 or -1. */
int simulate(ExecRun* run, SimWork* w, const char* text) {
    const int32_t W = run->W;
    int32_t* tmp = w->tmp;
    int32_t* cfgCopy = tmp + W;
    ConfigSet* cur = &w->sets[0];
    ConfigSet* next = &w->sets[1];
    memset(tmp, 0, W * sizeof(int32_t));
    if (!insertConfig(run, cur, tmp) || !closure(run, cur, cfgCopy, tmp))
        return -1;
    int32_t pos = 0;
    for (;;) {
        if (text[pos] == '\0')
            return acceptsHere(run, cur) ? 1 : 0;
        if (cur->count == 0)
            return 0; /* nothing left alive: rejected */
        if (cur->count == 1 && cur->data[0] >= 0) {
            int r = followSingleState(run, cur, text, &pos, &w->memo);
            if (r != kGoOn)
                return r;
            if (text[pos] == '\0')
                continue;
        }
        if (cur->count == 1 && cur->data[0] < 0 && cur->data[0] != kDeadPc) {
            int r = countedAtomRun(run, cur, text, &pos, w);
            if (r == kGoOn)
                continue;
            if (r != kNotHere)
                return r;
        }
        int len;
        int32_t c = utf8Decode((const unsigned char*)text + pos, &len);
        clearSet(run, next);
        int st = stepChar(run, cur, next, c, pos, &w->memo, tmp);
        if (st < 0)
            return st;
        if (!closure(run, next, cfgCopy, tmp))
            return -1;
        ConfigSet* swap = cur;
        cur = next;
        next = swap;
        pos += len;
    }
}

} // namespace

/* The direct run first; the set simulation where it gives up. */
int rtxRegexpExec(RtxContext* pctxt, const RtxRegexp* re, const char* text) {
    if (re == nullptr || text == nullptr || re->nbStates == 0 || re->states[0] == nullptr)
        return -1;
    int fast = fastRun(re, text);
    if (fast != kFastGiveUp)
        return fast;

    ExecRun run;
    run.pctxt = pctxt;
    run.re = re;
    run.nc = re->nbCounters;
    run.W = 2 + re->nbCounters;
    run.oom = false;
    SimWork work;
    int result = setUpSim(&run, &work) ? simulate(&run, &work, text) : -1;
    releaseSim(pctxt, &work);
    return result;
}
