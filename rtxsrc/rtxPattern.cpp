/* rtxPattern.cpp - pattern checks, the compiled-pattern cache and the dump
 * of a compiled pattern.
 *
 * The cache is searched by address (one pointer comparison per entry in
 * front of the hit); a hit also compares the text with the copy that the
 * compiled pattern keeps. Move-to-front keeps the patterns of the value
 * being decoded near the head. */
#include "rtxPattern.h"

#include <cstring>

#include "rtxContext.h"
#include "rtxDList.h"
#include "rtxDiag.h"
#include "rtxMemory.h"

#define RTX_THIS_MODULE "rtxPattern"

namespace {

// The list node's data pointer addresses the entry kept in the same heap block, just after the
// node at RTX_DLIST_NODE_DATA_OFFSET.
RtxPatternCacheEntry* entryOf(RtxDListNode* node) {
    return (RtxPatternCacheEntry*)node->data;
}

/* A new node-and-entry block at the head of the cache; when the cache is
 * full, the least recently used entry is dropped and its block reused.
 * Null when no memory is left. */
RtxPatternCacheEntry* newCacheEntry(RtxContext* pctxt, RtxDList* cache) {
    RtxDListNode* node;
    // Every hit and every new entry go to the head, so with RTX_PATTERN_CACHE_MAX entries cached
    // the tail is the least recently used one. The tail check keeps an empty list from being taken
    // as full.
    if (cache->count >= RTX_PATTERN_CACHE_MAX && cache->tail != nullptr) {
        node = cache->tail;
        rtxDListRemove(cache, node);
        // The list owns each cached automaton, so the evicted one is released here before its
        // block is reused.
        rtxRegFreeRegexp(pctxt, entryOf(node)->regexp);
        // Clearing the whole block wipes the old links, key and automaton pointer, so the reused
        // block starts out like a freshly zeroed allocation.
        memset(node, 0, RTX_DLIST_NODE_DATA_OFFSET + sizeof(RtxPatternCacheEntry));
    } else {
        // One allocation holds both the node and the entry, so removal and reuse always move them
        // together.
        node = (RtxDListNode*)rtxMemHeapAllocZ(
            pctxt, (uint32_t)(RTX_DLIST_NODE_DATA_OFFSET + sizeof(RtxPatternCacheEntry)));
        if (node == nullptr)
            return nullptr;
    }
    // Set after both the allocation and the clearing, since each leaves data null. entryOf depends
    // on it pointing into this block.
    node->data = (char*)node + RTX_DLIST_NODE_DATA_OFFSET;
    // Index 0 puts the new entry at the head, the most recently used position.
    rtxDListInsertNode(cache, 0, node);
    return entryOf(node);
}

} // namespace

// Finds the entry keyed by the pattern pointer and moves it to the head. It compiles when that
// entry has no automaton or its text differs, then runs the automaton over the text. An automaton
// that no entry could take is freed after the run.
OSBOOL rtxMatchPattern(RtxContext* pctxt, const char* text, const char* pattern) {
    if (pctxt == nullptr || pattern == nullptr)
        return FALSE;
    RtxDList* cache = &pctxt->patternCache;
    RtxPatternCacheEntry* entry = nullptr;
    // The lookup compares addresses only; the text check follows on a hit.
    for (RtxDListNode* node = cache->head; node != nullptr; node = node->next) {
        if (entryOf(node)->pattern != pattern)
            continue;
        entry = entryOf(node);
        // A hit that is already at the head needs no relinking.
        if (node != cache->head) {
            rtxDListRemove(cache, node);
            rtxDListInsertNode(cache, 0, node);
        }
        break;
    }
    RtxRegexp* regexp = (entry != nullptr) ? entry->regexp : nullptr;
    // This is the same address with different text, so the stored automaton belongs to an earlier
    // pattern. It is freed, and the check falls through to a fresh compile into the same entry.
    if (regexp != nullptr && strcmp(regexp->string, pattern) != 0) {
        /* the address now holds another pattern */
        rtxRegFreeRegexp(pctxt, regexp);
        entry->regexp = regexp = nullptr;
    }
    // This stays true unless a compile happened and no entry could be had; in that case this call
    // alone owns the automaton.
    bool cached = true;
    if (regexp == nullptr) {
        regexp = rtxRegexpCompile(pctxt, pattern);
        // An entry found by address is reused for the new automaton, so one address never holds
        // two entries.
        if (entry == nullptr)
            entry = newCacheEntry(pctxt, cache);
        if (entry != nullptr) {
            // A failed compile is stored too, as a null automaton, and the next check for this
            // address compiles again.
            entry->pattern = pattern;
            entry->regexp = regexp;
        } else {
            cached = false;
        }
    }
    if (regexp == nullptr)
        return FALSE;

    int stat = rtxRegexpExec(pctxt, regexp, text);
    rtxDiagPrint(pctxt, "rtxMatchPattern: text='%s' pat='%s' stat=%d\n",
                 text != nullptr ? text : "(null)", pattern, stat);
    if (rtxDiagEnabled(pctxt))
        rtxRegexpPrint(stdout, regexp);
    // The automaton is freed only after the trace and the dump, which still read it.
    if (!cached)
        rtxRegFreeRegexp(pctxt, regexp);
    // Only status 1 is a match; any other status gives FALSE.
    return (stat == 1) ? TRUE : FALSE;
}

