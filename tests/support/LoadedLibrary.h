// A shared library the test opens itself, closed again when the object goes.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace testsupport {

class LoadedLibrary {
  public:
    explicit LoadedLibrary(const std::string& path, int flags = RTLD_NOW)
        : m_Handle(dlopen(path.c_str(), flags)) {
        if (m_Handle == nullptr) throw std::runtime_error("cannot open " + path + ": " + dlerror());
    }
    ~LoadedLibrary() { dlclose(m_Handle); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    template <typename F>
    F symbol(const char* name) const {
        auto f = reinterpret_cast<F>(dlsym(m_Handle, name));
        if (f == nullptr) throw std::runtime_error(std::string("missing symbol ") + name);
        return f;
    }

    // Whether the process has the library loaded. Asked with RTLD_NOLOAD, which loads nothing;
    // the reference it takes is given back at once, so the answer changes nothing.
    static bool isLoaded(const std::string& path) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr) return false;
        dlclose(handle);
        return true;
    }

  private:
    void* m_Handle;
};

}  // namespace testsupport
