// The tests' handle on the fake R library: the engine opens the same file, so both share
// one copy and the tests can script it and read back what the engine did.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

class FakeRLibrary {
  public:
    explicit FakeRLibrary(const std::string& path) : m_Handle(dlopen(path.c_str(), RTLD_NOW)) {
        if (m_Handle == nullptr) throw std::runtime_error("cannot open fake R " + path);
    }
    ~FakeRLibrary() { dlclose(m_Handle); }
    FakeRLibrary(const FakeRLibrary&) = delete;
    FakeRLibrary& operator=(const FakeRLibrary&) = delete;

    // Make the next scripts parse with this status into this many expressions; the
    // evaluation with index failAt (counted across scripts) fails with errorText (may be null).
    void script(int parseStatus, int expressionCount, int failAt = -1,
                const char* errorText = "") const {
        call<void (*)(int, int, int, const char*)>("FakeR_Script")(parseStatus, expressionCount,
                                                                   failAt, errorText);
    }
    int initCount() const { return call<int (*)()>("FakeR_InitCount")(); }
    int argumentCount() const { return call<int (*)()>("FakeR_ArgumentCount")(); }
    std::string argument(int i) const { return call<const char* (*)(int)>("FakeR_Argument")(i); }
    int protectDepth() const { return call<int (*)()>("FakeR_ProtectDepth")(); }
    int maxProtectDepth() const { return call<int (*)()>("FakeR_MaxProtectDepth")(); }
    int evaluated() const { return call<int (*)()>("FakeR_Evaluated")(); }
    int scriptCount() const { return call<int (*)()>("FakeR_ScriptCount")(); }
    std::string scriptText(int i) const {
        return call<const char* (*)(int)>("FakeR_ScriptText")(i);
    }

  private:
    template <typename F>
    F call(const char* name) const {
        auto f = reinterpret_cast<F>(dlsym(m_Handle, name));
        if (f == nullptr) throw std::runtime_error(std::string("fake R lacks ") + name);
        return f;
    }
    void* m_Handle;
};
