/* rtxEnum.h - lookups in the static enumeration tables of generated code.
 *
 * Text enumerations are tables of RtxEnumItem rows sorted by name (unsigned
 * bytes, a text before every longer text that begins with it) and searched
 * by text; numeric enumerations are tables of inclusive ranges sorted
 * ascending, without overlap, searched by number. The tables are constant
 * data; nothing here allocates, takes a context or records an error: a miss
 * is the status RTERR_INVENUM (-4) and the caller records it if it must.
 * Every search is binary, about log2(rows) + 1 comparisons. */
#ifndef RTXENUM_H
#define RTXENUM_H

#include "rtxCommonDefs.h"

/* One row of a text-keyed table. */
typedef struct RtxEnumItem {
    const char* name;    /* the value's text as it stands in XML */
    int32_t value;       /* the enumeration code of this text */
    uint16_t length;     /* byte length of name */
    uint16_t valueIndex; /* row whose value equals this row's position */
} RtxEnumItem;

/* One row of a number-keyed table: inclusive bounds. The width and sign of
 * the bounds follow the test that reads the table. */
typedef struct RtxNumericRange {
    int32_t lower;
    int32_t upper;
} RtxNumericRange;

typedef struct RtxNumericRangeU32 {
    uint32_t lower;
    uint32_t upper;
} RtxNumericRangeU32;

typedef struct RtxNumericRange64 {
    int64_t lower;
    int64_t upper;
} RtxNumericRange64;

typedef struct RtxNumericRangeU64 {
    uint64_t lower;
    uint64_t upper;
} RtxNumericRangeU64;

/* Finds the row whose name is exactly the first `nbytes` bytes of `text`.
 * Returns the row index, or RTERR_INVENUM when no row matches (also for a
 * table of no rows). Precondition: rows sorted as described above. */
int rtxLookupEnum(const char* text,             /* text to find; need not be terminated */
                  uint32_t nbytes,              /* its byte length; all ones = up to its NUL */
                  const RtxEnumItem* enumTable, /* sorted rows */
                  uint16_t enumTableSize);      /* row count */

/* Returns the index of the first row whose value is `value`, or
 * RTERR_INVENUM. A linear scan; the rows need no order. */
int rtxLookupEnumByValue(int32_t value,                /* code to find */
                         const RtxEnumItem* enumTable, /* rows */
                         uint32_t enumTableSize);      /* row count */

/* Return 0 when `value` lies in one of the ranges, else RTERR_INVENUM.
 * Precondition: ranges ascending and disjoint. */
int rtxTestNumericEnum(int32_t value, const RtxNumericRange* ranges, uint16_t nranges);
int rtxTestNumericEnumU32(uint32_t value, const RtxNumericRangeU32* ranges, uint16_t nranges);
int rtxTestNumericEnum64(int64_t value, const RtxNumericRange64* ranges, uint16_t nranges);
int rtxTestNumericEnumU64(uint64_t value, const RtxNumericRangeU64* ranges, uint16_t nranges);

#endif
