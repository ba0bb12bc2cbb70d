/* rtXmlpCreateReader.h - creation and access of a context's pull reader. */
#ifndef RTXMLPCREATEREADER_H
#define RTXMLPCREATEREADER_H
#include "rtXmlPull.h"

/* Prepares the context's pull reader for a new document over the context's
 * current input (stream, or buffer), creating it on first use and resetting
 * it afterwards; the first event is read. Turns the process-wide diagnostic
 * switch on when diagnostics are on for the context. The reset also removes
 * the namespace URI table. Returns 0, or -47 (recorded) when the reader
 * cannot be created. The context must carry its XML information. */
int rtXmlpCreateReader(RtxContext* pctxt);

/* The context's reader, created first when there is none. The context must
 * carry its XML information and the creation must succeed; otherwise the
 * process ends through rtxErrAssertionFailed. */
RtXmlReader* rtXmlpGetReader(RtxContext* pctxt);

#endif
