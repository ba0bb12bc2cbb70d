/* rtxClock.h - milliseconds of a clock that only goes forward, for the
 * socket layer's time limits. */
#ifndef RTXCLOCK_H
#define RTXCLOCK_H

#include <stdint.h>
#include <time.h>

/* The coarse clock is read without touching the hardware timer; its few
 * milliseconds of granularity do not matter to limits of tens of
 * milliseconds and more. */
static inline int64_t rtxMonotonicMs(void) {
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

#endif
