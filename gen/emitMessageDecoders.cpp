/* emitMessageDecoders.cpp - writes the message decoders of module
 * <module>Dec: for every test, in table order, XmlDec_Echo<T>RequestMessage
 * and then XmlDec_Echo<T>ResponseMessage, split over the sources
 * <module>DecMsg_N.cpp; and <module>DecMsg.h, the list of the tests in
 * table order as an X-macro for code that handles every test alike.
 *
 * All decoders are one template filled with the test's names: the
 * decoder walks the SOAP envelope (1.1 or 1.2, the two alike), passes over
 * a Header without child elements, finds the Body and hands the echo
 * element to the element decoder XmlDT_echo<T>_ELEM; after the envelope
 * only white space, comments and processing instructions may follow, so
 * that a request holding more than one document is refused rather than
 * read in part. Every failing step
 * returns its status with an error entry of its own line. An envelope
 * without a Body is refused like an empty Body (-209): decoding nothing
 * would leave the members the initializer does not set to whatever they
 * held before. A pull reader that cannot be created is reported at once.
 *
 * The emitter counts the decoders it writes and the tests it writes them
 * for, and fails generation when the model expects other counts. */
#include "emit.h"
#include "names.h"
#include "printer.h"

#include <cctype>

namespace echogen {

namespace {

/* One message decoder: $decoder$ fills the message record $record$. */
const char kMessageDecoder[] =
    R"(int $decoder$(RtxContext* pctxt, $record$* pvalue)
{
    static const RtXmlElemDescr soaptab[] = {
        {"Header", 6, XMLRD_NS_SOAPENV, 0},
        {"Body", 4, XMLRD_NS_SOAPENV, 1},
    };
    static const RtXmlElemDescr elemtab[] = {
        {$echoText$, $echoLen$, $target$, 0},
    };
    static const RtXmlGroupDescr groupDesc[] = {
        {0, 1, -1},
    };
    int elemID;
    int stat = rtXmlpCreateReader(pctxt);
    $init$(pctxt, pvalue);
    if (stat != 0) {
        return LOG_RTERR(pctxt, stat);
    }
    rtXmlpSetNamespaceTable(pctxt, $nstable$, $nstable$_COUNT);

    stat = rtXmlpMatchStartTag(pctxt, "Envelope", XMLRD_NS_SOAPENV);
    if (stat != 0) {
        return LOG_RTERR(pctxt, stat);
    }
    elemID = rtXmlpGetNextElemID(pctxt, soaptab, 2, -1, FALSE);
    if (elemID < 0) {
        return LOG_RTERR(pctxt, elemID);
    }
    if (elemID == 0) {
        /* passed over (CDATA sections too); a child element in it fails
           the end-tag match */
        stat = rtXmlpMatchEndTagPassingCData(pctxt, -1); /* Header */
        if (stat != 0) {
            return LOG_RTERR(pctxt, stat);
        }
        rtXmlpSetNamespaceTable(pctxt, $nstable$, $nstable$_COUNT);
        elemID = rtXmlpGetNextElemID(pctxt, &soaptab[1], 1, -1, FALSE);
        if (elemID < 0) {
            return LOG_RTERR(pctxt, elemID);
        }
    }
    if (elemID != 1) {
        /* the envelope ended without a Body: nothing to echo */
        return LOG_RTERRNEW(pctxt, XML_E_ELEMSMISRQ);
    }

    /* Body: exactly the echo element */
    rtXmlpSetNamespaceTable(pctxt, $nstable$, $nstable$_COUNT);
    stat = rtXmlpGetNextSeqElemID(pctxt, elemtab, groupDesc, 0, 0);
    if (stat != 0) {
        return LOG_RTERR(pctxt, stat);
    }
    /* the echo element is not nillable, and no record holds nil */
    stat = rtXmlpRefuseXSINil(pctxt);
    if (stat != 0) {
        return LOG_RTERR(pctxt, stat);
    }
    stat = $elemDecoder$(pctxt, &pvalue->$member$);
    if (stat != 0) {
        return LOG_RTERR(pctxt, stat);
    }
    stat = rtXmlpMatchEndTag(pctxt, -1); /* $echo$ */
    if (stat != 0) {
        return LOG_RTERR(pctxt, stat);
    }
    stat = rtXmlpMatchEndTag(pctxt, -1); /* Body */
    if (stat != 0) {
        return LOG_RTERR(pctxt, stat);
    }
    stat = rtXmlpMatchEndTag(pctxt, -1); /* Envelope */
    if (stat != 0) {
        return LOG_RTERR(pctxt, stat);
    }
    /* nothing but blanks, comments and PIs after it */
    stat = rtXmlpMatchEndDocument(pctxt);
    if (stat != 0) {
        return LOG_RTERR(pctxt, stat);
    }
    return 0;
}
)";

class MessageDecodersEmitter {
  public:
    MessageDecodersEmitter(const Schema& s, const EmitOptions& options)
        : s_(s), m_(*s.model), options_(options), module_(decoderModule(m_.module)) {}

