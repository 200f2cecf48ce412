// A script that calls quit() would end the host process, and with it the running model and
// its unsaved data. While the plug-in is loaded, R's clean-up hook, through which quit() ends
// the process, turns a quit into an R error that stops the script; R's fatal ends still go
// to R's own clean-up.
#pragma once

namespace r4vorpa {

class RApi;

// Installs the guard on a running R; repeated calls do nothing. The plug-in puts R's own
// hook back when it is unloaded, so R never calls into a library that is gone.
void guardAgainstQuit(const RApi& api);

}  // namespace r4vorpa
