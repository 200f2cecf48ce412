/*
 * Builds the text of an exception from the engine's last error, or from the caller's trace text
 * where no engine is given or it reports none.
 */
#include "VorpaException.h"

#include "IVorpa.h"
#include "TextConversion.h"

namespace Vorpa {

VorpaException::VorpaException(std::string traceMsg, std::shared_ptr<IVorpa> vorpa)
    : std::runtime_error(generateVorpaException(traceMsg, std::move(vorpa))) {}

VorpaException::VorpaException(std::string message) : std::runtime_error(message) {}

std::string VorpaException::generateVorpaException(std::string& traceMsg,
                                                   std::shared_ptr<IVorpa> vorpa) {
    int code = 0;
    wchar_t buffer[512] = {0};
    if (vorpa && vorpa->APILastError(&code, buffer)) {
        // Ends the text even if the engine filled the whole buffer.
        buffer[511] = L'\0';
        return "vorpaerror " + std::to_string(code) + ": " + toNarrowText(buffer);
    }
    return "[" + traceMsg + "]::" + "unknown vorpaerror";
}

}  // namespace Vorpa
