/* rtXmlpGetNextElemID.h - table-driven element lookups: plain, sequence
 * position and all group. Generated decoders pass static tables and switch
 * on the element ID that comes back. */
#ifndef RTXMLPGETNEXTELEMID_H
#define RTXMLPGETNEXTELEMID_H
#include "rtXmlPull.h"

/* One row of an element table. */
typedef struct RtXmlElemDescr {
    /* Local name (NUL-terminated UTF-8). In a wildcard row: null or "" for
     * elements of namespace nsIndex, a non-empty text for elements of any
     * namespace other than nsIndex (and not unqualified). */
    const char* name;
    uint32_t nameLen; /* byte length of name; 0 = a wildcard row */
    int16_t nsIndex;  /* named rows: -1 or 0 accept any namespace */
    uint16_t id;      /* element ID returned when the row matches */
} RtXmlElemDescr;

/* One row of a sequence-group table: the element-table rows that may come
 * at one position of a sequence. */
typedef struct RtXmlGroupDescr {
    int32_t firstRow;   /* first element-table row of the position */
    int32_t rowCount;   /* rows from firstRow on */
    int32_t fallbackID; /* ID when no row matches; -1 = none */
} RtXmlGroupDescr;

/* Looks the next child of the element at level (-1 = current level) up in
 * the table and consumes it: the matching row's id, with its name ("*" for
 * a wildcard row) pushed on elemNameStack. Returns the end-of-level code
 * 0x7FFFFFFF at the element's end tag. No row matches: with skip, -41 is
 * recorded, the element skipped whole and the search goes on; without,
 * -41 is returned unrecorded and the start tag stays unconsumed. -211 /
 * -212 (recorded) for a tag at the wrong level; a reader failure with a
 * stack entry. */
int rtXmlpGetNextElemID(RtxContext* pctxt, const RtXmlElemDescr* pElemTab, size_t nRows,
                        int32_t level, OSBOOL skipUnknown);

/* Looks the next child up among the rows of sequence position pos. Returns
 * the ID; the row's fallbackID or, after the last required position, the
 * end-of-level code when no row matches; -41 (recorded with the element's
 * name) when no row matches at a required position; -209 (recorded) when
 * the parent ends at a required position; other failures with a stack
 * entry. */
int rtXmlpGetNextSeqElemID(RtxContext* pctxt, const RtXmlElemDescr* pElemTab,
                           const RtXmlGroupDescr* pGroup, int32_t pos, int32_t lastRequiredPos);

/* Looks the next child of an all group up in the whole table. order holds
 * the IDs seen so far (count of them, at most maxCount). Returns the ID
 * (the caller appends it to order); -5 (recorded) for an ID seen before;
 * -41 (recorded) for an element beyond maxCount; with wildcardID >= 0 that
 * ID for an element of no row, otherwise such elements are recorded as -41
 * and skipped; the end-of-level code at the end tag. */
int rtXmlpGetNextAllElemID(RtxContext* pctxt, const RtXmlElemDescr* pElemTab, size_t nRows,
                           const uint8_t* order, size_t count, size_t maxCount, int32_t wildcardID);

#endif
