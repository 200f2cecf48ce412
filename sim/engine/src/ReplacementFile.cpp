#include "ReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "EngineError.h"
#include "Text.h"

namespace vorpasim {
namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the content finally goes: through a symbolic link to the file it names.
std::string resolvedDestination(const std::string& target) {
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved) != nullptr) return resolved;
    return target;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::wstring& target)
    : m_Target(target), m_Destination(resolvedDestination(toUtf8(target))) {
    struct stat existing;
    const bool exists = stat(m_Destination.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe (/dev/stdout, a FIFO) is written as it is: a file renamed over it
        // would take its place.
        m_Descriptor = open(m_Destination.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_Descriptor < 0) fail(errno);
        return;
    }
    createTemporary();
    if (exists) {
        fchmod(m_Descriptor, existing.st_mode & 07777);
        // Kept where the process may give the file away; otherwise it becomes the saver's.
        if (fchown(m_Descriptor, existing.st_uid, existing.st_gid) != 0) errno = 0;
    }
}

void ReplacementFile::createTemporary() {
    const std::string folder = folderOf(m_Destination);
    const std::string base = m_Destination.substr(m_Destination.rfind('/') + 1);
    std::random_device entropy;
    for (int attempt = 0; attempt < 100 && m_Descriptor < 0; ++attempt) {
        m_TemporaryPath = folder + "/." + base + "." + std::to_string(getpid()) + "." +
                          std::to_string(entropy() % 1000000) + ".tmp";
        // Mode 0666 lets the process's umask decide for a new file, as a plain create would.
        m_Descriptor = open(m_TemporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_Descriptor < 0 && errno != EEXIST) {
            m_TemporaryPath.clear();
            fail(errno);
        }
    }
    if (m_Descriptor < 0) {
        m_TemporaryPath.clear();
        fail(EEXIST);
    }
}

ReplacementFile::~ReplacementFile() {
    if (m_Descriptor >= 0) close(m_Descriptor);
    if (!m_Committed && !m_TemporaryPath.empty()) unlink(m_TemporaryPath.c_str());
}

void ReplacementFile::write(const std::string& bytes) {
    const char* next = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_Descriptor, next, left);
        if (written < 0 && errno == EINTR) continue;
        // A file size limit gives a short write first and the error on the next call.
        if (written <= 0) fail(written < 0 ? errno : EIO);
        next += written;
        left -= static_cast<size_t>(written);
    }
}

void ReplacementFile::commit() {
    const bool inPlace = m_TemporaryPath.empty();
    if (!inPlace && fsync(m_Descriptor) != 0) fail(errno);
    const int descriptor = m_Descriptor;
    m_Descriptor = -1;
    if (close(descriptor) != 0) fail(errno);
    if (inPlace) return;
    if (rename(m_TemporaryPath.c_str(), m_Destination.c_str()) != 0) fail(errno);
    m_Committed = true;
    // The rename itself reaches the disk with the folder; a failure here loses nothing.
    const int folder = open(folderOf(m_Destination).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

void ReplacementFile::fail(int error) const {
    throw EngineError(ErrorCode::ProjectFile, L"cannot write project file " + inQuotes(m_Target) +
                                                  L": " + fromUtf8(std::strerror(error)));
}

}  // namespace vorpasim
