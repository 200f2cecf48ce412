#include "RText.h"

#include "TextConversion.h"

namespace R {

std::wstring charsxpToWide(SEXP charsxp) {
    if (charsxp == NA_STRING) return L"NA";
    if (Rf_getCharCE(charsxp) == CE_BYTES)
        throw std::runtime_error("a string declared as \"bytes\" has no text encoding to read");
    // Declared UTF-8 and ASCII strings, and native ones in a UTF-8 locale, come back as they
    // are; others are translated by R from their declared encoding.
    const char* utf8 = Rf_translateCharUTF8(charsxp);
    return Vorpa::utf8ToWide(utf8, std::strlen(utf8));
}

SEXP utf8ToCharsxp(const std::string& text) {
    return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
}

SEXP wideToCharsxp(const wchar_t* text, size_t length) {
    return utf8ToCharsxp(Vorpa::wideToUtf8(text, length));
}

SEXP wideToCharsxp(const std::wstring& text) { return wideToCharsxp(text.data(), text.size()); }

WideTextParameter::WideTextParameter(SEXP x) {
    if (TYPEOF(x) != STRSXP) throw Rcpp::not_compatible("expecting a string");
    if (Rf_xlength(x) != 1) throw Rcpp::not_compatible("expecting a single value");
    m_Text = charsxpToWide(STRING_ELT(x, 0));
}

}  // namespace R
