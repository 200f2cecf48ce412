// A script that calls quit() would end the host process, and with it the running model and
// its unsaved data. While the plug-in is loaded, R's clean-up hook, through which quit() ends
// the process, turns a quit into a stop of the script; R's fatal ends still go to R's own
// clean-up.
#pragma once

#include "common/NonCopyable.h"

namespace r4vorpa {

class RApi;

// Installs the guard on a running R; repeated calls do nothing. The plug-in puts R's own
// hook back when it is unloaded, so R never calls into a library that is gone.
void guardAgainstQuit(const RApi& api);

// While one exists, a quit ends the script's top-level expression at once, past the script's
// own handlers, as under Rscript it would end the script: a try() or tryCatch() around the
// quit cannot go on as if it had not happened. R's error text is then the refusal. Elsewhere
// (exit finalizers, the stop's own work) a quit is an R error, which R reports and goes on.
class QuitEndsScript : Common::NonCopyable {
  public:
    QuitEndsScript();
    ~QuitEndsScript();

    // The refusal's text when a quit was refused while this lived, or null. R runs a
    // finalizer at a top level of its own, where a quit ends only the finalizer: the
    // expression then goes on, and the script is to stop at its end at the latest.
    const char* refusedAside() const;

  private:
    unsigned long m_Refusals;
};

}  // namespace r4vorpa
