/* emitDecodersStub.cpp - stand-in for the structure decoder shapes until
 * emitDecodersStruct.cpp defines emitStructDecoder: each such decoder runs
 * its attribute step and fails with "operation not supported". Delete this
 * file in the commit that adds emitDecodersStruct.cpp. */
#include "emitDecoders.h"

#include "names.h"

namespace echogen {

__attribute__((weak)) void emitStructDecoder(DecoderEmit& e, const Layout& l) {
    e.piece();
    printDecoderHead(e, typeDecoder(l.name), l.name, "not decoded yet");
    DecoderTables attrsOnly;
    attrsOnly.attrs = decoderTables(e.schema, l).attrs;
    printTables(e, attrsOnly);
    printAttrStep(e, l, attrStepOf(l), "&pvalue->nsAttrs");
    e.p().print("    (void)stat;\n"
                "    (void)pvalue;\n"
                "    return LOG_RTERRNEW(pctxt, RTERR_NOTSUPP);\n"
                "}\n");
}

} // namespace echogen
