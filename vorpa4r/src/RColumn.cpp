#include "RColumn.h"

#include <algorithm>
#include <cmath>

#include "DeferredTexts.h"
#include "RText.h"
#include "TextConversion.h"
#include "VorpaException.h"

namespace R {

namespace {
bool decodes(SEXP charsxp, std::wstring& text) {
    try {
        charsxpToWide(charsxp, text);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

constexpr double IntMinAsDouble = -2147483648.0;

bool isIntMinAsDouble(SEXP column, int pos) {
    return TYPEOF(column) == REALSXP && std::trunc(REAL(column)[pos]) == IntMinAsDouble;
}

Rcpp::NumericVector convertForWrite(SEXP column, ColumnRole, const std::string& where,
                                    Rcpp::NumericVector*) {
    return doublesForWrite(column, where);
}
Rcpp::IntegerVector convertForWrite(SEXP column, ColumnRole role, const std::string& where,
                                    Rcpp::IntegerVector*) {
    return integersForWrite(column, role, where);
}
Rcpp::CharacterVector convertForWrite(SEXP column, ColumnRole role, const std::string& where,
                                      Rcpp::CharacterVector*) {
    return textsForWrite(column, role, where);
}
}  // namespace

template <typename V>
std::string ColumnCommon<V>::columnDescription(Rcpp::DataFrame& dfObj) const {
    if (m_IsScalar) return std::string();
    std::string name = m_Name;
    SEXP names = Rf_getAttrib(dfObj, R_NamesSymbol);
    if (TYPEOF(names) == STRSXP && m_Id < Rf_xlength(names) &&
        STRING_ELT(names, m_Id) != NA_STRING) {
        try {
            const std::string dfName = charsxpToUtf8(STRING_ELT(names, m_Id));
            // UTF-8 and native names come back as they are, read or not: a message holding
            // bytes that are no text cannot be shown, or matched by the caller's patterns.
            Vorpa::utf8ToWide(dfName.data(), dfName.size());
            if (!dfName.empty()) name = dfName;
        } catch (const std::runtime_error&) {
            // A name that cannot be read leaves the identifier's column name in the message.
        }
    }
    return "column " + std::to_string(m_Id + 1) + " ('" + Vorpa::messageText(name) + "')";
}

template <typename V>
SEXP ColumnCommon<V>::frameColumn(Rcpp::DataFrame& dfObj) const {
    if (m_Id >= Rf_xlength(dfObj)) throw Rcpp::index_out_of_bounds("index out of bounds");
    return VECTOR_ELT(dfObj, m_Id);
}

template <typename V>
void ColumnCommon<V>::convert(Rcpp::DataFrame& dfObj) {
    m_Converted = convertForWrite(frameColumn(dfObj), m_Role, columnDescription(dfObj),
                                  static_cast<V*>(nullptr));
    // What R code gave back (as.character's texts of numbers) may wait to be made too.
    expandForWrite(m_Converted);
    m_Rows = Rf_xlength(m_Converted);
    m_IsConverted = true;
}

template <typename V>
void ColumnCommon<V>::refuseMissingRow(Rcpp::DataFrame& dfObj, int pos) const {
    throw Vorpa::VorpaException("Row " + std::to_string(pos + 1) + " is missing in " +
                                columnDescription(dfObj) + ", which has " + std::to_string(m_Rows) +
                                " rows");
}

// ---- numbers -----------------------------------------------------------------------------

template <>
SEXP NumberColumn<REALSXP>::representable(SEXP values) {
    return values;
}

template <>
void NumberColumn<REALSXP>::point(Rcpp::DataFrame&, int pos, Vorpa::Value& dest) {
    dest.pDouble = &m_Converted[pos];
}

// The engine's ints include INT_MIN, which R's integers use for NA: values read that hold
// it come back as doubles rather than as missing.
template <>
SEXP NumberColumn<INTSXP>::representable(SEXP values) {
    const int* begin = INTEGER(values);
    const int* end = begin + XLENGTH(values);
    // Elements read as NA where there is none; no element number is INT_MIN.
    if (m_Role == ColumnRole::Elements || std::find(begin, end, NA_INTEGER) == end) return values;
    m_Widened = true;
    SEXP widened = Rf_allocVector(REALSXP, XLENGTH(values));
    // As numbers: INT_MIN stays -2147483648.
    std::copy(INTEGER(values), INTEGER(values) + XLENGTH(values), REAL(widened));
    return widened;
}

template <>
void NumberColumn<INTSXP>::point(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest) {
    const int& value = m_Converted[pos];
    // R's missing integer is INT_MIN, which the engine would take as a number; as a double
    // it is the number. Missing as an element value, it is no element: a cell without one.
    const bool missing = value == NA_INTEGER && !isIntMinAsDouble(VECTOR_ELT(dfObj, m_Id), pos);
    if (missing && m_Role != ColumnRole::Elements)
        throw Vorpa::VorpaException("Missing value (NA)" + placeOf(columnDescription(dfObj), pos));
    dest.pInteger = missing ? nullptr : &value;
}

template <int RTYPE>
SEXP NumberColumn<RTYPE>::finish() {
    SEXP values = PROTECT(m_Values.finish());
    SEXP column = representable(values);
    UNPROTECT(1);
    return column;
}

template <int RTYPE>
SEXP NumberColumn<RTYPE>::createSExpr() {
    if (m_Values.size() == 0) return Rf_mkString("");
    SEXP first = PROTECT(Rf_allocVector(RTYPE, 1));
    Rcpp::internal::r_vector_start<RTYPE>(first)[0] = m_Values.at(0);
    SEXP value = representable(first);
    UNPROTECT(1);
    return value;
}

template <int RTYPE>
void NumberColumn<RTYPE>::getValue(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest) {
    this->prepare(dfObj, pos);
    point(dfObj, pos, dest);
}

template <>
void NumberColumn<REALSXP>::getValues(Rcpp::DataFrame& dfObj, int first, int count,
                                      Vorpa::Value* dest) {
    prepareRows(dfObj, first, count);
    const double* values = &m_Converted[first];
    for (int k = 0; k < count; ++k) dest[k].pDouble = values + k;
}

template <>
void NumberColumn<INTSXP>::getValues(Rcpp::DataFrame& dfObj, int first, int count,
                                     Vorpa::Value* dest) {
    prepareRows(dfObj, first, count);
    const int* values = &m_Converted[first];
    for (int k = 0; k < count; ++k) {
        // Missing values are rare: the checks and messages of the one-cell road.
        if (values[k] == NA_INTEGER)
            point(dfObj, first + k, dest[k]);
        else
            dest[k].pInteger = values + k;
    }
}

// ---- character ---------------------------------------------------------------------------

void Column<Rcpp::CharacterVector>::startReading(const Vorpa::Value& first) {
    if (first.TextSource && first.TextId >= 0) {
        m_Reading = Reading::Labels;
        m_Labels.reserve(m_ReservedRows);
    } else {
        m_Reading = Reading::Deferred;
        m_Deferred.reserve(m_ReservedRows);
    }
}

void Column<Rcpp::CharacterVector>::addValue(const Vorpa::Value& val) {
    if (m_Reading == Reading::NotYet) startReading(val);
    if (m_Reading == Reading::Deferred)
        m_Deferred.add(val.String, std::wcslen(val.String));
    else if (val.TextSource && val.TextId >= 0)
        m_Labels.addLabel(val.TextSource, val.TextId, val.String);
    else
        m_Labels.addText(val.String);
}

SEXP Column<Rcpp::CharacterVector>::finish() {
    return m_Reading == Reading::Deferred ? m_Deferred.finish() : m_Labels.finish();
}

SEXP Column<Rcpp::CharacterVector>::createSExpr() {
    SEXP result = PROTECT(Rf_allocVector(STRSXP, 1));
    if (m_Reading == Reading::Deferred && m_Deferred.size() > 0)
        SET_STRING_ELT(result, 0, m_Deferred.stringAt(0));
    else if (m_Labels.size() > 0)
        SET_STRING_ELT(result, 0, m_Labels.firstString());
    UNPROTECT(1);
    return result;
}

const std::wstring& Column<Rcpp::CharacterVector>::decodedText(Rcpp::DataFrame& dfObj, SEXP charsxp,
                                                               int pos) {
    // NA and unreadable text are refused with their column and row.
    if (charsxp == NA_STRING || !decodes(charsxp, m_Scratch))
        m_Scratch = textForWrite(charsxp, columnDescription(dfObj), pos);
    return m_Scratch;
}

const wchar_t* Column<Rcpp::CharacterVector>::keptText(Rcpp::DataFrame& dfObj, SEXP charsxp,
                                                       int pos) {
    // Text R holds as UTF-8 or ASCII, nearly all, is decoded straight into the arena; the
    // rest, and text that does not decode, take the checked road.
    if (charsxp != NA_STRING) {
        const size_t length = static_cast<size_t>(LENGTH(charsxp));
        const long decoded = Vorpa::utf8ToWideAt(CHAR(charsxp), length, m_Texts.room(length));
        const bool ascii = decoded == static_cast<long>(length);
        if (decoded >= 0 && (ascii || Rf_getCharCE(charsxp) == CE_UTF8))
            return m_Texts.keep(static_cast<size_t>(decoded));
    }
    return m_Texts.add(decodedText(dfObj, charsxp, pos));
}

void Column<Rcpp::CharacterVector>::prefetchAhead(int pos) const {
    // Rows are read in order, and each row's string lies somewhere else in R's heap: asking
    // for a later row's string and table slot now lets memory deliver them while this row
    // is converted, instead of stalling on two cache misses per row.
    constexpr R_xlen_t Ahead = 12;
    if (pos + Ahead >= m_Rows) return;
    SEXP later = m_Strings[pos + Ahead];
    // The string's header and the start of its text; R's CHAR() would read the header.
    __builtin_prefetch(later);
    __builtin_prefetch(reinterpret_cast<const char*>(later) + 64);
    // A column that no longer looks for repeats no longer reads the table.
    if (!m_NearlyAllDistinct) m_TextIdByString.prefetch(later);
}

int Column<Rcpp::CharacterVector>::addDistinct(Rcpp::DataFrame& dfObj, SEXP charsxp, int pos) {
    const int id = static_cast<int>(m_TextChars.size());
    const wchar_t* text = keptText(dfObj, charsxp, pos);
    m_TextChars.push_back({text, static_cast<int>(Vorpa::TextArena::lengthOf(text))});
    m_TextIdByString.insert(charsxp, id);
    return id;
}

inline void Column<Rcpp::CharacterVector>::repeatedCell(Rcpp::DataFrame& dfObj, int pos,
                                                        Vorpa::Value& dest) {
    SEXP charsxp = m_Strings[pos];
    int id = m_TextIdByString.find(charsxp);
    if (id == PointerIdTable::Missing) id = addDistinct(dfObj, charsxp, pos);
    // Judged once, on the first rows: a column of distinct texts (the values of a string
    // identifier, the labels of a set as large as the rows) gains nothing from the table,
    // whose lookups then cost a cache miss each.
    if (pos + 1 == DistinctSample && m_TextChars.size() * 10 >= DistinctSample * 9)
        m_NearlyAllDistinct = true;
    const KeptText& text = m_TextChars[static_cast<size_t>(id)];
    dest.String = text.chars;
    dest.Utf8 = nullptr;
    dest.TextId = id;
    dest.TextLength = text.length;
    dest.TextSource = this;
}

inline bool Column<Rcpp::CharacterVector>::encodedCell(SEXP charsxp, Vorpa::Value& dest) {
    // Only a value goes to the engine as it is: labels are looked up by their wide text.
    // R's strings stay where they are while the frame lives, and R never changes one.
    if (m_Role != ColumnRole::Values || charsxp == NA_STRING) return false;
    const size_t length = static_cast<size_t>(LENGTH(charsxp));
    const long characters = Vorpa::utf8Characters(CHAR(charsxp), length);
    if (characters < 0 ||
        (characters != static_cast<long>(length) && Rf_getCharCE(charsxp) != CE_UTF8))
        return false;
    dest.String = nullptr;
    dest.Utf8 = CHAR(charsxp);
    dest.TextLength = static_cast<int>(characters);
    return true;
}

inline void Column<Rcpp::CharacterVector>::distinctCell(Rcpp::DataFrame& dfObj, int pos,
                                                        Vorpa::Value& dest) {
    // No repeats worth finding: a value's text is checked and left to be decoded as it goes
    // to the engine; any other is decoded and kept as it comes.
    dest.TextId = -1;
    dest.TextSource = nullptr;
    if (encodedCell(m_Strings[pos], dest)) return;
    dest.String = keptText(dfObj, m_Strings[pos], pos);
    dest.Utf8 = nullptr;
    dest.TextLength = static_cast<int>(Vorpa::TextArena::lengthOf(dest.String));
}

inline void Column<Rcpp::CharacterVector>::deferredCell(Rcpp::DataFrame& dfObj, int pos,
                                                        Vorpa::Value& dest) {
    dest.TextId = -1;
    dest.TextSource = nullptr;
    dest.Utf8 = nullptr;
    // A string made already may have been replaced since; it is read like any other.
    if (m_DeferredTexts->isMade(pos)) {
        dest.String = keptText(dfObj, STRING_ELT(m_Converted, pos), pos);
        dest.TextLength = static_cast<int>(Vorpa::TextArena::lengthOf(dest.String));
        return;
    }
    const std::string_view text = m_DeferredTexts->utf8At(pos);
    if (m_Role == ColumnRole::Values) {
        // A value goes to the engine as the read left it, decoded on its way (TupleValues).
        const long characters = Vorpa::utf8Characters(text.data(), text.size());
        if (characters < 0) throw std::logic_error("a text read is not UTF-8");
        if (!m_KeptDeferredTexts) m_KeptDeferredTexts = m_DeferredTexts->keepTexts();
        dest.String = nullptr;
        dest.Utf8 = text.data();
        dest.TextLength = static_cast<int>(characters);
        return;
    }
    const long decoded = Vorpa::utf8ToWideAt(text.data(), text.size(), m_Texts.room(text.size()));
    if (decoded < 0) throw std::logic_error("a text read is not UTF-8");
    dest.String = m_Texts.keep(static_cast<size_t>(decoded));
    dest.TextLength = static_cast<int>(decoded);
}

void Column<Rcpp::CharacterVector>::convert(Rcpp::DataFrame& dfObj) {
    SEXP column = frameColumn(dfObj);
    if (!Rf_isFactor(column)) return ColumnCommon::convert(dfObj);
    m_Converted = factorLevelsForWrite(column, columnDescription(dfObj));
    m_FactorCodes = Rcpp::IntegerVector(column);
    m_Codes = INTEGER(m_FactorCodes);
    m_Rows = Rf_xlength(m_FactorCodes);
    m_TextChars.assign(static_cast<size_t>(Rf_xlength(m_Converted)), KeptText{});
    m_IsConverted = true;
}

inline void Column<Rcpp::CharacterVector>::factorCell(Rcpp::DataFrame& dfObj, int pos,
                                                      Vorpa::Value& dest) {
    const int code = m_Codes[pos];
    // Refused with its row, as a missing string is.
    if (code == NA_INTEGER || code < 1 || static_cast<size_t>(code) > m_TextChars.size()) {
        textForWrite(NA_STRING, columnDescription(dfObj), pos);
        throw std::logic_error("a factor cell without a level was not refused");
    }
    const int id = code - 1;
    KeptText& text = m_TextChars[static_cast<size_t>(id)];
    if (!text.chars) {
        text.chars = keptText(dfObj, STRING_ELT(m_Converted, id), pos);
        text.length = static_cast<int>(Vorpa::TextArena::lengthOf(text.chars));
    }
    dest.String = text.chars;
    dest.Utf8 = nullptr;
    dest.TextId = id;
    dest.TextLength = text.length;
    dest.TextSource = this;
}

void Column<Rcpp::CharacterVector>::locateStrings() {
    m_DeferredTexts = m_Strings ? nullptr : DeferredStrings::textsBehind(m_Converted);
    if (!m_DeferredTexts && !m_Strings) m_Strings = STRING_PTR_RO(m_Converted);
}

void Column<Rcpp::CharacterVector>::getValue(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest) {
    prepare(dfObj, pos);
    if (m_Codes) return factorCell(dfObj, pos, dest);
    locateStrings();
    if (m_DeferredTexts) return deferredCell(dfObj, pos, dest);
    prefetchAhead(pos);
    if (m_NearlyAllDistinct)
        distinctCell(dfObj, pos, dest);
    else
        repeatedCell(dfObj, pos, dest);
}

void Column<Rcpp::CharacterVector>::getValues(Rcpp::DataFrame& dfObj, int first, int count,
                                              Vorpa::Value* dest) {
    prepareRows(dfObj, first, count);
    const int end = first + count;
    int pos = first;
    if (m_Codes) {
        for (; pos < end; ++pos) factorCell(dfObj, pos, dest[pos - first]);
        return;
    }
    locateStrings();
    if (m_DeferredTexts) {
        for (; pos < end; ++pos) deferredCell(dfObj, pos, dest[pos - first]);
        return;
    }
    // A table of a few thousand texts stays in the cache; a larger one is asked ahead, as
    // getValue does.
    // Only the slot is asked for: a text seen before is found by its string's address alone,
    // and asking for the string too filled memory's queue with lines this row never reads.
    constexpr size_t CachedTexts = 4096;
    constexpr int Ahead = 12;
    for (; pos < end && !m_NearlyAllDistinct; ++pos) {
        if (m_TextChars.size() > CachedTexts && pos + Ahead < m_Rows)
            m_TextIdByString.prefetch(m_Strings[pos + Ahead]);
        repeatedCell(dfObj, pos, dest[pos - first]);
    }
    for (; pos < end; ++pos) {
        prefetchAhead(pos);
        distinctCell(dfObj, pos, dest[pos - first]);
    }
}

template class ColumnCommon<Rcpp::NumericVector>;
template class ColumnCommon<Rcpp::IntegerVector>;
template class ColumnCommon<Rcpp::CharacterVector>;
template class NumberColumn<REALSXP>;
template class NumberColumn<INTSXP>;

}  // namespace R
