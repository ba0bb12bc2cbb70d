/* rtxUnicode.cpp - Unicode 3.1 block and general-category tests.
 *
 * Every test is a binary search in one generated range table
 * (rtxUnicodeData.inc); the dispatchers look the name up in a table kept in
 * byte order of the names. The matcher calls the category tests directly by
 * atom type and the block dispatcher for \p{Is...}. */
#include "rtxUnicode.h"

#include <cstring>

#include "rtxUnicodeData.inc"

#define RTX_UCS_COUNT(a) (sizeof(a) / sizeof((a)[0]))

#define RTX_UCS_DEFINE_BLOCK(id, name)                                                             \
    OSBOOL rtxUCSIs##id(uint32_t c) {                                                              \
        return rtxUcsInRanges(rtxUcsBlk##id, RTX_UCS_COUNT(rtxUcsBlk##id), c);                     \
    }
RTX_UCS_BLOCKS(RTX_UCS_DEFINE_BLOCK)

#define RTX_UCS_DEFINE_CAT(id, name)                                                               \
    OSBOOL rtxUCSIsCat##id(uint32_t c) {                                                           \
        return rtxUcsInRanges(rtxUcsCat##id, RTX_UCS_COUNT(rtxUcsCat##id), c);                     \
    }
RTX_UCS_CATEGORIES(RTX_UCS_DEFINE_CAT)

namespace {

struct UcsNamedTest {
    const char* name;
    OSBOOL (*test)(uint32_t c);
};

#define RTX_UCS_BLOCK_ROW(id, name) {name, rtxUCSIs##id},
const UcsNamedTest kBlocks[] = {RTX_UCS_BLOCKS(RTX_UCS_BLOCK_ROW)};

#define RTX_UCS_CAT_ROW(id, name) {name, rtxUCSIsCat##id},
const UcsNamedTest kCategories[] = {RTX_UCS_CATEGORIES(RTX_UCS_CAT_ROW)};

/* Tables are in byte order of name, so a binary search finds a name. */
int dispatch(const UcsNamedTest* table, size_t n, uint32_t c, const char* name) {
    if (name == nullptr)
        return -1;
    size_t lo = 0, hi = n;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int cmp = strcmp(table[mid].name, name);
        if (cmp == 0)
            return table[mid].test(c) ? 1 : 0;
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

} // namespace

int rtxUCSIsBlock(uint32_t c, const char* blockName) {
    return dispatch(kBlocks, RTX_UCS_COUNT(kBlocks), c, blockName);
}

int rtxUCSIsCat(uint32_t c, const char* catName) {
    return dispatch(kCategories, RTX_UCS_COUNT(kCategories), c, catName);
}
