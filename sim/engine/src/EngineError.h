// The failure of one engine call: the C functions turn it into a 0 result and the last error.
#ifndef VORPA_SIM_ENGINE_ERROR_H
#define VORPA_SIM_ENGINE_ERROR_H

#include <string>

namespace vorpasim {

// Codes reported through VorpaAPILastErrorW. Callers only show them, so they group the
// failures by cause rather than by function.
enum class ErrorCode : int {
    None = 0,
    NoProject = 1,
    ProjectAlreadyOpen = 2,
    ProjectFile = 3,
    UnknownIdentifier = 4,
    UnknownHandle = 5,
    WrongIdentifierType = 6,
    ElementNotInSet = 7,
    BadValue = 8,
    BadArgument = 9,
    OrdinalOutOfRange = 10,
    Internal = 99,
};

class EngineError {
  public:
    EngineError(ErrorCode code, std::wstring message)
        : m_Code(code), m_Message(std::move(message)) {}
    ErrorCode code() const { return m_Code; }
    const std::wstring& message() const { return m_Message; }

  private:
    ErrorCode m_Code;
    std::wstring m_Message;
};

}  // namespace vorpasim

#endif
