// The host as the engine library that the host process has loaded shows it, reached through
// the host-API adapter.
#pragma once

#include "engine/HostLink.h"

namespace r4vorpa {

// The one link of the plug-in; lives as long as the plug-in is loaded.
HostLink& engineHostLink();

}  // namespace r4vorpa
