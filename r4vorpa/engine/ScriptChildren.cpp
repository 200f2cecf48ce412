#include "engine/ScriptChildren.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace r4vorpa {

namespace {
// Nothing here may allocate or take a lock: the host's interrupt may come from its signal
// handler. The system lists a thread's children in /proc/PID/task/TID/children.

char* appendDecimal(char* out, long value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

int openChildren(pid_t process, pid_t thread) {
    char path[80] = "/proc/";
    char* end = appendDecimal(path + 6, process);
    const char task[] = "/task/";
    for (const char* c = task; *c != '\0'; ++c) *end++ = *c;
    end = appendDecimal(end, thread);
    const char children[] = "/children";
    for (const char* c = children; *c != '\0'; ++c) *end++ = *c;
    *end = '\0';
    return open(path, O_RDONLY | O_CLOEXEC);
}

// Appends the children the file lists to list; false when it cannot be read, or lists more
// than fit.
bool readChildren(pid_t process, pid_t thread, pid_t* list, int& count, int capacity) {
    const int fd = openChildren(process, thread);
    if (fd < 0) return false;
    bool whole = true;
    long value = -1;
    const auto take = [&] {
        if (value < 0) return;
        if (count < capacity)
            list[count++] = static_cast<pid_t>(value);
        else
            whole = false;
        value = -1;
    };
    char buffer[512];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) whole = false;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] >= '0' && buffer[i] <= '9')
                value = (value < 0 ? 0 : value * 10) + (buffer[i] - '0');
            else
                take();
        }
    }
    take();
    close(fd);
    return whole;
}
}  // namespace

void ScriptChildren::begin() {
    m_Process = getpid();
    m_Thread = gettid();
    m_BeforeCount = 0;
    // Most hosts have no child process at all: asking that costs a sixth of reading the list,
    // on every call into R.
    siginfo_t info{};
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT | __WALL) != 0 && errno == ECHILD) {
        m_Known = true;
        return;
    }
    m_Known = readChildren(m_Process, m_Thread, m_Before, m_BeforeCount, capacity);
}

void ScriptChildren::interrupt() const {
    // A process that a script forked (parallel's workers) inherits this record, which names
    // its parent's thread: the children listed there are not its own.
    if (!m_Known || getpid() != m_Process) return;
    const int savedErrno = errno;
    const pid_t group = getpgrp();
    pid_t listed[capacity];
    int listedCount = 0;
    readChildren(m_Process, m_Thread, listed, listedCount, capacity);
    pid_t found[capacity];
    int count = 0;
    for (int i = 0; i < listedCount; ++i) {
        bool before = false;
        for (int j = 0; j < m_BeforeCount && !before; ++j) before = listed[i] == m_Before[j];
        if (!before && getpgid(listed[i]) == group) found[count++] = listed[i];
    }
    // What they started in turn (a shell's command), read from each one's main thread, all of
    // it before any is signalled: a shell that ends first leaves its command to another parent.
    for (int i = 0; i < count; ++i) {
        const int first = count;
        readChildren(found[i], found[i], found, count, capacity);
        int kept = first;
        for (int j = first; j < count; ++j)
            if (getpgid(found[j]) == group) found[kept++] = found[j];
        count = kept;
    }
    for (int i = 0; i < count; ++i) kill(found[i], SIGINT);
    errno = savedErrno;
}

}  // namespace r4vorpa
