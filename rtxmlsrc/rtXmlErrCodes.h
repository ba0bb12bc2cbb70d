/* rtXmlErrCodes.h - the XML runtime's status codes (-200 to -214) and the
 * registration of their texts.
 *
 * The pull reader and the pull-parser interface record these statuses; the
 * writer records only statuses of the common range (rtxCommonDefs.h). The
 * texts live in rtErrXmlInit.cpp, in the same order as the codes below. */
#ifndef RTXMLERRCODES_H
#define RTXMLERRCODES_H

#include "rtxCommonDefs.h"

#define XML_E_GENERAL       -200 /* General error */
#define XML_E_INVSYMBOL     -201 /* Invalid symbol '%s' at position %s */
#define XML_E_TAGMISMATCH   -202 /* Start-end XML tags mismatch */
#define XML_E_DUPLATTR      -203 /* Duplicate attribute found */
#define XML_E_BADCHARREF    -204 /* Bad character reference '%s;' */
#define XML_E_INVMODE       -205 /* Invalid data mode */
#define XML_E_UNEXPEOF      -206 /* Unexpected end-of-file (document) */
#define XML_E_NOMATCH       -207 /* Current tag is not the specified one */
#define XML_E_ELEMMISRQ     -208 /* Required element '%s' missed */
#define XML_E_ELEMSMISRQ    -209 /* One or more required element missed */
#define XML_E_TOOFEWELEMS   -210 /* minOccurs is not reached */
#define XML_E_UNEXPSTARTTAG -211 /* Unexpected start tag <%s> */
#define XML_E_UNEXPENDTAG   -212 /* Unexpected end tag </%s> */
#define XML_E_IDNOTFOU      -213 /* Unexpected identifier (4 parameters) */
#define XML_E_INVTYPEINFO   -214 /* Unknown xsi:type '%s':%s */

/* First status of the XML range and the first status past it (exclusive),
 * as registered with the status-text registry. */
#define XML_E_RANGE_START -200
#define XML_E_RANGE_END   -299

/* Registers the XML status texts with the process-wide registry. A table is
 * registered once; later calls are refused there and change nothing.
 * Returns the registry's answer (TRUE when this call registered it). */
OSBOOL rtErrXmlInit(void);

#endif
