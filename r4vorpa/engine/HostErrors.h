// Errors of the exported procedures, raised in the host's running model through the
// host-API adapter. Nothing here lets an exception reach the host.
#pragma once

#include <exception>

namespace vorpaifc_2_11 {
template <class C>
class iVorpaT;
}

namespace r4vorpa {

// The host interface, or null when no engine library is reachable; only a found interface
// is remembered.
vorpaifc_2_11::iVorpaT<wchar_t>* getVorpa();

// Raise the exception's text (or "unknown exception occurred") with severity 1 and the
// procedure name as location. A text that is not valid in the locale is raised with its
// undecodable bytes replaced; an error the host cannot take is written to standard error.
void handleException(const wchar_t* where, const std::exception& e) noexcept;
void handleUnknownException(const wchar_t* where) noexcept;

// Runs the body; reports whatever it throws and returns normally. Without a host interface
// the error is dropped.
template <typename Body>
void guarded(const wchar_t* where, Body&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        handleException(where, e);
    } catch (...) {
        handleUnknownException(where);
    }
}

}  // namespace r4vorpa