// Copies the unread part of the buffer into a NUL-terminated string and checks it with
// rtxMatchPattern. The buffer position is not changed.
OSBOOL rtxMatchPattern2(RtxContext* pctxt, const char* pattern) {
    if (pctxt == nullptr || pctxt->buffer.data == nullptr)
        return FALSE;
    uint32_t index = pctxt->buffer.byteIndex;
    uint32_t size = pctxt->buffer.size;
    // Both the start and the length are clamped to the buffer. With size 10 and byteIndex 12, src
    // is data + 10 and len is 0, so an empty text is checked.
    const char* src = (const char*)pctxt->buffer.data + (index < size ? index : size);
    size_t len = (index < size) ? size - index : 0;
    // The text ends at the first NUL in range: size 10, byteIndex 4 and a NUL at offset 7 give len
    // 3.
    const void* nul = memchr(src, '\0', len);
    if (nul != nullptr)
        len = (size_t)((const char*)nul - src);

    // Texts of up to 127 bytes fit this stack buffer with their terminator. From 128 bytes on, len
    // + 1 bytes come from the context heap and are freed after the check.
    char local[128];
    char* copy = local;
    if (len >= sizeof(local)) {
        copy = (char*)rtxMemHeapAlloc(pctxt, (uint32_t)(len + 1));
        if (copy == nullptr)
            return FALSE;
    }
    memcpy(copy, src, len);
    copy[len] = '\0';
    OSBOOL result = rtxMatchPattern(pctxt, copy, pattern);
    if (copy != local)
        rtxMemHeapFreePtr(pctxt, copy);
    return result;
}

/* ---- Dump ---- */

