#include "engine/CallTurn.h"

#include <pthread.h>

namespace r4vorpa {

namespace {
// Statically initialised and never destroyed: the turn works from the first call to the
// last, whatever order the plug-in's other statics are set up and torn down in.
pthread_mutex_t g_Turn = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
}  // namespace

// Locking fails only when a thread that holds the turn nests calls some billions deep: that
// call runs inside the turn its thread holds anyway, and must not unlock what it did not lock.
CallTurn::CallTurn() noexcept : m_Held(pthread_mutex_lock(&g_Turn) == 0) {}

CallTurn::~CallTurn() {
    if (m_Held) pthread_mutex_unlock(&g_Turn);
}

}  // namespace r4vorpa
