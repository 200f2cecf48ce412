// The plug-in's exported procedures, as the host calls them.
#ifndef VORPA_SIM_HOST_PLUGIN_H
#define VORPA_SIM_HOST_PLUGIN_H

#include <string>

#include "SharedLibrary.h"

namespace vorpahost {

struct Plugin {
    using Initialize = void (*)(const wchar_t* rHome);
    using ExecuteScript = void (*)(const wchar_t* script);
    using Terminate = void (*)();

    Initialize R_initialize = nullptr;
    ExecuteScript R_executeScript = nullptr;
    Terminate R_terminate = nullptr;

    // Throws HostError naming the library and the first procedure it lacks.
    static Plugin resolve(const SharedLibrary& library);
};

}  // namespace vorpahost

#endif
