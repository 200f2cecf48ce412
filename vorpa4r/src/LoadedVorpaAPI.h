/*
 * Passes engine calls on to the functions whose addresses a loader holds, and declares the
 * factories that hand out such a facade only once its library has loaded.
 */
#ifndef VORPA4R_LOADEDVORPAAPI_H
#define VORPA4R_LOADEDVORPAAPI_H

#include <memory>
#include <string>

#include "IVorpa.h"
#include "VorpaLoader.h"

namespace Vorpa {

// The facade over a library opened by a VorpaLoader.
class LoadedVorpaAPI : public IVorpa {
  public:
    explicit LoadedVorpaAPI(std::wstring path);
    LoadedVorpaAPI(const LoadedVorpaAPI&) = delete;
    LoadedVorpaAPI& operator=(const LoadedVorpaAPI&) = delete;

    // The result of the last load by the constructor or Reload. ProjectClose reopens the library
    // without updating it, so IsLibraryLoaded, which asks the loader, gives the present state.
    bool IsAPILoaded() const { return m_IsLoaded; }
    bool Reload(std::wstring path) override;
    bool IsLibraryLoaded() const override { return m_Loader->IsLoaded(); }
    std::wstring LoadFailure() const override { return m_Loader->FailureReason(); }
    // Written by hand because it also reopens the library. It returns 0 only when the close
    // function is missing, and 1 otherwise, whatever the engine's own call returned.
    int ProjectClose(int handle, int interactive) override;
    bool ReadsValueArrays() override { return m_Loader->ValueNextMultiW() != nullptr; }
    bool WritesValueArrays() override { return m_Loader->ValueAssignMultiW() != nullptr; }

// Each list entry becomes one override. The address is fetched anew at every call, since a reload
// may change it, and a missing function gives 0 instead of a call through null.
#define VORPA_FORWARD(enumerator, operation, symbol, parameters, arguments) \
    int operation parameters override {                                     \
        auto function = m_Loader->operation();                              \
        return function ? function arguments : 0;                           \
    }
    VORPA_FORWARDED_FUNCTIONS(VORPA_FORWARD)
#undef VORPA_FORWARD

  private:
    std::unique_ptr<VorpaLoader> m_Loader;
    bool m_IsLoaded = false;
};

// Makes loaded facades; an engine that cannot be loaded gives an empty pointer, and the
// reason in `failure` when one is given.
class VorpaAPI {
  public:
    static std::shared_ptr<IVorpa> getSharedVorpaAPI(std::wstring vorpaLibPath,
                                                     std::wstring* failure = nullptr);
    static std::unique_ptr<IVorpa> getVorpaAPI(std::wstring vorpaLibPath,
                                               std::wstring* failure = nullptr);
};

}  // namespace Vorpa

#endif
