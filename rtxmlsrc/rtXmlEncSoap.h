/* rtXmlEncSoap.h - the SOAP 1.1 envelope and the xsi attributes.
 *
 * The envelope start tag carries, in this order, xmlns:SOAP-ENV, xmlns:xsi,
 * the pending xsi values and the context's own declarations. The envelope
 * prefix is not linked in a scope: elements in the envelope namespace name
 * the prefix "SOAP-ENV" themselves. */
#ifndef RTXMLENCSOAP_H
#define RTXMLENCSOAP_H

#include "rtXmlContext.h"

/* Selectors of rtXmlEncStartSoapElems and rtXmlEncEndSoapElems. */
#define RTXML_SOAP_BODY  1
#define RTXML_SOAP_FAULT 2

/* Writes the envelope start tag with its declarations (level 0). */
int rtXmlEncStartSoapEnv(RtxContext* pctxt);

/* Writes the envelope end tag. */
int rtXmlEncEndSoapEnv(RtxContext* pctxt);

/* The envelope start, then the Body (1) or Fault (2) start tag left open. */
int rtXmlEncStartSoapElems(RtxContext* pctxt, int which);

/* The Body (1) or Fault (2) end tag, then the envelope end tag. */
int rtXmlEncEndSoapElems(RtxContext* pctxt, int which);

/* Into the open start tag: xmlns:xsi when writeDecl is TRUE or a value is
 * pending (unless this tag declares xsi already), then each pending value
 * (xsi:schemaLocation, xsi:noNamespaceSchemaLocation, xsi:type), escaped;
 * each value is written once and then dropped. A failure leaves the values
 * not yet written pending. */
int rtXmlEncXSIAttrs(RtxContext* pctxt, OSBOOL writeDecl);

#endif
