// The tests' handle on the fake R library: the engine opens the same file, so both share
// one copy and the tests can script it and read back what the engine did.
#pragma once

#include <string>

#include "support/LoadedLibrary.h"

class FakeRLibrary {
  public:
    explicit FakeRLibrary(const std::string& path) : m_Library(path) {}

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
        return m_Library.symbol<F>(name);
    }
    testsupport::LoadedLibrary m_Library;
};
