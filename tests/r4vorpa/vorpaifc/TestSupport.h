#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <vector>

#include "FakeEngine.h"
#include "support/FailureOf.h"
#include "support/LoadedLibrary.h"
#include "support/ScopedEnv.h"
#include "support/ScopedLocale.h"
#include "vorpaifc/iVorpaT.h"

namespace vorpaifc_test {

using vorpaifc_2_11::iVorpaT;
using vorpaifc_2_11::VorpaStringType;
using vorpaifc_2_11::VorpaValueType;

using testsupport::failureOf;
using testsupport::LoadedLibrary;
using testsupport::ScopedEnv;
using testsupport::ScopedLocale;

inline const char* const kFake314 = FAKE_V314_PATH;        // A and W names
inline const char* const kFake313asc = FAKE_V313ASC_PATH;  // plain names, char
inline const char* const kFake313uni = FAKE_V313UNI_PATH;  // plain names, wchar_t

// The recording state of one fake engine library, reached through a handle of our own.
class FakeEngine {
  public:
    explicit FakeEngine(const char* path)
        : m_Library(path), m_State(m_Library.symbol<fake::State* (*)()>("FakeEngineState")()) {
        m_State->reset();
    }

    fake::State& state() { return *m_State; }
    fake::Script& script() { return m_State->script; }
    const std::vector<fake::Call>& calls() const { return m_State->calls; }
    const fake::Call& last() const { return m_State->calls.back(); }
    void reset() { m_State->reset(); }

  private:
    LoadedLibrary m_Library;
    fake::State* m_State;
};

// The locale of the host the adapter runs in, for one test. LANG is unset unless the test names
// one: the adapter falls back to LANG when the locale names no code set.
struct HostLocale {
    explicit HostLocale(const char* ctype, const char* langValue = nullptr)
        : lang("LANG", langValue), locale(LC_CTYPE, ctype) {}
    ScopedEnv lang;
    ScopedLocale locale;
};

template <class C>
using Interface = std::unique_ptr<iVorpaT<C>>;

template <class T>
Interface<typename T::Char> Own(T* object) {
    return Interface<typename T::Char>(object);
}

}  // namespace vorpaifc_test
