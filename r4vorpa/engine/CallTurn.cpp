#include "engine/CallTurn.h"

#include <pthread.h>

namespace r4vorpa {

namespace {
// Statically initialised and never destroyed: the turn works from the first call to the
// last, whatever order the plug-in's other statics are set up and torn down in.
pthread_mutex_t g_Turn = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
// Who holds the turn and how deep, kept under the turn, for a copy of the process to take.
pthread_t g_Holder{};
int g_Held = 0;

// A script that forks (parallel's mclapply) runs on in a copy of the process that has only
// the thread that forked, and a copy of the turn as its parent's thread held it, which no
// thread of the copy owns: a call back into the plug-in from there waited for ever, and its
// parent for it. The copy's turn is made anew, held by the copy's thread as deep as the
// forking thread held it, or free when another thread held it.
void takeTurnInCopy() {
    const bool forkerHeld = g_Held > 0 && pthread_equal(g_Holder, pthread_self()) != 0;
    const int depth = forkerHeld ? g_Held : 0;
    pthread_mutexattr_t recursive;
    pthread_mutexattr_init(&recursive);
    pthread_mutexattr_settype(&recursive, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&g_Turn, &recursive);
    pthread_mutexattr_destroy(&recursive);
    g_Held = 0;
    for (int i = 0; i < depth; ++i)
        if (pthread_mutex_lock(&g_Turn) == 0) ++g_Held;
    g_Holder = pthread_self();
}

const bool g_CopiesTakeTheirTurn = pthread_atfork(nullptr, nullptr, takeTurnInCopy) == 0;
}  // namespace

// Locking fails only when a thread that holds the turn nests calls some billions deep: that
// call runs inside the turn its thread holds anyway, and must not unlock what it did not lock.
CallTurn::CallTurn() noexcept : m_Held(pthread_mutex_lock(&g_Turn) == 0) {
    static_cast<void>(g_CopiesTakeTheirTurn);
    if (!m_Held) return;
    g_Holder = pthread_self();
    ++g_Held;
}

CallTurn::~CallTurn() {
    if (!m_Held) return;
    --g_Held;
    pthread_mutex_unlock(&g_Turn);
}

}  // namespace r4vorpa
