// The engine's C records and function signatures, from the package's copy of the engine
// contract rather than from any engine header: the package must work against whichever
// libvorpa3.so it is given, and builds from its own folder.
#ifndef VORPA4R_ENGINETYPES_H
#define VORPA4R_ENGINETYPES_H

#include "vorpa_engine.h"

namespace Vorpa {

// The bytes a function's arguments take, as the table lists them. Only the type is looked
// at: the package never links against an engine function.
template <class F>
struct ArgumentBytes;
template <class R, class... A>
struct ArgumentBytes<R (*)(A...)> {
    static constexpr int value = (0 + ... + static_cast<int>(sizeof(A)));
};

}  // namespace Vorpa

#endif
