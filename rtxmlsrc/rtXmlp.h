/* rtXmlp.h - the pull-parser interface that generated decoders drive: the
 * reader access, tag matching, element and attribute lookups, and the
 * typed, text, list and raw value decoders. */
#ifndef RTXMLP_H
#define RTXMLP_H

#include "rtXmlNamespace.h"
#include "rtXmlpCreateReader.h"
#include "rtXmlpDecAny.h"
#include "rtXmlpDecAnyElem.h"
#include "rtXmlpDecBigInt.h"
#include "rtXmlpDecBool.h"
#include "rtXmlpDecDecimal.h"
#include "rtXmlpDecDouble.h"
#include "rtXmlpDecDynBase64Str.h"
#include "rtXmlpDecDynHexStr.h"
#include "rtXmlpDecInt.h"
#include "rtXmlpDecInt64.h"
#include "rtXmlpDecStrList.h"
#include "rtXmlpDecUInt.h"
#include "rtXmlpDecUInt64.h"
#include "rtXmlpDecXSIAttr.h"
#include "rtXmlpDecXmlStr.h"
#include "rtXmlpEvent.h"
#include "rtXmlpGetAttributeCount.h"
#include "rtXmlpGetAttributeID.h"
#include "rtXmlpGetNextElem.h"
#include "rtXmlpGetNextElemID.h"
#include "rtXmlpHasAttributes.h"
#include "rtXmlpMatch.h"
#include "rtXmlpSelectAttribute.h"
#include "rtXmlpTypeHint.h"

#endif