namespace {

// Indexed by an atom's type value, with slot 0 left empty. Each name ends in a space so the dump
// can append the next part directly.
const char* const kAtomTypeNames[] = {
    "",
    "epsilon ",
    "charval ",
    "ranges ",
    "subexpr ",
    "string ",
    "anychar ",
    "anyspace ",
    "notspace ",
    "initname ",
    "notinitname ",
    "namechar ",
    "notnamechar ",
    "decimal ",
    "notdecimal ",
    "realchar ",
    "notrealchar ",
    "LETTER ",
    "LETTER_UPPERCASE ",
    "LETTER_LOWERCASE ",
    "LETTER_TITLECASE ",
    "LETTER_MODIFIER ",
    "LETTER_OTHERS ",
    "MARK ",
    "MARK_NONSPACING ",
    "MARK_SPACECOMBINING ",
    "MARK_ENCLOSING ",
    "NUMBER ",
    "NUMBER_DECIMAL ",
    "NUMBER_LETTER ",
    "NUMBER_OTHERS ",
    "PUNCT ",
    "PUNCT_CONNECTOR ",
    "PUNCT_DASH ",
    "PUNCT_OPEN ",
    "PUNCT_CLOSE ",
    "PUNCT_INITQUOTE ",
    "PUNCT_FINQUOTE ",
    "PUNCT_OTHERS ",
    "SEPAR ",
    "SEPAR_SPACE ",
    "SEPAR_LINE ",
    "SEPAR_PARA ",
    "SYMBOL ",
    "SYMBOL_MATH ",
    "SYMBOL_CURRENCY ",
    "SYMBOL_MODIFIER ",
    "SYMBOL_OTHERS ",
    "OTHER ",
    "OTHER_CONTROL ",
    "OTHER_FORMAT ",
    "OTHER_PRIVATE ",
    "OTHER_NA ",
    "BLOCK ",
};
// Indexed by an atom's quantifier value in the same way, slot 0 empty.
const char* const kQuantNames[] = {
    "", "epsilon ", "once ", "? ", "* ", "+ ", "onceonly ", "all ", "range ",
};

const char* typeName(int32_t type) {
    const int32_t n = (int32_t)(sizeof(kAtomTypeNames) / sizeof(kAtomTypeNames[0]));
    // Zero, negative and too-large values all print as nothing, so an unknown type never indexes
    // past the table.
    return (type > 0 && type < n) ? kAtomTypeNames[type] : "";
}

const char* quantName(int32_t quant) {
    const int32_t n = (int32_t)(sizeof(kQuantNames) / sizeof(kQuantNames[0]));
    return (quant > 0 && quant < n) ? kQuantNames[quant] : "";
}

void printRange(FILE* out, const RtxRegRange* r) {
    fprintf(out, "  range: ");
    if (r->neg != 0)
        fprintf(out, "negative ");
    fprintf(out, "%s", typeName(r->type));
    fprintf(out, "%c - %c\n", (char)r->start, (char)r->end);
}

void printAtom(FILE* out, const RtxRegAtom* atom) {
    fprintf(out, " atom: ");
    if (atom == nullptr) {
        fprintf(out, "NULL\n");
        return;
    }
    fprintf(out, "%s", typeName(atom->type));
    fprintf(out, "%s", quantName(atom->quant));
    // Only a range quantifier has its min and max printed.
    if (atom->quant == RTXREG_QUANT_RANGE)
        fprintf(out, "%d-%d ", atom->min, atom->max);
    if (atom->type == RTXREG_STRING)
        fprintf(out, "'%s' ", atom->valuep != nullptr ? atom->valuep : "");
    if (atom->type == RTXREG_CHARVAL) {
        fprintf(out, "char %c\n", (char)atom->codepoint);
    } else if (atom->type == RTXREG_RANGES) {
        fprintf(out, "%d entries\n", atom->nbRanges);
        for (int32_t i = 0; i < atom->nbRanges; i++)
            printRange(out, atom->ranges[i]);
    } else if (atom->type == RTXREG_SUBEXPR) {
        // A subexpression is shown by the numbers of its start and stop states, with -1 for a
        // missing one.
        fprintf(out, "start %d end %d\n", atom->start != nullptr ? atom->start->no : -1,
                atom->stop != nullptr ? atom->stop->no : -1);
    } else {
        fprintf(out, "\n");
    }
}

void printTrans(FILE* out, const RtxRegTrans* t) {
    fprintf(out, "  trans: ");
    // A negative target marks a transition that no longer leads anywhere, and nothing more about
    // it is printed.
    if (t->to < 0) {
        fprintf(out, "removed\n");
        return;
    }
    if (t->counter >= 0)
        fprintf(out, "counted %d, ", t->counter);
    if (t->count == 0x123456)
        fprintf(out, "all transition, ");
    else if (t->count >= 0)
        fprintf(out, "count based %d, ", t->count);
    // A transition with no atom is printed as an epsilon step to its target.
    if (t->atom == nullptr) {
        fprintf(out, "epsilon to %d\n", t->to);
        return;
    }
    if (t->atom->type == RTXREG_CHARVAL) {
        fprintf(out, "char %c ", (char)t->atom->codepoint);
    } else if (t->atom->type == RTXREG_RANGES && t->atom->nbRanges > 0) {
        const RtxRegRange* r = t->atom->ranges[0];
        fprintf(out, "range %s[%c-%c] ", typeName(r->type), (char)r->start, (char)r->end);
    }
    fprintf(out, "atom %d, to %d\n", t->atom->no, t->to);
}

void printState(FILE* out, const RtxRegState* st) {
    fprintf(out, " state: ");
    if (st == nullptr) {
        fprintf(out, "NULL\n");
        return;
    }
    if (st->type == RTXREG_STATE_START)
        fprintf(out, "START ");
    if (st->type == RTXREG_STATE_FINAL)
        fprintf(out, "FINAL ");
    fprintf(out, "%d, %d transitions:\n", st->no, st->nbTrans);
    for (int32_t i = 0; i < st->nbTrans; i++)
        printTrans(out, &st->trans[i]);
}

} // namespace

// Writes the source text, then each atom numbered from 00, each state with its transitions, and
// each counter's bounds. A null output writes nothing, and a null automaton writes "NULL".
void rtxRegexpPrint(FILE* output, const RtxRegexp* regexp) {
    if (output == nullptr)
        return;
    fprintf(output, " regexp: ");
    if (regexp == nullptr) {
        fprintf(output, "NULL\n");
        return;
    }
    fprintf(output, "'%s' ", regexp->string);
    fprintf(output, "\n");
    fprintf(output, "%d atoms:\n", regexp->nbAtoms);
    for (int32_t i = 0; i < regexp->nbAtoms; i++) {
        fprintf(output, " %02d ", i);
        printAtom(output, regexp->atoms[i]);
    }
    fprintf(output, "%d states:", regexp->nbStates);
    fprintf(output, "\n");
    for (int32_t i = 0; i < regexp->nbStates; i++)
        printState(output, regexp->states[i]);
    fprintf(output, "%d counters:\n", regexp->nbCounters);
    for (int32_t i = 0; i < regexp->nbCounters; i++)
        fprintf(output, " %d: min %d max %d\n", i, regexp->counters[i].min,
                regexp->counters[i].max);
}
