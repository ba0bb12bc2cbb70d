/* rtXmlContext_test.cpp - XML information: defaults, setters, the status
 * texts, encode buffers and the record's reset and free. */
#include "xmlTestUtil.h"

#include <cstring>

// Checks the defaults the fixture's freshly initialized XML record holds before any setter runs:
// indent 3 with spaces, no byte order mark, state XMLENC_INIT, both digit facets at -1 (unset), no
// reader and a memBuf granule of 1024.
TEST_F(XmlWriterTest, InitGivesDefaults) {
    EXPECT_EQ(3, rtXmlGetIndent(pctxt));
    EXPECT_EQ(' ', rtXmlGetIndentChar(pctxt));
    EXPECT_FALSE(rtXmlGetWriteBOM(pctxt));
    EXPECT_EQ(XMLENC_INIT, ctxt.state);
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    ASSERT_NE(nullptr, pInfo);
    EXPECT_EQ(-1, pInfo->totalDigits);
    EXPECT_EQ(-1, pInfo->fractionDigits);
    EXPECT_EQ(nullptr, pInfo->pXmlReader);
    EXPECT_EQ(1024u, pInfo->memBuf.granule);
}

// Each XML status must map to exactly this registered text, placeholders included, and status -215
// must give no text at all.
TEST_F(XmlWriterTest, XmlStatusTextsAreRegistered) {
    struct {
        int status;
        const char* text;
    } cases[] = {
        {XML_E_GENERAL, "General error"},
        {XML_E_INVSYMBOL, "Invalid symbol is detected in '%s' at position %s"},
        {XML_E_IDNOTFOU,
         "Unexpected identifier encountered:\n   expected = '%s':%s,\n   parsed = '%s':%s"},
        {XML_E_INVTYPEINFO, "Unknown xsi:type '%s':%s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        RtxErrInfo info{};
        info.status = (int16_t)c.status;
        const char* text = rtxErrGetStatusText(&info);
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(c.text, text);
    }
    RtxErrInfo beyond{};
    beyond.status = -215;
    EXPECT_EQ(nullptr, rtxErrGetStatusText(&beyond));
}

TEST_F(XmlWriterTest, SettersAndOneShotValues) {
    // Turning the byte order mark on records the UTF-8 kind in bomKind; turning it off again makes
    // the getter report false.
    EXPECT_EQ(0, rtXmlSetWriteBOM(pctxt, TRUE));
    EXPECT_EQ(XMLBOM_UTF8, rtXmlGetCtxtAppInfo(pctxt)->bomKind);
    EXPECT_EQ(0, rtXmlSetWriteBOM(pctxt, FALSE));
    EXPECT_FALSE(rtXmlGetWriteBOM(pctxt));

    // Only encoding 0 is accepted: asking for 1 returns RTERR_NOTSUPP and leaves the stored
    // encoding at 0.
    EXPECT_EQ(RTERR_NOTSUPP, rtXmlSetEncoding(pctxt, 1));
    EXPECT_EQ(0, rtXmlGetCtxtAppInfo(pctxt)->encoding);

    // The second call does not replace a fraction digit count that is still pending, so 2 stays
    // and 5 is dropped; totalDigits stays unset at -1.
    rtXmlSetDigitsFacets(pctxt, -1, 2);
    rtXmlSetDigitsFacets(pctxt, -1, 5);
    EXPECT_EQ(2, rtXmlGetCtxtAppInfo(pctxt)->fractionDigits);
    EXPECT_EQ(-1, rtXmlGetCtxtAppInfo(pctxt)->totalDigits);

    const char loc[] = "urn:a a.xsd";
    rtXmlSetSchemaLocation(pctxt, "first");
    // The fragment setter copies only the first 5 characters of "urn:a a.xsd", giving "urn:a", and
    // replaces the earlier "first".
    rtXmlSetSchemaLocationByStrFrag(pctxt, loc, 5);
    EXPECT_STREQ("urn:a", rtXmlGetCtxtAppInfo(pctxt)->schemaLocation);

    // Switching formatting off also sets the indent to 0.
    EXPECT_EQ(0, rtXmlSetFormatting(pctxt, FALSE));
    EXPECT_EQ(0, rtXmlGetIndent(pctxt));
}

// rtxInitContext alone attaches no XML record, so the XML setters have nothing to write to.
TEST(XmlContextNoRecord, SettersRecordNotInitialized) {
    RtxContext ctxt;
    rtxInitContext(&ctxt);
    EXPECT_EQ(RTERR_NOTINIT, rtXmlSetIndent(&ctxt, 2));
    EXPECT_EQ(RTERR_NOTINIT, rtXmlSetXSITypeAttr(&ctxt, "t"));
    // Both refused setters log an error, so the list holds 2 entries.
    EXPECT_EQ(2u, rtxErrGetErrorCnt(&ctxt));
    // A getter without a record answers false instead of failing.
    EXPECT_FALSE(rtXmlGetWriteBOM(&ctxt));
    EXPECT_EQ(RTERR_NOTINIT, rtXmlSetDigitsFacets(&ctxt, 1, 1));
    EXPECT_EQ(2u, rtxErrGetErrorCnt(&ctxt)); /* not recorded */
    // Dropping the document header still works without a record because it only sets
    // RTXCTXT_NO_XML_DECL on the context itself.
    EXPECT_EQ(0, rtXmlSetEncDocHdr(&ctxt, FALSE));
    EXPECT_TRUE(ctxt.flags & RTXCTXT_NO_XML_DECL);
    rtxFreeContext(&ctxt);
}

TEST_F(XmlWriterTest, SetEncBufPtrInstallsAndReusesHeapBuffer) {
    // The fixture's context already has a 16384-byte heap buffer, zeroed at its first byte and in
    // buffer mode.
    EXPECT_EQ(16384u, ctxt.buffer.size);
    EXPECT_TRUE(ctxt.buffer.dynamic);
    EXPECT_EQ(0, ctxt.buffer.data[0]);
    EXPECT_TRUE(ctxt.flags & RTXCTXT_BUFFER_MODE);

    /* A second response on the same context reuses the buffer rather than
     * leaving 16 KB behind each time. */
    uint8_t* first = ctxt.buffer.data;
    // A half-written document is faked so that the next install can be seen rewinding both the
    // write index and the writer state.
    ctxt.buffer.byteIndex = 100;
    ctxt.state = XMLENC_CONTENT;
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 0));
    EXPECT_EQ(first, ctxt.buffer.data);
    EXPECT_EQ(0u, ctxt.buffer.byteIndex);
    EXPECT_EQ(XMLENC_INIT, ctxt.state);

    /* A grown buffer is kept for the next document up to 4 MB; a larger
     * one is given back. */
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 1 << 20));
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 0));
    // 1 MB (1 << 20) is within the 4 MB limit, so a later install with size 0 keeps it.
    EXPECT_EQ(1u << 20, ctxt.buffer.size);
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 8 << 20));
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 0));
    // 8 MB is over the limit, so the next install with size 0 falls back to the default 16384
    // bytes.
    EXPECT_EQ(16384u, ctxt.buffer.size);

    /* A caller's buffer frees the heap buffer installed before. */
    uint8_t* heapBuf = ctxt.buffer.data;
    uint8_t mine[64];
    memset(mine, 'x', sizeof(mine));
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, mine, sizeof(mine)));
    // The heap buffer no longer belongs to the context's memory heap once the caller's array
    // replaces it.
    EXPECT_FALSE(rtxMemHeapCheckPtr(pctxt, heapBuf));
    EXPECT_EQ(mine, ctxt.buffer.data);
    EXPECT_FALSE(ctxt.buffer.dynamic);
    // Installing a caller's buffer writes a 0 into its first byte, so it reads as an empty string
    // before anything is encoded.
    EXPECT_EQ(0, mine[0]);

    // A negative size is refused with RTERR_INVPARAM.
    EXPECT_EQ(RTERR_INVPARAM, rtXmlSetEncBufPtr(pctxt, nullptr, -1));
}

