#ifndef VORPA4R_VORPAEXCEPTION_H
#define VORPA4R_VORPAEXCEPTION_H

#include <memory>
#include <stdexcept>
#include <string>

namespace Vorpa {

class IVorpa;

// A failed engine call (its text is the engine's last error) or a fault in the data.
class VorpaException : public std::runtime_error {
  public:
    VorpaException(std::string traceMsg, std::shared_ptr<IVorpa> vorpa);
    explicit VorpaException(std::string message);

    static std::string generateVorpaException(std::string& traceMsg, std::shared_ptr<IVorpa> vorpa);
};

// A label that its set lacks (and, in mode 1, could not be added).
class UnknownLabelException : public VorpaException {
  public:
    using VorpaException::VorpaException;
};

}  // namespace Vorpa

#endif
