#include "engine/HostErrors.h"

#include <cstdio>
#include <string>

#include "engine/LocaleText.h"
#include "vorpaifc/iVorpaFactory.h"
#include "vorpaifc/iVorpaT.h"

namespace r4vorpa {

namespace {
constexpr int errorSeverity = 1;

std::wstring messageOf(const std::exception& e) {
    if (const auto* decoded = dynamic_cast<const DecodedFailure*>(&e)) return decoded->decoded();
    try {
        return toWide(e.what());
    } catch (const std::exception&) {
        return toWideLossy(e.what());
    }
}

void raise(const wchar_t* where, const std::wstring& message) noexcept {
    try {
        vorpaifc_2_11::iVorpaT<wchar_t>* vorpa = getVorpa();
        if (vorpa == nullptr) return;
        vorpa->ErrorRaise(errorSeverity, message.c_str(), where);
    } catch (...) {
        // The engine was found but cannot take the error (it lacks its error function, for
        // one): the person running the model still learns of it.
        std::fprintf(stderr, "r4vorpa: %ls: %ls\n", where, message.c_str());
    }
}
}  // namespace

vorpaifc_2_11::iVorpaT<wchar_t>* getVorpa() {
    static vorpaifc_2_11::iVorpaT<wchar_t>* g_Vorpa = nullptr;
    if (g_Vorpa == nullptr)
        g_Vorpa = vorpaifc_2_11::iVorpaFactory::Singleton()->GetUnicodeInterface(true, nullptr);
    return g_Vorpa;
}

void handleException(const wchar_t* where, const std::exception& e) noexcept {
    try {
        raise(where, messageOf(e));
    } catch (...) {
        // Only memory exhaustion gets here; there is no way left to report anything.
    }
}

void handleUnknownException(const wchar_t* where) noexcept {
    try {
        raise(where, L"unknown exception occurred");
    } catch (...) {
    }
}

}  // namespace r4vorpa