// A reset keeps the same record but puts the indent back to its default of 3. It keeps the pending
// fraction digits and drops the pending xsi type and every namespace scope.
TEST(XmlContextLife, ResetKeepsRecordAndPendingFacets) {
    RtxContext ctxt;
    ASSERT_EQ(0, rtXmlInitContext(&ctxt));
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(&ctxt);
    rtXmlSetIndent(&ctxt, 7);
    rtXmlSetDigitsFacets(&ctxt, -1, 3);
    rtXmlSetXSITypeAttr(&ctxt, "t");
    ASSERT_EQ(0, rtXmlNSPush(&ctxt));
    rtxResetContext(&ctxt);
    EXPECT_EQ(pInfo, rtXmlGetCtxtAppInfo(&ctxt));
    EXPECT_EQ(3, rtXmlGetIndent(&ctxt));
    EXPECT_EQ(3, pInfo->fractionDigits);
    EXPECT_EQ(nullptr, pInfo->xsiType);
    EXPECT_EQ(0, pInfo->nsScopeCount);
    EXPECT_EQ(nullptr, pInfo->nsScopeTop);
    /* Still usable after the reset. */
    ASSERT_EQ(0, rtXmlSetEncBufPtr(&ctxt, nullptr, 0));
    EXPECT_EQ(0, rtXmlEncStartDocument(&ctxt));
    rtxFreeContext(&ctxt);
}

