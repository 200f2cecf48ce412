// A data frame column turned into the values a write takes, with the checks that keep a
// write from storing something other than what the caller meant: a factor's codes, a cut
// fraction, a date's day count. Every refusal names the column and, where there is one,
// the row and the value.
#ifndef VORPA4R_COLUMNINPUT_H
#define VORPA4R_COLUMNINPUT_H

#include <Rcpp.h>

#include <string>

namespace R {

// How a column of the identifier is read: labels of a set (Elements: the value of an
// element-valued identifier, where a missing value means no element), or values.
enum class ColumnRole { Labels, Elements, Values };

// A vector R keeps in another form (a compact 1:n, a vector that sort() or attr<- wrapped,
// R's own texts of numbers made as they are asked for) gets its memory the first time its
// data is asked for, and R reports an allocation it cannot make by a jump past the write's
// frames, which would keep the identifier's engine handle and the write's buffers. Asked for
// here, R's failure becomes an exception; later asks find the memory in place. Strings a read
// left waiting stay waiting: a write reads their texts where they are.
void expandForWrite(SEXP column);

// `where` describes the column in messages, as "column 2 ('Years')"; it is empty for the
// value of a scalar.
Rcpp::NumericVector doublesForWrite(SEXP column, const std::string& where);
// Missing values stay NA_INTEGER, for the caller to refuse by row.
Rcpp::IntegerVector integersForWrite(SEXP column, ColumnRole role, const std::string& where);
// Missing values stay NA_STRING, for the caller to refuse by row. Numbers are R's texts of
// them, except that labels take a whole number's digits (100000, not 1e+05). Not for a
// factor, whose cells are read by their codes (factorLevelsForWrite).
Rcpp::CharacterVector textsForWrite(SEXP column, ColumnRole role, const std::string& where);

// A POSIXlt, a list of fields of which its own length method counts the times: the rows of a
// column, checked here.
bool isTimeFields(SEXP column);
R_xlen_t timeCount(SEXP column, const std::string& where);

// The level texts of a factor, whose cells name them by their codes (1 for the first; any
// other code is a missing value); an empty vector for a factor without levels.
Rcpp::CharacterVector factorLevelsForWrite(SEXP column, const std::string& where);

// " in column 2 ('Years')", with " at row 3" when a row is given; empty for a scalar.
std::string placeOf(const std::string& where);
std::string placeOf(const std::string& where, R_xlen_t row);

// The text of one data frame string as wide text: refuses a missing value and text that is
// not valid in its encoding (bytes included), naming `where` and the row.
std::wstring textForWrite(SEXP charsxp, const std::string& where, R_xlen_t row);

}  // namespace R

#endif
