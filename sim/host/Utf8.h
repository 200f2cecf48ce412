// Text conversion of the host's own: script files, paths and what it prints are UTF-8
// whatever the process locale is, and the engine's C interface speaks wide characters.
#ifndef VORPA_SIM_HOST_UTF8_H
#define VORPA_SIM_HOST_UTF8_H

#include <stdexcept>
#include <string>

namespace vorpahost {

class NotUtf8 : public std::runtime_error {
  public:
    NotUtf8() : std::runtime_error("text is not valid UTF-8") {}
};

// Throws NotUtf8 for ill-formed input.
std::wstring fromUtf8(const std::string& text);
// A wide character that is no Unicode scalar value becomes U+FFFD: output must go on.
std::string toUtf8(const std::wstring& text);

}  // namespace vorpahost

#endif
