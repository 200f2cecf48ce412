// R runs one thing at a time, but a host that runs model procedures in parallel may call the
// exported procedures from several threads at once. Each call holds a turn for its whole
// length: a call from another thread waits until the running one has returned and then runs on
// its own thread. A call made again on the thread that holds the turn (a script that makes the
// host call the plug-in again) goes straight in, so it cannot deadlock on itself.
#pragma once

#include "common/NonCopyable.h"

namespace r4vorpa {

class CallTurn : Common::NonCopyable {
  public:
    CallTurn() noexcept;
    ~CallTurn();

  private:
    bool m_Held;
};

}  // namespace r4vorpa
