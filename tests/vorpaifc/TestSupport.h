/*
 * Gives tests a view into a fake engine library and a way to run under a chosen locale. A
 * FakeEngine opens the library and clears its state, after which a test can set the script and
 * read back the recorded calls. LocaleScope changes settings of the whole process, so scopes must
 * end in reverse order.
 */
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "FakeEngine.h"
#include "vorpaifc/iVorpaT.h"

namespace vorpaifc_test {

using vorpaifc_2_11::iVorpaT;
using vorpaifc_2_11::VorpaStringType;
using vorpaifc_2_11::VorpaValueType;

inline const char* const kFake314 = FAKE_V314_PATH;        // A and W names
inline const char* const kFake313asc = FAKE_V313ASC_PATH;  // plain names, char
inline const char* const kFake313uni = FAKE_V313UNI_PATH;  // plain names, wchar_t

// The recording state of one fake engine library, reached through a handle of our own.
class FakeEngine {
  public:
    // The state belongs to the library, so opening a second FakeEngine on the same path also
    // clears what the first one saw.
    explicit FakeEngine(const char* path) : m_Handle(dlopen(path, RTLD_NOW)) {
        if (m_Handle == nullptr) throw std::runtime_error(std::string("cannot load ") + path);
        auto get = reinterpret_cast<fake::State* (*)()>(dlsym(m_Handle, "FakeEngineState"));
        m_State = get();
        m_State->reset();
    }
    ~FakeEngine() { dlclose(m_Handle); }
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    fake::State& state() { return *m_State; }
    fake::Script& script() { return m_State->script; }
    const std::vector<fake::Call>& calls() const { return m_State->calls; }
    // Needs at least one recorded call: back() on an empty vector is undefined.
    const fake::Call& last() const { return m_State->calls.back(); }
    void reset() { m_State->reset(); }

  private:
    void* m_Handle;
    fake::State* m_State;
};

template <class C>
using Interface = std::unique_ptr<iVorpaT<C>>;

// Takes ownership of the object and deduces the character type from T::Char.
template <class T>
Interface<typename T::Char> Own(T* object) {
    return Interface<typename T::Char>(object);
}

// Locale and LANG for one test, restored afterwards.
class LocaleScope {
  public:
    explicit LocaleScope(const char* ctype, const char* lang = nullptr) {
        const char* oldLang = std::getenv("LANG");
        m_HadLang = oldLang != nullptr;
        if (m_HadLang) m_Lang = oldLang;
        // Copied into a string, because a later setlocale may overwrite the returned text.
        m_Ctype = std::setlocale(LC_CTYPE, nullptr);
        // LANG is set before setlocale, which reads the environment when ctype is empty. A null
        // lang removes LANG.
        if (lang != nullptr) {
            setenv("LANG", lang, 1);
        } else {
            unsetenv("LANG");
        }
        if (std::setlocale(LC_CTYPE, ctype) == nullptr) {
            throw std::runtime_error(std::string("locale not available: ") + ctype);
        }
    }
    ~LocaleScope() {
        std::setlocale(LC_CTYPE, m_Ctype.c_str());
        if (m_HadLang) {
            setenv("LANG", m_Lang.c_str(), 1);
        } else {
            unsetenv("LANG");
        }
    }

  private:
    std::string m_Ctype;
    std::string m_Lang;
    // Tells an unset LANG from an empty one when restoring.
    bool m_HadLang = false;
};

}  // namespace vorpaifc_test