    std::vector<GeneratedFile> run() {
        SourceSplitter split(options_, module_ + "Msg", prologue(), kPiecesPerFile);
        long decoders = 0;
        for (size_t i = 0; i < m_.tests.size(); i++) {
            const Test& t = m_.tests[i];
            if (t.row != static_cast<int>(i)) {
                fail(t.loc, "test '" + t.name + "' is not at its table row");
            }
            for (bool request : {true, false}) {
                decoder(split.piece(), t, request);
                decoders++;
            }
        }
        checkCounts(s_, {{"dec_message_decoders", decoders},
                         {"tests", static_cast<long>(m_.tests.size())}});
        std::vector<GeneratedFile> files = split.files();
        files.push_back({module_ + "Msg.h", testList()});
        return files;
    }

  private:
    /* Decoders per source file: small enough that the sources build in
     * parallel, large enough that the module stays a handful of files. */
    static constexpr int kPiecesPerFile = 48;

    std::string prologue() const {
        return sourcePrologue(m_, module_ + "Msg_N.cpp", "message decoders of the test messages.",
                              "#define RTX_THIS_MODULE \"$module$\"\n"
                              "\n"
                              "#include \"$module$.h\"\n"
                              "#include \"rtXmlErrCodes.h\"\n"
                              "#include \"rtXmlp.h\"\n"
                              "#include \"rtxError.h\"\n",
                              {{"module", module_}});
    }

    void decoder(Printer& p, const Test& t, bool request) {
        std::string msg = request ? requestMessage(t.name) : responseMessage(t.name);
        std::string echo = echoElementName(t.name);
        std::string which = request ? ", request message" : ", response message";
        p.print("\n$ref$", {{"ref", modelRef(m_, "test", t.name + which, t.loc)}});
        p.print(kMessageDecoder, {{"decoder", msgDecoder(msg)},
                                  {"record", msg},
                                  {"init", initFunction(msg)},
                                  {"echo", echo},
                                  {"echoText", cString(echo)},
                                  {"echoLen", std::to_string(echo.size())},
                                  {"target", std::to_string(m_.targetNs)},
                                  {"nstable", m_.nsTable},
                                  {"elemDecoder", typeDecoder(elementRecord(echo))},
                                  {"member", echo}});
    }

    std::string testList() const {
        Printer p;
        p.setTrace(options_.trace);
        printBanner(p, m_, module_ + "Msg.h", "the tests in table order.");
        p.print(
            "#ifndef $guard$\n"
            "#define $guard$\n"
            "\n"
            "/* X(T) for every test name T, row 0 first: the messages of test T are\n"
            " * Echo##T##RequestMessage and Echo##T##ResponseMessage. */\n"
            "#define $macro$(X) \\\n",
            {{"guard", headerGuard(module_ + "Msg")}, {"macro", testListMacro(module_ + "Msg")}});
        for (size_t i = 0; i < m_.tests.size(); i++) {
            p.print("    X($name$)$more$\n",
                    {{"name", m_.tests[i].name}, {"more", i + 1 < m_.tests.size() ? " \\" : ""}});
        }
        p.print("\n#endif\n");
        return p.text();
    }

    const Schema& s_;
    const Model& m_;
    const EmitOptions& options_;
    std::string module_;
};

} // namespace

std::vector<GeneratedFile> emitMessageDecoders(const Schema& schema, const EmitOptions& options) {
    return MessageDecodersEmitter(schema, options).run();
}

} // namespace echogen
