/* rtxPattern.h - pattern-facet checks with a per-context cache of compiled
 * patterns, and the dump of a compiled pattern.
 *
 * Generated decoders and encoders call rtxMatchPattern with the same pattern
 * constant again and again; the context keeps the compiled patterns in its
 * patternCache list, most recently used first, at most
 * RTX_PATTERN_CACHE_MAX entries (the least recently used one goes). A hit
 * needs the same address and the same text, so a reused address never finds
 * an automaton compiled for another pattern. */
#ifndef RTXPATTERN_H
#define RTXPATTERN_H

#include <cstdio>

#include "rtxCommonDefs.h"
#include "rtxRegExp.h"

struct RtxContext;

#define RTX_PATTERN_CACHE_MAX 64

/* One entry of patternCache; it shares one heap allocation with its list
 * node (node first, entry at RTX_DLIST_NODE_DATA_OFFSET). */
typedef struct RtxPatternCacheEntry {
    const char* pattern; /* the caller's pointer: the key, with its text */
    RtxRegexp* regexp;   /* null when the last compilation failed */
} RtxPatternCacheEntry;

/* TRUE only when the whole NUL-terminated UTF-8 text matches the pattern.
 * A pattern that does not compile gives FALSE with its -34 errors recorded
 * on the context (a failed entry is compiled again at the next check); a
 * null text, a character that cannot be tested or a lack of memory give
 * FALSE without an error. With diagnostics on, prints a trace line and the
 * dump of the compiled pattern. */
OSBOOL rtxMatchPattern(struct RtxContext* pctxt, const char* text, const char* pattern);

/* rtxMatchPattern on the text of the context buffer: the bytes from
 * byteIndex up to size (or up to a NUL among them). Never reads outside
 * the buffer; FALSE when no buffer is installed. */
OSBOOL rtxMatchPattern2(struct RtxContext* pctxt, const char* pattern);

/* Writes the dump of a compiled pattern (atoms, states with their
 * transitions, counters) to output. */
void rtxRegexpPrint(FILE* output, const RtxRegexp* regexp);

#endif
