#include "engine/HostStateScope.h"

#include <fcntl.h>
#include <unistd.h>

#include <clocale>

namespace r4vorpa {

namespace {
// R's side of the process state between two calls; R is one per process, so is this. The
// directory is held open, so that it is found again even after it has been renamed.
struct RsState {
    int directory = -1;
    std::string locale;
};
RsState g_R;

int openCurrentDirectory() { return open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

std::string currentLocale() {
    const char* locale = std::setlocale(LC_ALL, nullptr);
    return locale != nullptr ? locale : std::string();
}

void changeTo(int directory) {
    if (directory >= 0 && fchdir(directory) != 0) {
        // The directory has gone: the process stays where it is.
    }
}
}  // namespace

HostStateScope::HostStateScope() : m_HostDirectory(openCurrentDirectory()) {
    try {
        m_HostLocale = currentLocale();
    } catch (...) {
    }
    changeTo(g_R.directory);
    if (!g_R.locale.empty() && g_R.locale != m_HostLocale)
        std::setlocale(LC_ALL, g_R.locale.c_str());
}

HostStateScope::~HostStateScope() {
    const int rsDirectory = openCurrentDirectory();
    if (rsDirectory >= 0) {
        if (g_R.directory >= 0) close(g_R.directory);
        g_R.directory = rsDirectory;
    }
    changeTo(m_HostDirectory);
    if (m_HostDirectory >= 0) close(m_HostDirectory);
    try {
        g_R.locale = currentLocale();
    } catch (...) {
        g_R.locale.clear();
    }
    if (!m_HostLocale.empty() && g_R.locale != m_HostLocale)
        std::setlocale(LC_ALL, m_HostLocale.c_str());
}

}  // namespace r4vorpa
