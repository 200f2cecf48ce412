#pragma once

#include <cstddef>

namespace Common {

// The character-set names the C library's iconv lists, each once, in the order of that listing.
extern const char* const g_szIconvCharSetNames[];
extern const size_t g_nIconvCharSetNames;

enum EnumeratorFlags : unsigned {
    EnumerateAllCharSets = 0,
    // Only the names the C library can actually open.
    EnumerateValidCharSets = 1,
};

class ICharSetEnumeratorCallbackA {
  public:
    // The result is ignored: the walk cannot be stopped.
    virtual bool onCharSet(const char* name) = 0;

  protected:
    ~ICharSetEnumeratorCallbackA() = default;
};

class ICharSetEnumeratorCallbackW {
  public:
    // The result is ignored: the walk cannot be stopped.
    virtual bool onCharSet(const wchar_t* name) = 0;

  protected:
    ~ICharSetEnumeratorCallbackW() = default;
};

// Reports every catalogue name (flags 0) or only those for which validCharSet holds (any other
// value), in catalogue order.
void enumerateCharSets(ICharSetEnumeratorCallbackA* callback, EnumeratorFlags flags);
// Widens each name with mbstowcs in the current locale; a name that cannot be widened throws
// CharSetConverter::SystemException.
void enumerateCharSets(ICharSetEnumeratorCallbackW* callback, EnumeratorFlags flags);

// True when a converter from `name` to `name` can be opened.
bool validCharSet(const char* name);

}  // namespace Common
