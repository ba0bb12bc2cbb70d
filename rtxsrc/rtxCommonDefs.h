/* rtxCommonDefs.h - basic types, status codes and error-logging macros shared
 * by every layer of the runtime.
 *
 * Statuses are negative ints; 0 is success. The texts of the common statuses
 * live in rtxError.cpp (one table); the XML statuses -200..-214 in the XML
 * runtime. Every source module defines RTX_THIS_MODULE (its module name, as
 * listed in error stack traces) before using the LOG_ macros below. */
#ifndef RTXCOMMONDEFS_H
#define RTXCOMMONDEFS_H

#include <cstddef>
#include <cstdint>

typedef uint8_t OSBOOL; /* one-byte boolean */
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* Common statuses (texts in rtxError.cpp, same order). */
#define RTERR_BUFOVFLW     -1  /* Encode buffer overflow */
#define RTERR_ENDOFBUF     -2  /* Unexpected end of buffer on decode */
#define RTERR_IDNOTFOU     -3  /* Unexpected identifier encountered */
#define RTERR_INVENUM      -4  /* Enumerated value not in defined set */
#define RTERR_SETDUPL      -5  /* Duplicate element in SET or all type */
#define RTERR_SETMISRQ     -6  /* Missing required element in SET or all */
#define RTERR_NOTINSET     -7  /* Element index not within bounds */
#define RTERR_SEQOVFLW     -8  /* Max elements for repeating field exceeded */
#define RTERR_INVOPT       -9  /* Invalid option in choice */
#define RTERR_NOMEM        -10 /* No dynamic memory available */
#define RTERR_INVHEXS      -11 /* Invalid hex string */
#define RTERR_INVREAL      -12 /* Invalid real value */
#define RTERR_STROVFLW     -13 /* Max items in sized string exceeded */
#define RTERR_BADVALUE     -14 /* Invalid value */
#define RTERR_TOODEEP      -15 /* Nesting level too deep */
#define RTERR_CONSVIO      -16 /* Value constraint violation */
#define RTERR_ENDOFFILE    -17 /* Unexpected end of file detected */
#define RTERR_INVUTF8      -18 /* Invalid UTF-8 character */
#define RTERR_OUTOFBND     -19 /* Array index out of bounds */
#define RTERR_INVPARAM     -20 /* Invalid parameter passed */
#define RTERR_INVFORMAT    -21 /* Invalid value format */
#define RTERR_NOTINIT      -22 /* Context is not initialized */
#define RTERR_TOOBIG       -23 /* Value will not fit in target variable */
#define RTERR_INVCHAR      -24 /* Character not within the character set */
#define RTERR_XMLSTATE     -25 /* Invalid XML state */
#define RTERR_XMLPARSE     -26 /* Error condition returned from XML parser */
#define RTERR_SEQORDER     -27 /* Sequence elements not in correct order */
#define RTERR_FILNOTFOU    -28 /* File not found or can't be opened */
#define RTERR_READERR      -29 /* Read error */
#define RTERR_WRITEERR     -30 /* Write error */
#define RTERR_INVBASE64    -31 /* Invalid Base64 string */
#define RTERR_INVSOCKET    -32 /* Socket error */
#define RTERR_INVATTR      -33 /* Attribute not defined */
#define RTERR_REGEXP       -34 /* Regexp error */
#define RTERR_PATMATCH     -35 /* Pattern match violation */
#define RTERR_ATTRMISRQ    -36 /* Missing required attribute */
#define RTERR_HOSTNOTFOU   -37 /* Host name could not be resolved */
#define RTERR_HTTPERR      -38 /* HTTP error */
#define RTERR_SOAPERR      -39 /* SOAP error */
#define RTERR_EMPTY        -40 /* (empty text) */
#define RTERR_UNEXPELEM    -41 /* Unexpected element found */
#define RTERR_INVOCCUR     -42 /* Invalid number of occurrences */
#define RTERR_INVMSGBUF    -43 /* Invalid message buffer */
#define RTERR_DECELEMFAIL  -44 /* Decode of element failed */
#define RTERR_DECATTRFAIL  -45 /* Decode of attribute failed */
#define RTERR_STRMINUSE    -46 /* Current stream must be closed first */
#define RTERR_NULLPTR      -47 /* Unexpected null pointer value */
#define RTERR_FAILED       -48 /* General failure */
#define RTERR_ATTRFIXEDVAL -49 /* Attribute value does not match fixed value */
#define RTERR_MULTIPLE     -50 /* Multiple errors */
#define RTERR_NOTYPEINFO   -51 /* Derived type missing type info */
#define RTERR_NOTSUPP      -99 /* Operation not supported (no text) */

/* Error logging shorthands; RTX_THIS_MODULE must name the calling module. */
#define LOG_RTERR(pctxt, stat)    rtxErrSetData(pctxt, stat, RTX_THIS_MODULE, __LINE__)
#define LOG_RTERRNEW(pctxt, stat) rtxErrSetNewData(pctxt, stat, RTX_THIS_MODULE, __LINE__)

/* Run-time assertion for conditions only a programming error can break. */
#define RTX_ASSERT(cond) ((cond) ? (void)0 : rtxErrAssertionFailed(#cond, __LINE__, __FILE__))

#endif
