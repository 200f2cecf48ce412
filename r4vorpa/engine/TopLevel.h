// R's top-level protection around a piece of the plug-in's own work in R. An R error inside
// it (or any other jump to R's top level: an interrupt, an allocation failure) ends the body
// there and comes back as false, instead of jumping into a frame of the host that is long gone.
#pragma once

#include "engine/RApi.h"

namespace r4vorpa {

// The body may be left half-way by R's jump: it must not own anything that needs destroying.
// On an R that lacks the protection the body runs unprotected.
template <typename Body>
bool inTopLevel(const RApi& r, Body& body) {
    if (r.R_ToplevelExec == nullptr) {
        body();
        return true;
    }
    return r.R_ToplevelExec([](void* data) { (*static_cast<Body*>(data))(); }, &body) != 0;
}

}  // namespace r4vorpa
