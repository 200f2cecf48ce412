#include "VorpaFacilities.h"

#include <iostream>
#include <stdexcept>

#include "LoadedVorpaAPI.h"
#include "RText.h"
#include "RValue.h"
#include "ReadTable.h"
#include "TextConversion.h"
#include "VorpaException.h"
#include "WriteTable.h"

namespace Vorpa {

namespace {
// Messages go to the process's standard output as narrow text: writing wide text would
// switch stdout to wide orientation, and R's own narrow output to it would be lost.
void printLine(const std::string& text) { std::cout << text << std::endl; }

const char* const NoSpaceMessage = "You need to load lib Vorpa dll & open an Vorpa Project first..";

// Through R's own warning(), unwind-protected: where the caller turns warnings into errors,
// the C++ frames are left before R jumps.
void warnValuesAsDouble(const std::wstring& identifierName) {
    Rcpp::CharacterVector message(1);
    SET_STRING_ELT(message, 0,
                   R::wideToCharsxp(L"Identifier " + identifierName +
                                    L" holds -2147483648, which is NA among R's integers: its "
                                    L"values are returned as double"));
    Rcpp::Function warning("warning", R_BaseNamespace);
    warning(message, Rcpp::Named("call.") = false);
}

// Empties the set cache when a multi-dimensional write ends, whether it succeeded or not:
// the next call then sees the engine's sets as they are (labels added in mode 1 included)
// and no set keeps the mode of this call.
class SetCacheReset {
  public:
    explicit SetCacheReset(VorpaSpace& space) : m_Space(space) {}
    ~SetCacheReset() { m_Space.clear(); }
    SetCacheReset(const SetCacheReset&) = delete;
    SetCacheReset& operator=(const SetCacheReset&) = delete;

  private:
    VorpaSpace& m_Space;
};
}  // namespace

VorpaResources::~VorpaResources() {
    cleanSpace();
    m_SharedVorpaAPI.reset();
}

bool VorpaResources::loadVorpaAPI(std::wstring vorpaLibPath) {
    if (m_SharedVorpaAPI) {
        if (m_Space) m_Space->clear();
        if (m_ProjectHandle != 0) m_SharedVorpaAPI->ProjectClose(m_ProjectHandle, 0);
        m_ProjectHandle = 0;
        if (!m_SharedVorpaAPI->Reload(vorpaLibPath)) return false;
        if (m_Space) m_Space->setVorpaAPI(m_SharedVorpaAPI);
    }
    m_SharedVorpaAPI = VorpaAPI::getSharedVorpaAPI(vorpaLibPath);
    if (!m_SharedVorpaAPI) return false;
    m_Space.reset(new VorpaSpace(m_SharedVorpaAPI));
    return true;
}

VorpaSpace* VorpaResources::getSpace() {
    if (m_Space) return m_Space.get();
    m_SharedVorpaAPI = VorpaAPI::getSharedVorpaAPI(L"libvorpa3.so");
    if (!m_SharedVorpaAPI) {
        printLine("Couldnt load libvorpa3.so");
        return nullptr;
    }
    m_Space.reset(new VorpaSpace(m_SharedVorpaAPI));
    return m_Space.get();
}

void VorpaResources::cleanSpace() {
    if (!m_Space) return;
    std::unique_ptr<VorpaSpace> space(std::move(m_Space));
    space->setProjectIsClosed(m_ProjectHandle == 0);
    space.reset();
}

VorpaEnvironmentState& VorpaEnvironmentState::getInstance() {
    static VorpaEnvironmentState instance;
    return instance;
}

VorpaResources& VorpaEnvironmentState::getVorpaResources() {
    static VorpaResources resources;
    return resources;
}

}  // namespace Vorpa

using Vorpa::VorpaEnvironmentState;
using Vorpa::VorpaResources;

// [[Rcpp::export]]
bool LoadVorpa(std::wstring path) {
    if (!VorpaEnvironmentState::getVorpaResources().loadVorpaAPI(path)) {
        Vorpa::printLine("Couldn't load VORPA library in " + Vorpa::toNarrowText(path));
        return false;
    }
    return true;
}

// [[Rcpp::export]]
bool OpenProject(std::wstring projectPath) {
    VorpaResources& resources = VorpaEnvironmentState::getVorpaResources();
    if (!resources.getVorpaAPI()) {
        Vorpa::printLine("Load Vorpa library first..");
        return false;
    }
    int handle = 0;
    if (!resources.getVorpaAPI()->ProjectOpen(const_cast<wchar_t*>(projectPath.c_str()), &handle) ||
        handle == 0)
        return false;
    resources.setProjectHandle(handle);
    return true;
}

// [[Rcpp::export]]
bool LoadVorpaAndOpenProject(std::wstring path, std::wstring projectPath) {
    if (!LoadVorpa(path)) return false;
    return OpenProject(projectPath);
}

// [[Rcpp::export]]
bool CloseProject() {
    VorpaResources& resources = VorpaEnvironmentState::getVorpaResources();
    if (!resources.getVorpaAPI()) return false;
    if (resources.getProjectHandle() != 0) resources.cleanSpace();
    if (resources.getProjectHandle() == 0) return false;
    if (!resources.getVorpaAPI()->ProjectClose(resources.getProjectHandle(), 0)) return false;
    resources.setProjectHandle(0);
    return true;
}

// [[Rcpp::export]]
bool TestLoadedApi(std::wstring path) {
    std::unique_ptr<Vorpa::IVorpa> api = Vorpa::VorpaAPI::getVorpaAPI(path);
    return api != nullptr;
}

// [[Rcpp::export]]
SEXP GetData(std::wstring identifierName) {
    VorpaResources& resources = VorpaEnvironmentState::getVorpaResources();
    Vorpa::VorpaSpace* space = resources.getSpace();
    if (!space) throw std::logic_error(Vorpa::NoSpaceMessage);
    std::shared_ptr<Vorpa::MultiDimIdentifier> multiDim = space->obtainIdentifier(identifierName);
    if (multiDim->getDimension() == 0) {
        R::Value rval;
        if (!multiDim->storeScalarTo(rval))
            throw Vorpa::VorpaException("GetData::storeScalarTo", resources.getSharedVorpaAPI());
        Rcpp::RObject value = rval.createSExpr();
        if (rval.widenedToDouble()) Vorpa::warnValuesAsDouble(identifierName);
        return value;
    }
    R::ReadTable dt;
    multiDim->storeTo(dt);
    Rcpp::DataFrame frame = dt.createDataFrame();
    if (dt.widenedToDouble()) Vorpa::warnValuesAsDouble(identifierName);
    return frame;
}

// [[Rcpp::export]]
void SetData(SEXP data, std::wstring identifierName, int modeForUnknownElements) {
    if (modeForUnknownElements != 0 && modeForUnknownElements != 1)
        throw std::logic_error("The mode for unknown elements should be either 0 or 1.");
    VorpaResources& resources = VorpaEnvironmentState::getVorpaResources();
    Vorpa::VorpaSpace* space = resources.getSpace();
    if (!space) throw std::logic_error(Vorpa::NoSpaceMessage);
    std::shared_ptr<Vorpa::MultiDimIdentifier> multiDim = space->obtainIdentifier(identifierName);
    multiDim->setModeForNewElements(modeForUnknownElements);
    if (multiDim->getDimension() == 0) {
        R::Value value(data);
        multiDim->loadScalarFrom(value);
        return;
    }
    Vorpa::SetCacheReset resetCache(*space);
    Rcpp::DataFrame df(data);
    R::WriteTable wt(&df);
    multiDim->loadFrom(wt);
}