// Freeing the context releases the record with its schema location, namespace list and scope,
// clears pXMLInfo and zeroes initCode.
TEST(XmlContextLife, FreeReleasesRecord) {
    RtxContext ctxt;
    ASSERT_EQ(0, rtXmlInitContext(&ctxt));
    rtXmlSetSchemaLocation(&ctxt, "urn:x x.xsd");
    ASSERT_NE(nullptr, rtXmlNSAddNamespace(&ctxt, nullptr, "p", "urn:p"));
    ASSERT_EQ(0, rtXmlNSPush(&ctxt));
    rtxFreeContext(&ctxt);
    EXPECT_EQ(nullptr, ctxt.pXMLInfo);
    EXPECT_EQ(0u, ctxt.initCode);
}

// The duplicate copies plain settings and makes its own copy of the xsi type string, which is why
// the two pointers differ. It also copies the namespace declarations.
TEST(XmlContextLife, DupCopiesSettingsAndDeclarations) {
    RtxContext src, dst;
    ASSERT_EQ(0, rtXmlInitContext(&src));
    rtxInitContext(&dst);
    rtXmlSetIndent(&src, 5);
    rtXmlSetXSITypeAttr(&src, "ex:T");
    ASSERT_NE(nullptr, rtXmlNSAddNamespace(&src, nullptr, "p", "urn:p"));
    RtXmlCtxtAppInfo* pDup = rtXmlCtxtAppInfoDup(&src, &dst);
    ASSERT_NE(nullptr, pDup);
    EXPECT_EQ(5, pDup->indent);
    EXPECT_STREQ("ex:T", pDup->xsiType);
    EXPECT_NE(rtXmlGetCtxtAppInfo(&src)->xsiType, pDup->xsiType);
    ASSERT_EQ(1u, pDup->namespaceList.count);
    EXPECT_STREQ("p", ((RtXmlNamespace*)pDup->namespaceList.head->data)->prefix);
    // dst takes over the duplicate, so freeing dst releases it together with dst.
    rtXmlSetCtxtAppInfo(&dst, pDup);
    rtxFreeContext(&dst);
    rtxFreeContext(&src);
}
