// Texts read from the engine reach R as a character vector whose R strings are made when
// they are first used. Making an R string means finding it in R's global string cache, a few
// cache misses each; for a read of a million distinct texts that is nearly all of the read,
// and a script that uses a few of them, or none (it filters on the numbers, or writes the
// frame back), no longer pays for the rest. The texts wait as UTF-8 in one block, which is
// freed once every string is made; from then on the vector is an ordinary one in all but name.
#ifndef VORPA4R_DEFERREDSTRINGS_H
#define VORPA4R_DEFERREDSTRINGS_H

#include <R_ext/Rdynload.h>
#include <Rinternals.h>

#include <memory>

namespace R {

class DeferredTexts;

// Collects the texts of one column, then makes the vector.
class DeferredStrings {
  public:
    DeferredStrings();
    ~DeferredStrings();
    DeferredStrings(const DeferredStrings&) = delete;
    DeferredStrings& operator=(const DeferredStrings&) = delete;

    void reserve(R_xlen_t rows);
    // Throws std::runtime_error for a text R cannot hold: no Unicode, or too long.
    void add(const wchar_t* text, size_t length);
    R_xlen_t size() const;
    // The R string of text i, unprotected.
    SEXP stringAt(R_xlen_t i) const;
    // The vector of the texts added, unprotected; the object is empty afterwards. A few texts
    // become an ordinary vector at once: deferring them would save nothing.
    SEXP finish();

    // The texts behind `vector` when it is such a vector with strings still to make, else
    // null. Valid while the vector lives and R makes no string of it: a write of the vector
    // reads them there, instead of having R make every string first.
    static const DeferredTexts* textsBehind(SEXP vector);

    // Registers the vector's class with R; once, when the package's library is loaded.
    static void registerClass(DllInfo* dll);

  private:
    std::unique_ptr<DeferredTexts> m_Texts;
};

}  // namespace R

#endif
