/* rtErrXmlInit.cpp - the texts of the XML statuses -200 to -214 and their
 * registration. Each text's "%s" places are filled by the parameters staged
 * with the error (rtxErrAddStrParm and its siblings). */
#include "rtXmlErrCodes.h"
#include "rtxError.h"

// Index k holds the text of status -200-k, so the order must follow the status codes. The final
// null closes the table and is not counted as a text.
static const char* const g_status_text[] = {
    "General error",                                                                   /* -200 */
    "Invalid symbol is detected in '%s' at position %s",                               /* -201 */
    "Start-end XML tags mismatch",                                                     /* -202 */
    "Duplicate attribute found",                                                       /* -203 */
    "Bad character reference '%s;' found",                                             /* -204 */
    "Invalid data mode",                                                               /* -205 */
    "Unexpected end-of-file (document) found",                                         /* -206 */
    "Current tag is not matched to specified one",                                     /* -207 */
    "Required element '%s' missed",                                                    /* -208 */
    "One or more required element missed",                                             /* -209 */
    "minOccurs is not reached",                                                        /* -210 */
    "Unexpected start tag <%s> found",                                                 /* -211 */
    "Unexpected end tag </%s> found",                                                  /* -212 */
    "Unexpected identifier encountered:\n   expected = '%s':%s,\n   parsed = '%s':%s", /* -213 */
    "Unknown xsi:type '%s':%s",                                                        /* -214 */
    nullptr, /* end of the table: statuses below -214 have no text */
};

// The table length, less its closing null, must equal the number of codes from XML_E_RANGE_START
// down to XML_E_INVTYPEINFO. Adding a status without a text, or a text without a status, stops the
// build.
static_assert(sizeof(g_status_text) / sizeof(g_status_text[0]) - 1 ==
                  (size_t)(XML_E_RANGE_START - XML_E_INVTYPEINFO + 1),
              "one text per XML status");

// Installs the table for the codes from XML_E_RANGE_START to XML_E_RANGE_END. rtXmlInitContext
// calls this for every context it sets up.
OSBOOL rtErrXmlInit(void) {
    return rtxErrAddErrorTableEntry(g_status_text, XML_E_RANGE_START, XML_E_RANGE_END);
}
