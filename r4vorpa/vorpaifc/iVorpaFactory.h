#pragma once

#include <string>

#include "vorpaifc/iVorpaT.h"
#include "vorpaifc/vorpaifcFactory.h"

namespace vorpaifc_2_11 {

// What discovery found, and so which engine generation the interface objects are made for.
enum VorpaFlavour : int {
    kNoVorpaLibrary = 0,
    kVorpa314 = 1,     // "libvorpa3.so"
    kVorpa313asc = 2,  // "libvorpa.so": 3.13 narrow-character engine
    kVorpa313uni = 3,  // 3.13 wide-character engine: never reported by discovery
};

// Finds the engine library of the host process and hands out at most one interface object per
// caller encoding (wide, UTF-8, the locale's code page), which it owns until it is destroyed.
// Singleton() is the process-wide factory; further instances serve tests of discovery.
class iVorpaFactory {
  public:
    static iVorpaFactory* Singleton();

    iVorpaFactory() = default;
    ~iVorpaFactory();
    iVorpaFactory(const iVorpaFactory&) = delete;
    iVorpaFactory& operator=(const iVorpaFactory&) = delete;

    // The cached object of the encoding, or a new one for the library discovery finds; null
    // when none is found, in which case the next call searches again. dllDirectory, when
    // given, is where the library files are looked for.
    iVorpaT<wchar_t>* GetUnicodeInterface(bool searchCurrentModules, const char* dllDirectory);
    iVorpaT<char>* GetUTF8Interface(bool searchCurrentModules, const char* dllDirectory);
    iVorpaT<char>* GetCCPInterface(bool searchCurrentModules, const char* dllDirectory);

    // Discovery: each gives a VorpaFlavour code and leaves the path found (or last tried) in
    // dllPath. The newer library name is always tried first.
    int GetVorpaDllPath(bool searchCurrentModules, const char* dllDirectory, std::string& dllPath);
    int FindLibVorpaInCurrentModules(std::string& dllPath);
    int FindLibVorpaViaTrialAndError(const char* dllDirectory, std::string& dllPath);

  private:
    iVorpaT<char>* m_CCPInterface = nullptr;
    iVorpaT<char>* m_UTF8Interface = nullptr;
    iVorpaT<wchar_t>* m_UnicodeInterface = nullptr;
};

}  // namespace vorpaifc_2_11
