/* rtXmlpDecXSIAttr.h - namespace declarations and XML Schema instance
 * attributes of the current start tag. */
#ifndef RTXMLPDECXSIATTR_H
#define RTXMLPDECXSIATTR_H
#include "rtXmlPull.h"
#include "rtxDList.h"

/* Most namespace declarations taken from one start tag. The declarations
 * are echoed on the response, where each is checked against the others of
 * its tag: the bound keeps that work small whatever a request holds. */
#define RTXMLP_MAX_NSDECLS 1024

/* Appends one RtXmlNamespace (heap prefix, "" for the default namespace,
 * and the URI with white space collapsed) per namespace declaration of the
 * current start tag to pNSAttrs, in document order. Afterwards no
 * attribute is selected. Returns 0 (also when the last event is not a
 * start tag); -10 (recorded) when memory runs out, with what was appended
 * before kept; -8 (recorded) for more than RTXMLP_MAX_NSDECLS declarations
 * on one tag; a failed selection or decode with a stack entry. */
int rtXmlpGetXmlnsAttrs(RtxContext* pctxt, RtxDList* pNSAttrs);

/* Stores the values of xsi:schemaLocation and xsi:noNamespaceSchemaLocation
 * of the current start tag in the context's XML information. Returns 0 or
 * the status of a failed store. */
int rtXmlpDecXSIAttrs(RtxContext* pctxt);

/* Selects the schema-instance attribute of the current start tag whose
 * local name is localName (a prefixed attribute whose prefix is bound to
 * the schema-instance namespace) as the data of the next value decode.
 * Only prefixed attributes of that local name are resolved, so a tag
 * without one costs a look at its attribute names. Returns 1 when it is
 * selected, 0 when the tag has none (or the last event is no start tag;
 * no attribute is selected then), or a failure of the selection with a
 * stack entry. */
int rtXmlpSelectXSIAttr(RtxContext* pctxt, const char* localName);

/* Refuses a nil element: the records have no way to hold nil, so an
 * element whose current start tag carries xsi:nil="true" (or "1") cannot
 * be decoded unchanged. Returns 0 when the tag has no such attribute
 * (xsi:nil="false" included), -14 (recorded) when it has, or the failure
 * of reading the attribute (a value that is no boolean: -14). Afterwards
 * no attribute is selected. */
int rtXmlpRefuseXSINil(RtxContext* pctxt);

/* Handles one attribute given by name: an "xsi" prefix with a local name
 * beginning with schemaLocation, noNamespaceSchemaLocation or type stores
 * its value in the XML information, nil is accepted; a name beginning
 * with "SOAP-ENV:" is accepted. Returns 0 when handled, 1 when the
 * attribute is not one of these, or a negative status. */
int rtXmlpDecXSIAttr(RtxContext* pctxt, const RtXmlAttrName* pAttrName);

#endif
