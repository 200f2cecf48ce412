#include "engine/QuitGuard.h"

#include "common/NonCopyable.h"
#include "engine/RApi.h"

namespace r4vorpa {

namespace {
constexpr int fatalEnd = 6;  // SA_SUICIDE: R cannot go on, whatever the host wants

class QuitGuard : Common::NonCopyable {
  public:
    static QuitGuard& instance() {
        static QuitGuard guard;
        return guard;
    }

    void install(const RApi& api) {
        if (m_Hook != nullptr || api.ptr_R_CleanUp == nullptr || api.Rf_error == nullptr) return;
        m_Hook = api.ptr_R_CleanUp;
        m_RsCleanUp = *m_Hook;
        m_Error = api.Rf_error;
        *m_Hook = refuseQuit;
    }

  private:
    QuitGuard() = default;
    ~QuitGuard() {
        if (m_Hook != nullptr && *m_Hook == refuseQuit) *m_Hook = m_RsCleanUp;
    }

    // Called by R in place of its clean-up. The R error unwinds from here to the evaluation
    // of the script; nothing on this frame needs destroying.
    static void refuseQuit(int saveAction, int status, int runLast) {
        const QuitGuard& guard = instance();
        if (saveAction == fatalEnd) {
            guard.m_RsCleanUp(saveAction, status, runLast);
            return;
        }
        guard.m_Error("%s", "R cannot quit inside the host: the script stops here");
    }

    rtypes::CleanUpHook* m_Hook = nullptr;
    rtypes::CleanUpHook m_RsCleanUp = nullptr;
    rtypes::Error m_Error = nullptr;
};
}  // namespace

void guardAgainstQuit(const RApi& api) { QuitGuard::instance().install(api); }

}  // namespace r4vorpa
