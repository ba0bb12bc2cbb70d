/* rtXmlEncoder.h - everything generated encoders use of the XML writer:
 * XML information, namespaces, elements, text and attributes, raw XML,
 * documents and the SOAP envelope. */
#ifndef RTXMLENCODER_H
#define RTXMLENCODER_H

#include "rtXmlContext.h"
#include "rtXmlEncAny.h"
#include "rtXmlEncDocument.h"
#include "rtXmlEncSoap.h"
#include "rtXmlEncStartElement.h"
#include "rtXmlEncString.h"
#include "rtXmlNamespace.h"

#endif
