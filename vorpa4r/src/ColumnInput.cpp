#include "ColumnInput.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "DeferredStrings.h"
#include "JumpsAsExceptions.h"
#include "RCalls.h"
#include "RText.h"
#include "TextConversion.h"
#include "VorpaException.h"

namespace R {

namespace {

// As R shows a number: 15 significant digits, Inf for an infinity. A number those digits
// would show as another (0.9999999999999999 as 1) gets all it needs, or a refusal of a
// fraction would name a whole number.
std::string numberText(double value) {
    if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    if (std::strtod(text, nullptr) != value) std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

[[noreturn]] void refuse(const std::string& message) { throw Vorpa::VorpaException(message); }

// Classes whose numbers mean something else than the number: a day count, seconds since
// 1970, a duration in some unit, the bits of a 64-bit integer.
const char* codedNumberClass(SEXP column) {
    for (const char* name : {"Date", "POSIXct", "POSIXlt", "difftime", "integer64"})
        if (Rf_inherits(column, name)) return name;
    return nullptr;
}

std::string withArticle(const char* name) {
    return (std::string(name) == "integer64" ? "An " : "A ") + std::string(name);
}

// A matrix column (x$col <- cbind(a, b)) holds several columns of values one after the
// other; only its first would be written.
void refuseWideMatrix(SEXP column, const std::string& where) {
    SEXP dim = Rf_getAttrib(column, R_DimSymbol);
    if (TYPEOF(dim) != INTSXP || Rf_xlength(dim) < 2) return;
    R_xlen_t perRow = 1;
    for (R_xlen_t k = 1; k < Rf_xlength(dim); ++k) perRow *= INTEGER(dim)[k];
    if (perRow == 1) return;
    refuse((Rf_xlength(dim) == 2 ? "A matrix of " + std::to_string(perRow) + " columns"
                                 : "An array of " + std::to_string(perRow) + " values a row") +
           placeOf(where) +
           " cannot be written as one column; give each of its columns a data frame column");
}

// A data frame in a column holds columns of its own; only they can be written, each as a
// column of the frame.
void refuseNestedFrame(SEXP column, const std::string& where) {
    if (TYPEOF(column) == VECSXP && Rf_inherits(column, "data.frame"))
        refuse("A data frame" + placeOf(where) +
               " cannot be written as one column; give each of its columns a column of the "
               "frame written");
}

void refuseCodedNumbers(SEXP column, const std::string& where) {
    if (Rf_isFactor(column))
        refuse("A factor" + placeOf(where) +
               " holds the codes of its levels, not the numbers it shows; convert it "
               "explicitly, for example with as.numeric(as.character(x))");
    if (const char* name = codedNumberClass(column))
        refuse(withArticle(name) + placeOf(where) +
               " holds numbers that are not what it shows; convert it explicitly, for example "
               "with as.numeric(x)");
}

// A factor's labels are its level texts; levels of another type (set by hand, as
// structure() allows) have no text to give.
SEXP factorLevels(SEXP column, const std::string& where) {
    SEXP levels = Rf_getAttrib(column, R_LevelsSymbol);
    if (levels != R_NilValue && TYPEOF(levels) != STRSXP)
        refuse("A factor" + placeOf(where) + " has levels of type " + Rf_type2char(TYPEOF(levels)) +
               ", not texts; convert it explicitly, for example with as.character(x)");
    expandForWrite(levels);
    return levels;
}

[[noreturn]] void refuseType(SEXP column, const std::string& where, const char* wanted) {
    refuse(std::string("Data of type ") + Rf_type2char(TYPEOF(column)) + placeOf(where) +
           " cannot be written as " + wanted);
}

// R's allocation may fail with an R error; that must not jump over this frame.
SEXP allocate(SEXPTYPE type, R_xlen_t length) {
    return Rcpp::unwindProtect([&] { return Rf_allocVector(type, length); });
}

// An integer written exactly as decimal digits, with an optional sign.
bool parseInteger(const char* text, int& value) {
    const char* digits = (*text == '-' || *text == '+') ? text + 1 : text;
    if (*digits == '\0') return false;
    for (const char* c = digits; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    errno = 0;
    const long long parsed = std::strtoll(text, nullptr, 10);
    if (errno != 0 || parsed < -INT_MAX || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

// An integer64 keeps each 64-bit integer's bits in a double: as.character without the method
// of the package that made it, which need not be loaded, would give that double's digits.
Rcpp::CharacterVector integer64Texts(SEXP column) {
    const R_xlen_t n = Rf_xlength(column);
    Rcpp::CharacterVector texts(allocate(STRSXP, n));
    const double* bits = REAL(column);
    // R's string cache may fail with an R error; that must not jump over this frame.
    Rcpp::unwindProtect([&] {
        for (R_xlen_t i = 0; i < n; ++i) {
            int64_t value = 0;
            std::memcpy(&value, &bits[i], sizeof value);
            char text[24];
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
            // The smallest 64-bit integer is the class's missing value.
            SET_STRING_ELT(texts, i, value == INT64_MIN ? NA_STRING : Rf_mkChar(text));
        }
        return R_NilValue;
    });
    return texts;
}

// A whole number that a double holds with at most R's 15 significant digits.
bool isShortWhole(double value) { return std::fabs(value) < 1e15 && value == std::trunc(value); }

// R's as.character writes the double 100000 as "1e+05", which no set holds as a label and
// which mode 1 would add as one: as labels, whole numbers are their digits, as the same
// numbers in an integer column are. Other doubles keep R's texts (NA stays missing). Empty
// when no value is such a whole number, for the caller to convert as before.
SEXP wholeNumberLabels(SEXP column) {
    const R_xlen_t n = Rf_xlength(column);
    const double* values = REAL(column);
    bool wholes = false;
    bool others = false;
    for (R_xlen_t i = 0; i < n && !(wholes && others); ++i) {
        if (ISNA(values[i])) continue;
        (isShortWhole(values[i]) ? wholes : others) = true;
    }
    if (!wholes) return R_NilValue;
    Rcpp::CharacterVector texts(others ? callInterruptible("as.character", column)
                                       : allocate(STRSXP, n));
    // R's string cache may fail with an R error; that must not jump over this frame.
    Rcpp::unwindProtect([&] {
        for (R_xlen_t i = 0; i < n; ++i) {
            if (isShortWhole(values[i])) {
                char text[24];
                // Through an integer, so that -0 is "0".
                std::snprintf(text, sizeof text, "%lld", static_cast<long long>(values[i]));
                SET_STRING_ELT(texts, i, Rf_mkChar(text));
            } else if (!others) {
                SET_STRING_ELT(texts, i, NA_STRING);
            }
        }
        return R_NilValue;
    });
    return texts;
}

// as.character of a column, one text a row. A method of the column's class may fail, or give
// back anything: data of another type fails in R's accessors with an error that jumps over the
// write's frames and handles, and more or fewer texts than rows would drop texts or rows.
Rcpp::CharacterVector textsOfRows(SEXP column, const std::string& where) {
    // R's error alone would not say which column's class failed.
    SEXP texts = callInterruptibleNamingErrors(
        "as.character", column, "as.character of the data" + placeOf(where) + " failed: ");
    if (TYPEOF(texts) != STRSXP || Rf_xlength(texts) != Rf_xlength(column))
        refuse(
            "as.character of the data" + placeOf(where) + " gave " +
            (TYPEOF(texts) == STRSXP
                 ? std::to_string(Rf_xlength(texts)) + (Rf_xlength(texts) == 1 ? " text" : " texts")
                 : std::string("data of type ") + Rf_type2char(TYPEOF(texts))) +
            ", not one text for each of its " + std::to_string(Rf_xlength(column)) + " rows");
    return Rcpp::CharacterVector(texts);
}

// A class without a method of its own (I(), or one that only marks what the numbers mean)
// leaves as.character to R's default, which writes 100000 as "1e+05", as for a plain
// double. Where the class's text of a row is R's text of its number, a short whole number
// is its digits, as in a plain column; every other row keeps the class's text. Empty when no
// value is such a whole number, for the caller to convert as before.
SEXP classedWholeNumberLabels(SEXP column, const std::string& where) {
    const R_xlen_t n = Rf_xlength(column);
    const double* values = REAL(column);
    bool wholes = false;
    for (R_xlen_t i = 0; i < n && !wholes; ++i) wholes = isShortWhole(values[i]);
    if (!wholes) return R_NilValue;
    const Rcpp::CharacterVector classTexts = textsOfRows(column, where);
    Rcpp::NumericVector plain(allocate(REALSXP, n));
    std::copy(values, values + n, plain.begin());
    const Rcpp::CharacterVector numberTexts(callInterruptible("as.character", plain));
    // The method's result may be data the caller keeps: the texts go into a vector of their own.
    Rcpp::CharacterVector texts(allocate(STRSXP, n));
    // R's string cache may fail with an R error; that must not jump over this frame.
    Rcpp::unwindProtect([&] {
        for (R_xlen_t i = 0; i < n; ++i) {
            SEXP text = STRING_ELT(classTexts, i);
            // R's texts of numbers are ASCII, so equal bytes are the same text in any encoding.
            if (isShortWhole(values[i]) && text != NA_STRING &&
                std::strcmp(CHAR(text), CHAR(STRING_ELT(numberTexts, i))) == 0) {
                char digits[24];
                std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(values[i]));
                text = Rf_mkChar(digits);
            }
            SET_STRING_ELT(texts, i, text);
        }
        return R_NilValue;
    });
    return texts;
}

int labelInteger(SEXP charsxp, const std::string& where, R_xlen_t row) {
    if (charsxp == NA_STRING) return NA_INTEGER;
    int value = 0;
    if (!parseInteger(CHAR(charsxp), value))
        refuse("Label " + writtenText(charsxp) + placeOf(where, row) +
               " is not an integer, as the labels of a set of integers are");
    return value;
}

// -2147483648, R's missing integer, is an int to the engine: a double keeps it (GetData
// returns such values as doubles), and the caller tells it from a missing value.
int wholeNumber(double value, const std::string& where, R_xlen_t row) {
    if (std::isnan(value) || value == static_cast<double>(INT_MIN)) return NA_INTEGER;
    if (value != std::trunc(value))
        refuse("Value " + numberText(value) + placeOf(where, row) +
               " is not a whole number, and integers are stored there");
    if (value < -INT_MAX || value > INT_MAX)
        refuse("Value " + numberText(value) + placeOf(where, row) +
               " is outside the integer range");
    return static_cast<int>(value);
}

}  // namespace

void expandForWrite(SEXP column) {
    if (!ALTREP(column) || !Rf_isVectorAtomic(column)) return;
    if (TYPEOF(column) == STRSXP) {
        if (DeferredStrings::textsBehind(column) != nullptr) return;
        jumpsAsExceptions([&] { static_cast<void>(STRING_PTR_RO(column)); });
        return;
    }
    // Writable, as INTEGER() and REAL() ask: a wrapper of a shared vector copies it then.
    jumpsAsExceptions([&] { static_cast<void>(DATAPTR(column)); });
}

std::string placeOf(const std::string& where) { return where.empty() ? "" : " in " + where; }

std::string placeOf(const std::string& where, R_xlen_t row) {
    return where.empty() ? "" : " in " + where + " at row " + std::to_string(row + 1);
}

bool isTimeFields(SEXP column) {
    return TYPEOF(column) == VECSXP && Rf_inherits(column, "POSIXlt");
}

R_xlen_t timeCount(SEXP column, const std::string& where) {
    SEXP length = callInterruptibleNamingErrors(
        "length", column, "length of the data" + placeOf(where) + " failed: ");
    // Read without R's coercion, whose warning a caller may make an error that jumps.
    double count = -1;
    if (Rf_xlength(length) == 1 && TYPEOF(length) == INTSXP && INTEGER(length)[0] != NA_INTEGER)
        count = INTEGER(length)[0];
    else if (Rf_xlength(length) == 1 && TYPEOF(length) == REALSXP)
        count = REAL(length)[0];
    if (!(count >= 0 && count == std::trunc(count) && count < 0x1p62))
        refuse("A POSIXlt" + placeOf(where) + " gives no count of its times");
    return static_cast<R_xlen_t>(count);
}

Rcpp::NumericVector doublesForWrite(SEXP column, const std::string& where) {
    expandForWrite(column);
    refuseWideMatrix(column, where);
    refuseNestedFrame(column, where);
    refuseCodedNumbers(column, where);
    switch (TYPEOF(column)) {
        case REALSXP:
            return Rcpp::NumericVector(column);
        case INTSXP:
        case LGLSXP: {
            const R_xlen_t n = Rf_xlength(column);
            Rcpp::NumericVector doubles(allocate(REALSXP, n));
            const int* in = TYPEOF(column) == INTSXP ? INTEGER(column) : LOGICAL(column);
            for (R_xlen_t i = 0; i < n; ++i) doubles[i] = in[i] == NA_INTEGER ? NA_REAL : in[i];
            return doubles;
        }
        default:
            refuseType(column, where, "numbers");
    }
}

Rcpp::IntegerVector integersForWrite(SEXP column, ColumnRole role, const std::string& where) {
    expandForWrite(column);
    refuseWideMatrix(column, where);
    refuseNestedFrame(column, where);
    const R_xlen_t n = Rf_xlength(column);
    if (Rf_isFactor(column)) {
        if (role == ColumnRole::Values) refuseCodedNumbers(column, where);
        // Labels are a factor's level texts, here as everywhere.
        SEXP levels = factorLevels(column, where);
        Rcpp::IntegerVector integers(allocate(INTSXP, n));
        const int* codes = INTEGER(column);
        // Each level's text is read once, at its first row, which a refusal then names.
        const R_xlen_t levelCount = Rf_xlength(levels);
        std::vector<int> byLevel(static_cast<size_t>(levelCount));
        std::vector<bool> read(static_cast<size_t>(levelCount));
        for (R_xlen_t i = 0; i < n; ++i) {
            const int code = codes[i];
            if (code == NA_INTEGER || code < 1 || code > levelCount) {
                integers[i] = NA_INTEGER;
                continue;
            }
            const size_t level = static_cast<size_t>(code - 1);
            if (!read[level]) {
                byLevel[level] = labelInteger(STRING_ELT(levels, code - 1), where, i);
                read[level] = true;
            }
            integers[i] = byLevel[level];
        }
        return integers;
    }
    if (role == ColumnRole::Values) refuseCodedNumbers(column, where);
    // As labels, an integer64's integers are those its 64 bits hold, as for its texts.
    if (TYPEOF(column) == REALSXP && Rf_inherits(column, "integer64")) {
        Rcpp::IntegerVector integers(allocate(INTSXP, n));
        const double* bits = REAL(column);
        for (R_xlen_t i = 0; i < n; ++i) {
            int64_t value = 0;
            std::memcpy(&value, &bits[i], sizeof value);
            // The smallest 64-bit integer is the class's missing value.
            if (value == INT64_MIN) {
                integers[i] = NA_INTEGER;
                continue;
            }
            if (value < -INT_MAX || value > INT_MAX)
                refuse("Value " + std::to_string(value) + placeOf(where, i) +
                       " is outside the integer range");
            integers[i] = static_cast<int>(value);
        }
        return integers;
    }
    if (const char* name = codedNumberClass(column))
        refuse(withArticle(name) + placeOf(where) + " cannot be written as the integers of a set");
    switch (TYPEOF(column)) {
        case INTSXP:
            return Rcpp::IntegerVector(column);
        case LGLSXP: {
            Rcpp::IntegerVector integers(allocate(INTSXP, n));
            for (R_xlen_t i = 0; i < n; ++i) integers[i] = LOGICAL(column)[i];
            return integers;
        }
        case REALSXP: {
            Rcpp::IntegerVector integers(allocate(INTSXP, n));
            for (R_xlen_t i = 0; i < n; ++i) integers[i] = wholeNumber(REAL(column)[i], where, i);
            return integers;
        }
        case STRSXP:
            if (role != ColumnRole::Values) {
                Rcpp::IntegerVector integers(allocate(INTSXP, n));
                for (R_xlen_t i = 0; i < n; ++i)
                    integers[i] = labelInteger(STRING_ELT(column, i), where, i);
                return integers;
            }
            refuseType(column, where, "integers");
        default:
            refuseType(column, where, "integers");
    }
}

Rcpp::CharacterVector factorLevelsForWrite(SEXP column, const std::string& where) {
    expandForWrite(column);
    refuseWideMatrix(column, where);
    SEXP levels = factorLevels(column, where);
    return levels == R_NilValue ? Rcpp::CharacterVector(allocate(STRSXP, 0))
                                : Rcpp::CharacterVector(levels);
}

Rcpp::CharacterVector textsForWrite(SEXP column, ColumnRole role, const std::string& where) {
    expandForWrite(column);
    refuseWideMatrix(column, where);
    refuseNestedFrame(column, where);
    if (Rf_isFactor(column)) throw std::logic_error("a factor's texts are its levels, by code");
    // A POSIXlt holds the same times as the POSIXct R makes of it, and shows them alike: its
    // texts and labels are that POSIXct's.
    if (isTimeFields(column)) {
        const R_xlen_t rows = timeCount(column, where);
        const Rcpp::RObject times(callInterruptibleNamingErrors(
            "as.POSIXct", column, "as.POSIXct of the data" + placeOf(where) + " failed: "));
        if (TYPEOF(times) != REALSXP || !Rf_inherits(times, "POSIXct"))
            refuse("as.POSIXct of the POSIXlt" + placeOf(where) + " gave no POSIXct");
        if (Rf_xlength(times) != rows)
            refuse("as.POSIXct of the POSIXlt" + placeOf(where) + " gave " +
                   std::to_string(Rf_xlength(times)) + " times, not one for each of its " +
                   std::to_string(rows) + " rows");
        return textsForWrite(times, role, where);
    }
    if (TYPEOF(column) == REALSXP && Rf_inherits(column, "integer64"))
        return integer64Texts(column);
    // A class's own as.character decides its texts.
    if (TYPEOF(column) == REALSXP && role != ColumnRole::Values)
        if (SEXP labels = OBJECT(column) ? classedWholeNumberLabels(column, where)
                                         : wholeNumberLabels(column);
            labels != R_NilValue)
            return Rcpp::CharacterVector(labels);
    switch (TYPEOF(column)) {
        case STRSXP:
            return Rcpp::CharacterVector(column);
        case LGLSXP:
        case INTSXP:
        case REALSXP:
        case CPLXSXP:
        case RAWSXP: {
            // R writes the numbers as its as.character does.
            return textsOfRows(column, where);
        }
        default:
            refuseType(column, where, "text");
    }
}

std::wstring textForWrite(SEXP charsxp, const std::string& where, R_xlen_t row) {
    if (charsxp == NA_STRING) refuse("Missing value (NA)" + placeOf(where, row));
    try {
        return charsxpToWide(charsxp);
    } catch (const std::runtime_error& e) {
        refuse("Text " + shownText(charsxp) + placeOf(where, row) + " cannot be read: " + e.what());
    }
}

}  // namespace R
