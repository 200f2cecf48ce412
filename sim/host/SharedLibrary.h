// Sole owner of one dynamic-loader handle.
#ifndef VORPA_SIM_HOST_SHARED_LIBRARY_H
#define VORPA_SIM_HOST_SHARED_LIBRARY_H

#include <string>

namespace vorpahost {

class SharedLibrary {
  public:
    // Throws HostError naming the file and the loader's reason. `role` says what the
    // library is for ("engine library", "plug-in").
    SharedLibrary(const std::string& path, int flags, const std::string& role);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Keeps the library loaded when this object goes: a plug-in that embeds R cannot be
    // unloaded safely.
    void keepLoaded() { m_KeepLoaded = true; }

    // Null when the library lacks the symbol.
    void* symbol(const char* name) const;
    const std::string& path() const { return m_Path; }

  private:
    std::string m_Path;
    void* m_Handle = nullptr;
    bool m_KeepLoaded = false;
};

}  // namespace vorpahost

#endif
