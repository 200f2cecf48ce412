#include "engine/QuitGuard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/NonCopyable.h"
#include "engine/RApi.h"

namespace r4vorpa {

namespace {
constexpr int fatalEnd = 6;  // SA_SUICIDE: R cannot go on, whatever the host wants

// How many scripts' expressions run now: a script may call the host back into another.
int g_ScriptsRunning = 0;
// Quits refused while a script's expression ran, and the text of the last.
unsigned long g_Refusals = 0;
char g_Refusal[sizeof "R cannot quit inside the host: the script stops here, after " + 8192];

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
        // Copied: the guard outlives the engine whose R names it was given.
        if (api.Rf_jump_to_toplevel != nullptr && api.Rf_eval != nullptr &&
            api.Rf_lang2 != nullptr && api.Rf_install != nullptr && api.Rf_mkString != nullptr &&
            api.R_BaseEnv != nullptr)
            m_Ending = {api.Rf_jump_to_toplevel, api.Rf_eval,    api.Rf_lang2,     api.Rf_install,
                        api.Rf_mkString,         api.Rf_protect, api.Rf_unprotect, api.R_BaseEnv};
        *m_Hook = refuseQuit;
    }

  private:
    QuitGuard() = default;
    ~QuitGuard() {
        if (m_Hook != nullptr && *m_Hook == refuseQuit) *m_Hook = m_RsCleanUp;
    }

    // Called by R in place of its clean-up. R's jump (an error's, or the one to the top level)
    // unwinds from here to the evaluation of the script; nothing on this frame needs
    // destroying.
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
        if (g_ScriptsRunning > 0 && guard.m_Ending.jump != nullptr) guard.endScript(earlier);
        guard.m_Error("R cannot quit inside the host: the script stops here%s%s",
                      earlier[0] == '\0' ? "" : ", after ", earlier);
    }

    // As an unhandled interrupt does: no handler of the script runs, its on.exit() code and
    // finally clauses do. The text is made R's error text first, for the model to read.
    [[noreturn]] void endScript(const char* earlier) const {
        char* text = g_Refusal;
        std::snprintf(text, sizeof g_Refusal,
                      "R cannot quit inside the host: the script stops here%s%s",
                      earlier[0] == '\0' ? "" : ", after ", earlier);
        ++g_Refusals;
        const Ending& r = m_Ending;
        SEXP call = r.protect(r.lang2(r.install("seterrmessage"), r.mkString(text)));
        r.eval(r.lang2(r.install(".Internal"), call), *r.baseEnv);
        r.unprotect(1);
        r.jump();
        std::abort();  // R's jump does not come back
    }

    rtypes::CleanUpHook* m_Hook = nullptr;
    rtypes::CleanUpHook m_RsCleanUp = nullptr;
    rtypes::Error m_Error = nullptr;
    rtypes::CurErrorBuf m_CurErrorBuf = nullptr;
    struct Ending {
        rtypes::JumpToToplevel jump = nullptr;
        rtypes::Eval eval = nullptr;
        rtypes::Lang2 lang2 = nullptr;
        rtypes::Install install = nullptr;
        rtypes::MkString mkString = nullptr;
        rtypes::Protect protect = nullptr;
        rtypes::Unprotect unprotect = nullptr;
        rtypes::Variable baseEnv = nullptr;
    };
    Ending m_Ending;  // R's names that end a script, when R has them all
};
}  // namespace

void guardAgainstQuit(const RApi& api) { QuitGuard::instance().install(api); }

QuitEndsScript::QuitEndsScript() : m_Refusals(g_Refusals) { ++g_ScriptsRunning; }

QuitEndsScript::~QuitEndsScript() {
    --g_ScriptsRunning;
    // A quit in a script the host was called back for is that script's failure alone.
    g_Refusals = m_Refusals;
}

const char* QuitEndsScript::refusedAside() const {
    return g_Refusals != m_Refusals ? g_Refusal : nullptr;
}

}  // namespace r4vorpa
