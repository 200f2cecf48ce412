// Text between R and the package: R strings are read by their declared encoding and text
// goes to R as UTF-8 marked as such, whatever the process locale is.
#ifndef VORPA4R_RTEXT_H
#define VORPA4R_RTEXT_H

#include <Rcpp.h>

#include <string>

namespace R {

// The text of a CHARSXP, read by its declared encoding; a missing value reads as the two
// letters NA.
std::wstring charsxpToWide(SEXP charsxp);
void charsxpToWide(SEXP charsxp, std::wstring& wide);
std::string charsxpToUtf8(SEXP charsxp);
// A UTF-8 CHARSXP, unprotected.
SEXP wideToCharsxp(const wchar_t* text, size_t length);
SEXP wideToCharsxp(const std::wstring& text);
SEXP utf8ToCharsxp(const std::string& text);
// The bytes of a text as a reader can see them: printable ASCII as it is, the rest escaped; a
// long one cut as messageText cuts it.
std::string shownText(SEXP charsxp);
// A text that can be read, in quotes as it was written, any character included; control
// characters, quotes and backslashes escaped as shownText does, and a long one cut as
// messageText cuts it. A text that cannot be read is shown as shownText shows it.
std::string writtenText(SEXP charsxp);

// The one string of a character vector of length 1, as the entry points take it; a missing
// value is refused.
class WideTextParameter {
  public:
    explicit WideTextParameter(SEXP x);
    operator std::wstring() const { return m_Text; }

  private:
    std::wstring m_Text;
};

}  // namespace R

#endif
