#ifndef VORPA4R_VORPALOADER_H
#define VORPA4R_VORPALOADER_H

#include <array>
#include <map>
#include <string>
#include <vector>

#include "EngineTypes.h"
#include "VorpaFunctionTable.h"

namespace Vorpa {

typedef void* VorpaLibHandle;

// One engine function the loader may resolve.
class APIFunction {
  public:
    APIFunction(int offset, std::string functionName)
        : offset(offset), functionName(std::move(functionName)) {}
    const std::string& getFunctionName() const { return functionName; }
    int getOffset() const { return offset; }

  private:
    int offset;
    std::string functionName;
};

// Opens the engine library and resolves the table's functions lazily, by name.
class VorpaLoader {
  public:
    enum SupportedVorpaFunctions {
#define VORPA_ENUMERATOR(enumerator, ...) enumerator,
        VORPA_FUNCTIONS(VORPA_ENUMERATOR)
#undef VORPA_ENUMERATOR
            ALL
    };

    VorpaLoader();
    explicit VorpaLoader(std::wstring& path);
    ~VorpaLoader();
    VorpaLoader(const VorpaLoader&) = delete;
    VorpaLoader& operator=(const VorpaLoader&) = delete;

    bool Load(std::wstring& path);
    bool Unload();
    bool Reload();
    bool IsLoaded() const { return m_Library != nullptr; }
    std::wstring LastError() const { return m_LastError; }
    // Why the last load failed, for a user: the dynamic loader's message, or the engine
    // functions a library lacks.
    std::wstring FailureReason() const { return m_FailureReason; }

#define VORPA_ACCESSOR(enumerator, operation, symbol, ...) \
    decltype(&::symbol) operation() { return GetVorpaFunctionCC<decltype(&::symbol)>(enumerator); }
    VORPA_FUNCTIONS(VORPA_ACCESSOR)
#undef VORPA_ACCESSOR

  private:
    void PopulateFunctionNameOffsets();
    // Opens the library at `narrowPath`; `path` is the caller's text of it, for messages.
    bool Open(const std::string& narrowPath, const std::wstring& path);
    // The engine functions the package calls that the loaded library does not export.
    std::vector<std::string> MissingFunctions();
    void StoreLastError(std::wstring error) { m_LastError = std::move(error); }
    // The cache is consulted before the table: the table never changes, so this returns
    // exactly what a table lookup first would, without a map search on every engine call.
    void* Resolve(SupportedVorpaFunctions function) {
        if (m_Library && function >= 0 && function < ALL && m_Functions[function])
            return m_Functions[function];
        return ResolveByName(function);
    }
    void* ResolveByName(SupportedVorpaFunctions function);

    template <typename F>
    F GetVorpaFunctionCC(SupportedVorpaFunctions function) {
        return reinterpret_cast<F>(Resolve(function));
    }

    std::map<SupportedVorpaFunctions, APIFunction> m_VorpaFunctions;
    VorpaLibHandle m_Library = nullptr;
    std::wstring m_Path;
    // Where the last library loaded is opened again: its path as loaded, with the working
    // directory of the load in front of a relative one.
    std::string m_ReopenPath;
    // One slot per table row: the enumeration counts the rows.
    std::array<void*, ALL> m_Functions{};
    static_assert(std::tuple_size<decltype(m_Functions)>::value >= ALL,
                  "every row of the function table has a slot in the loader's cache");
    std::wstring m_LastError;
    std::wstring m_FailureReason;
};

}  // namespace Vorpa

#endif
