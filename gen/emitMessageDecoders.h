/* emitMessageDecoders.h - the message decoders XmlDec_ of the decoder
 * module: one per test message, in test table order, split over
 * <module>DecMsg_N.cpp, and <module>DecMsg.h with the test list. */
#ifndef ECHOGEN_EMITMESSAGEDECODERS_H
#define ECHOGEN_EMITMESSAGEDECODERS_H

#include "emit.h"

namespace echogen {

std::vector<GeneratedFile> emitMessageDecoders(const Schema& schema, const EmitOptions& options);

} // namespace echogen

#endif
