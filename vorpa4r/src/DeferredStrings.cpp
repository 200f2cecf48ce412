#include "DeferredStrings.h"

#include <R_ext/Altrep.h>

#include <memory>
#include <new>

#include "DeferredTexts.h"
#include "KeepLoaded.h"
#include "LargeRVector.h"
#include "TextConversion.h"

namespace R {

namespace {

// Below this, a vector is made at once.
constexpr R_xlen_t kDeferFrom = 4096;

R_altrep_class_t s_Class;

// data1: an external pointer to the DeferredTexts, cleared once every string is made.
// data2: the vector of the strings made so far, from the first one on.
DeferredTexts* textsOf(SEXP x) {
    return static_cast<DeferredTexts*>(R_ExternalPtrAddr(R_altrep_data1(x)));
}

void freeTexts(SEXP holder) {
    delete static_cast<DeferredTexts*>(R_ExternalPtrAddr(holder));
    R_ClearExternalPtr(holder);
}

SEXP madeStrings(SEXP x, const DeferredTexts& texts) {
    SEXP made = R_altrep_data2(x);
    if (made == R_NilValue) {
        made = allocateVector(STRSXP, texts.size());
        R_set_altrep_data2(x, made);
    }
    return made;
}

// Records string i as made, and frees the texts when it was the last.
void madeOne(SEXP x, DeferredTexts& texts, R_xlen_t i) {
    if (texts.markMade(i)) freeTexts(R_altrep_data1(x));
}

R_xlen_t lengthOf(SEXP x) {
    const DeferredTexts* texts = textsOf(x);
    return texts ? texts->size() : XLENGTH(R_altrep_data2(x));
}

SEXP element(SEXP x, R_xlen_t i) {
    DeferredTexts* texts = textsOf(x);
    if (!texts || texts->isMade(i)) return STRING_ELT(R_altrep_data2(x), i);
    PROTECT(x);
    SEXP made = madeStrings(x, *texts);
    SEXP string = texts->make(i);
    SET_STRING_ELT(made, i, string);
    madeOne(x, *texts, i);
    UNPROTECT(1);
    return string;
}

void setElement(SEXP x, R_xlen_t i, SEXP string) {
    PROTECT(x);
    PROTECT(string);
    if (DeferredTexts* texts = textsOf(x)) {
        SET_STRING_ELT(madeStrings(x, *texts), i, string);
        madeOne(x, *texts, i);
    } else {
        SET_STRING_ELT(R_altrep_data2(x), i, string);
    }
    UNPROTECT(2);
}

void* dataPointer(SEXP x, Rboolean) {
    PROTECT(x);
    if (DeferredTexts* texts = textsOf(x)) {
        SEXP made = madeStrings(x, *texts);
        const R_xlen_t n = texts->size();
        for (R_xlen_t i = 0; i < n; ++i) {
            if (texts->isMade(i)) continue;
            SET_STRING_ELT(made, i, texts->make(i));
            texts->markMade(i);
        }
        // Every string is made: the vector is an ordinary one from now on.
        freeTexts(R_altrep_data1(x));
    }
    UNPROTECT(1);
    return const_cast<SEXP*>(STRING_PTR_RO(R_altrep_data2(x)));
}

// Null when there is no memory for it. The methods R calls from C let no exception out, and
// leave nothing with a destructor on their frames for R's jumps to skip.
DeferredTexts* copyOf(const DeferredTexts& texts) noexcept {
    try {
        return new DeferredTexts(texts);
    } catch (...) {
        return nullptr;
    }
}

// A copy shares the texts and copies the strings made so far, so that changing one of a
// vector's strings (which copies a vector that two names share) does not make all the others.
SEXP duplicate(SEXP x, Rboolean) {
    const DeferredTexts* texts = textsOf(x);
    if (!texts) return nullptr;  // R copies the strings, all made
    // R's allocations end in a jump, past this frame's destructors, when R finds no memory:
    // the holder and its finalizer are made before the copy, so that from the moment the copy
    // exists no R call comes before R owns it. A copy made first was lost by such a jump,
    // and with it the whole block of texts it shares, for the life of the process.
    SEXP holder = PROTECT(R_MakeExternalPtr(nullptr, R_NilValue, R_NilValue));
    R_RegisterCFinalizerEx(holder, freeTexts, FALSE);
    DeferredTexts* copy = copyOf(*texts);
    if (!copy) {
        UNPROTECT(1);
        return nullptr;  // R copies the vector, making every string
    }
    R_SetExternalPtrAddr(holder, copy);
    SEXP made = R_altrep_data2(x);
    made = made == R_NilValue ? R_NilValue : Rf_duplicate(made);
    PROTECT(made);
    SEXP result = R_new_altrep(s_Class, holder, made);
    UNPROTECT(2);
    return result;
}

const void* dataPointerOrNull(SEXP x) {
    return textsOf(x) ? nullptr : STRING_PTR_RO(R_altrep_data2(x));
}

Rboolean inspect(SEXP x, int, int, int, void (*)(SEXP, int, int, int)) {
    const DeferredTexts* texts = textsOf(x);
    const R_xlen_t n = lengthOf(x);
    Rprintf(" vorpa4r deferred strings: %.0f of %.0f made\n",
            static_cast<double>(texts ? static_cast<R_xlen_t>(texts->madeCount()) : n),
            static_cast<double>(n));
    return TRUE;
}

}  // namespace

DeferredStrings::DeferredStrings() : m_Texts(new DeferredTexts) {}
DeferredStrings::~DeferredStrings() = default;

void DeferredStrings::reserve(R_xlen_t rows) { m_Texts->reserve(rows); }
void DeferredStrings::add(const wchar_t* text, size_t length) { m_Texts->add(text, length); }
R_xlen_t DeferredStrings::size() const { return m_Texts->size(); }
SEXP DeferredStrings::stringAt(R_xlen_t i) const { return m_Texts->make(i); }

SEXP DeferredStrings::finish() {
    // Every R call here may jump on a memory error: the texts stay this object's until R's
    // finalizer is theirs, so that they are freed whichever call jumps.
    const R_xlen_t n = m_Texts->size();
    // The vector's methods are this library's code: it must stay loaded while one lives.
    if (n < kDeferFrom || !keepLibraryLoaded()) {
        SEXP vector = PROTECT(Rf_allocVector(STRSXP, n));
        for (R_xlen_t i = 0; i < n; ++i) SET_STRING_ELT(vector, i, m_Texts->make(i));
        UNPROTECT(1);
        m_Texts.reset(new DeferredTexts);
        return vector;
    }
    m_Texts->trackMade();
    SEXP holder = PROTECT(R_MakeExternalPtr(m_Texts.get(), R_NilValue, R_NilValue));
    R_RegisterCFinalizerEx(holder, freeTexts, FALSE);
    m_Texts.release();
    SEXP vector = R_new_altrep(s_Class, holder, R_NilValue);
    UNPROTECT(1);
    m_Texts.reset(new DeferredTexts);
    return vector;
}

const DeferredTexts* DeferredStrings::textsBehind(SEXP vector) {
    if (!ALTREP(vector) || !R_altrep_inherits(vector, s_Class)) return nullptr;
    return textsOf(vector);
}

void DeferredStrings::registerClass(DllInfo*) {
    // Registered under no library: R resets the methods of a library's classes when the
    // library is unloaded, which would turn every vector read before into an error. This
    // library stays loaded from the first such vector on, and its methods with it.
    s_Class = R_make_altstring_class("deferred_strings", "vorpa4r", nullptr);
    R_set_altrep_Length_method(s_Class, lengthOf);
    R_set_altrep_Inspect_method(s_Class, inspect);
    R_set_altrep_Duplicate_method(s_Class, duplicate);
    R_set_altvec_Dataptr_method(s_Class, dataPointer);
    R_set_altvec_Dataptr_or_null_method(s_Class, dataPointerOrNull);
    R_set_altstring_Elt_method(s_Class, element);
    R_set_altstring_Set_elt_method(s_Class, setElement);
}

}  // namespace R
