/* rtxEnum.cpp - binary searches over generated enumeration tables.
 *
 * The text comparison orders by unsigned bytes over the row's name and the
 * given slice; when one is a prefix of the other, the shorter sorts first.
 * The slice need not be NUL-terminated, so decoders can look up a piece of
 * their input in place. */
#include "rtxEnum.h"

#include <cstring>

namespace {

/* <0, 0 or >0 as the row sorts before, equal to or after the slice. */
int compareRow(const RtxEnumItem& row, const unsigned char* text, uint32_t nbytes) {
    const unsigned char* name = reinterpret_cast<const unsigned char*>(row.name);
    uint32_t common = row.length < nbytes ? row.length : nbytes;
    for (uint32_t i = 0; i < common; i++) {
        if (name[i] != text[i]) {
            return name[i] < text[i] ? -1 : 1;
        }
    }
    if (row.length == nbytes) {
        return 0;
    }
    return row.length < nbytes ? -1 : 1;
}

template <typename T, typename Range> int testRanges(T value, const Range* ranges, uint16_t n) {
    int lo = 0;
    int hi = static_cast<int>(n) - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        if (value < ranges[mid].lower) {
            hi = mid - 1;
        } else if (value > ranges[mid].upper) {
            lo = mid + 1;
        } else {
            return 0;
        }
    }
    return RTERR_INVENUM;
}

} // namespace

int rtxLookupEnum(const char* text, uint32_t nbytes, const RtxEnumItem* enumTable,
                  uint16_t enumTableSize) {
    if (text == nullptr || enumTable == nullptr) {
        return RTERR_INVENUM;
    }
    if (nbytes == UINT32_MAX) {
        nbytes = static_cast<uint32_t>(strlen(text));
    }
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    int lo = 0;
    int hi = static_cast<int>(enumTableSize) - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int diff = compareRow(enumTable[mid], t, nbytes);
        if (diff == 0) {
            return mid;
        }
        if (diff < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return RTERR_INVENUM;
}

int rtxLookupEnumByValue(int32_t value, const RtxEnumItem* enumTable, uint32_t enumTableSize) {
    for (uint32_t i = 0; enumTable != nullptr && i < enumTableSize; i++) {
        if (enumTable[i].value == value) {
            return static_cast<int>(i);
        }
    }
    return RTERR_INVENUM;
}

int rtxTestNumericEnum(int32_t value, const RtxNumericRange* ranges, uint16_t nranges) {
    return testRanges(value, ranges, nranges);
}

int rtxTestNumericEnumU32(uint32_t value, const RtxNumericRangeU32* ranges, uint16_t nranges) {
    return testRanges(value, ranges, nranges);
}

int rtxTestNumericEnum64(int64_t value, const RtxNumericRange64* ranges, uint16_t nranges) {
    return testRanges(value, ranges, nranges);
}

int rtxTestNumericEnumU64(uint64_t value, const RtxNumericRangeU64* ranges, uint16_t nranges) {
    return testRanges(value, ranges, nranges);
}
