#include "engine/QuitGuard.h"

#include <cstdio>
#include <cstring>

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
        m_CurErrorBuf = api.R_curErrorBuf;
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
        // A script that quits on an error (options(error = quote(q()))) would otherwise
        // report only the refusal: the error that led to it is named too. R's error text is
        // empty when no error came before the quit in this expression.
        // The R error jumps over this frame: the text is copied where no destructor is owed.
        static char earlier[8192];
        const char* before = guard.m_CurErrorBuf != nullptr ? guard.m_CurErrorBuf() : nullptr;
        std::snprintf(earlier, sizeof earlier, "%s", before != nullptr ? before : "");
        for (size_t n = std::strlen(earlier); n > 0 && earlier[n - 1] == '\n'; --n)
            earlier[n - 1] = '\0';
        guard.m_Error("R cannot quit inside the host: the script stops here%s%s",
                      earlier[0] == '\0' ? "" : ", after ", earlier);
    }

    rtypes::CleanUpHook* m_Hook = nullptr;
    rtypes::CleanUpHook m_RsCleanUp = nullptr;
    rtypes::Error m_Error = nullptr;
    rtypes::CurErrorBuf m_CurErrorBuf = nullptr;
};
}  // namespace

void guardAgainstQuit(const RApi& api) { QuitGuard::instance().install(api); }

}  // namespace r4vorpa
