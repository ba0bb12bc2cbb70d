/* rtxReal.h - IEEE 754 double special values: positive and negative
 * infinity, NaN and negative zero, and tests for them.
 *
 * The values are fixed bit patterns (sign, exponent and fraction as below);
 * the tests compare bits, never numbers, so positive zero is not negative
 * zero. No context, no error recording; safe from any thread. */
#ifndef RTXREAL_H
#define RTXREAL_H

#include "rtxCommonDefs.h"

double rtxGetPlusInfinity(void);  /* 0x7FF0000000000000 */
double rtxGetMinusInfinity(void); /* 0xFFF0000000000000 */
double rtxGetNaN(void);           /* 0x7FF8000000000000 */
double rtxGetMinusZero(void);     /* 0x8000000000000000 */

/* TRUE for a NaN of either sign (all exponent bits set, fraction not 0). */
OSBOOL rtxIsNaN(double value);

/* 1 when all eight bytes equal those of the special value, else 0. */
int rtxIsMinusZero(double value);
int rtxIsPlusInfinity(double value);
int rtxIsMinusInfinity(double value);

#endif
