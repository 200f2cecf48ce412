/*
 * Locates the engine's shared library by trying to load candidate names, and creates adapter
 * objects matched to the flavour found. A request for an interface goes through one shared
 * template, which returns the cached object if there is one and otherwise runs discovery and picks
 * a creation function by the resulting code. The three encodings have separate cache slots, so
 * each runs its own discovery on first use. Destroying the factory releases the cached objects, so
 * callers must not keep the pointers beyond its lifetime.
 */
#include "vorpaifc/iVorpaFactory.h"

#include "common/DynamicLib.h"
#include "vorpaifc/iVorpaA_CCP_313asc.h"
#include "vorpaifc/iVorpaA_CCP_313uni.h"
#include "vorpaifc/iVorpaA_CCP_314.h"
#include "vorpaifc/iVorpaA_UTF8_313asc.h"
#include "vorpaifc/iVorpaA_UTF8_313uni.h"
#include "vorpaifc/iVorpaA_UTF8_314.h"
#include "vorpaifc/iVorpaW_uni_313asc.h"
#include "vorpaifc/iVorpaW_uni_313uni.h"
#include "vorpaifc/iVorpaW_uni_314.h"

namespace vorpaifc_2_11 {

namespace {

const char kLibVorpa3[] = "libvorpa3.so";
const char kLibVorpa[] = "libvorpa.so";

// Only tests loadability; the interface object opens its own handle on the same path later.
bool Loadable(const std::string& path) { return Common::DynamicLib(path.c_str()).Valid(); }

// Creation functions for one caller encoding, indexed by engine flavour. The tables below are
// initialised by position, so their entries must follow this field order.
template <class C>
struct Creators {
    iVorpaT<C>* (*v314)(const char*);
    iVorpaT<C>* (*v313asc)(const char*);
    iVorpaT<C>* (*v313uni)(const char*);
};

// A pointer to a function returning a derived class does not convert to one returning the base, so
// captureless lambdas perform the upcast.
const Creators<wchar_t> kUnicodeCreators = {
    [](const char* p) -> iVorpaT<wchar_t>* { return CreateiVorpaW_uni_314(p); },
    [](const char* p) -> iVorpaT<wchar_t>* { return CreateiVorpaW_uni_313asc(p); },
    [](const char* p) -> iVorpaT<wchar_t>* { return CreateiVorpaW_uni_313uni(p); },
};
const Creators<char> kUTF8Creators = {
    [](const char* p) -> iVorpaT<char>* { return CreateiVorpaA_UTF8_314(p); },
    [](const char* p) -> iVorpaT<char>* { return CreateiVorpaA_UTF8_313asc(p); },
    [](const char* p) -> iVorpaT<char>* { return CreateiVorpaA_UTF8_313uni(p); },
};
const Creators<char> kCCPCreators = {
    [](const char* p) -> iVorpaT<char>* { return CreateiVorpaA_CCP_314(p); },
    [](const char* p) -> iVorpaT<char>* { return CreateiVorpaA_CCP_313asc(p); },
    [](const char* p) -> iVorpaT<char>* { return CreateiVorpaA_CCP_313uni(p); },
};

template <class C>
iVorpaT<C>* Obtain(iVorpaFactory& factory, iVorpaT<C>*& member, const Creators<C>& creators,
                   bool searchCurrentModules, const char* dllDirectory) {
    // Once an object is cached, the search arguments have no effect: a later call naming another
    // directory still gets the first object.
    if (member != nullptr) return member;
    std::string path;
    switch (factory.GetVorpaDllPath(searchCurrentModules, dllDirectory, path)) {
        case kVorpa314:
            member = creators.v314(path.c_str());
            break;
        case kVorpa313asc:
            member = creators.v313asc(path.c_str());
            break;
        case kVorpa313uni:
            member = creators.v313uni(path.c_str());
            break;
        default:
            break;
    }
    return member;
}

// Taking the pointer by reference lets the factory's own field be reset after the object is gone.
template <class C>
void Release(iVorpaT<C>*& member) {
    if (member == nullptr) return;
    // iVorpaT does not derive from iFactoryManage, so this is a run-time cross-cast to the other
    // base of the concrete object.
    if (auto* managed = dynamic_cast<iFactoryManage*>(member)) managed->Delete();
    member = nullptr;
}

}  // namespace

iVorpaFactory* iVorpaFactory::Singleton() {
    // Built on the first call and destroyed at normal program exit, which also releases its
    // interfaces.
    static iVorpaFactory factory;
    return &factory;
}

iVorpaFactory::~iVorpaFactory() {
    Release(m_CCPInterface);
    Release(m_UTF8Interface);
    Release(m_UnicodeInterface);
}

iVorpaT<wchar_t>* iVorpaFactory::GetUnicodeInterface(bool searchCurrentModules,
                                                     const char* dllDirectory) {
    return Obtain(*this, m_UnicodeInterface, kUnicodeCreators, searchCurrentModules, dllDirectory);
}

iVorpaT<char>* iVorpaFactory::GetUTF8Interface(bool searchCurrentModules,
                                               const char* dllDirectory) {
    return Obtain(*this, m_UTF8Interface, kUTF8Creators, searchCurrentModules, dllDirectory);
}

iVorpaT<char>* iVorpaFactory::GetCCPInterface(bool searchCurrentModules, const char* dllDirectory) {
    return Obtain(*this, m_CCPInterface, kCCPCreators, searchCurrentModules, dllDirectory);
}

int iVorpaFactory::GetVorpaDllPath(bool searchCurrentModules, const char* dllDirectory,
                                   std::string& dllPath) {
    if (searchCurrentModules) {
        const int found = FindLibVorpaInCurrentModules(dllPath);
        if (found != kNoVorpaLibrary) return found;
    }
    // Also reached when the search by bare name found nothing; with a null directory the same two
    // names are then tried again.
    return FindLibVorpaViaTrialAndError(dllDirectory, dllPath);
}

// A bare file name first matches a library the process has already loaded, then the library
// search path.
int iVorpaFactory::FindLibVorpaInCurrentModules(std::string& dllPath) {
    dllPath = kLibVorpa3;
    if (Loadable(dllPath)) return kVorpa314;
    dllPath = kLibVorpa;
    // The flavour follows from the file name alone; the library is not inspected.
    if (Loadable(dllPath)) return kVorpa313asc;
    dllPath.clear();
    return kNoVorpaLibrary;
}

int iVorpaFactory::FindLibVorpaViaTrialAndError(const char* dllDirectory, std::string& dllPath) {
    // A directory "/opt/x" gives "/opt/x/libvorpa3.so"; null leaves the bare name, which the
    // loader resolves through its search path.
    const std::string prefix = dllDirectory != nullptr ? std::string(dllDirectory) + "/" : "";
    dllPath = prefix + kLibVorpa3;
    if (Loadable(dllPath)) return kVorpa314;
    dllPath = prefix + kLibVorpa;
    if (Loadable(dllPath)) return kVorpa313asc;
    return kNoVorpaLibrary;
}

}  // namespace vorpaifc_2_11
