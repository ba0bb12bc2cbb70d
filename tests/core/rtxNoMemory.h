/* rtxNoMemory.h - test helper: a scope in which every system allocation of
 * the heap fails. A heap that has no block yet can then allocate nothing,
 * which drives the no-memory paths of its callers. */
#ifndef RTXNOMEMORY_H
#define RTXNOMEMORY_H

#include <cstdlib>

#include "rtxMemory.h"

struct NoMemory {
    static void* failMalloc(size_t) {
        return nullptr;
    }
    static void* failRealloc(void*, size_t) {
        return nullptr;
    }
    NoMemory() {
        rtxMemSetAllocFuncs(failMalloc, failRealloc, free);
    }
    ~NoMemory() {
        rtxMemSetAllocFuncs(malloc, realloc, free);
    }
    NoMemory(const NoMemory&) = delete;
    NoMemory& operator=(const NoMemory&) = delete;
};

#endif
