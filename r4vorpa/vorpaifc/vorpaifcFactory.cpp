/*
 * Forwards each free function to the getter of the same name on the single iVorpaFactory instance,
 * passing arguments and result through unchanged. Callers can get an interface this way without
 * including iVorpaFactory.h.
 */
#include "vorpaifc/vorpaifcFactory.h"

#include "vorpaifc/iVorpaFactory.h"

namespace vorpaifc_2_11 {

iVorpaT<wchar_t>* getUnicodeInterface(bool searchCurrentModules, const char* dllDirectory) {
    return iVorpaFactory::Singleton()->GetUnicodeInterface(searchCurrentModules, dllDirectory);
}

iVorpaT<char>* getUTF8Interface(bool searchCurrentModules, const char* dllDirectory) {
    return iVorpaFactory::Singleton()->GetUTF8Interface(searchCurrentModules, dllDirectory);
}

iVorpaT<char>* getCCPInterface(bool searchCurrentModules, const char* dllDirectory) {
    return iVorpaFactory::Singleton()->GetCCPInterface(searchCurrentModules, dllDirectory);
}

}  // namespace vorpaifc_2_11
