#ifndef VORPA4R_RCOLUMN_H
#define VORPA4R_RCOLUMN_H

#include <Rcpp.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ColumnInput.h"
#include "DeferredStrings.h"
#include "GrowingVector.h"
#include "JumpsAsExceptions.h"
#include "LabelColumn.h"
#include "PointerIdTable.h"
#include "TextArena.h"
#include "Value.h"

namespace R {

// One column of an R-side table: it collects cells into an R vector (reading), or hands
// out the cells of one data frame column (writing).
class IColumn {
  public:
    virtual ~IColumn() = default;
    virtual void addValue(const Vorpa::Value& val) = 0;
    // Reading: `count` cells, one virtual call for many rows.
    virtual void addValues(const Vorpa::Value* cells, size_t count) = 0;
    // Reading: the vector of the values added, unprotected; the column is empty afterwards.
    virtual SEXP finish() = 0;
    // Reading: a vector of the first value added, unprotected.
    virtual SEXP createSExpr() = 0;
    virtual void getValue(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest) = 0;
    // Writing: cells of `count` rows from `first` on, one virtual call for many rows. Only
    // once getValue has read a cell of the column: the column's conversion, which may run R
    // code, then happens once, on the row-by-row road that reports its faults.
    virtual void getValues(Rcpp::DataFrame& dfObj, int first, int count, Vorpa::Value* dest) = 0;
    // The number of values about to be added, when known: the R vector is sized once.
    virtual void reserve(R_xlen_t rows) = 0;
    // Whether the values read needed a double vector (see NumberColumn<INTSXP>).
    virtual bool widenedToDouble() const { return false; }
    // Writing: the data frame column to read, when it is not the column's own position.
    virtual void readFrom(int position) = 0;
    // Writing: the data frame column it reads.
    virtual int position() const = 0;
    // Writing: the column as messages name it, "column 2 ('Years')".
    virtual std::string describe(Rcpp::DataFrame& dfObj) const = 0;
};

// Values are written straight into the R vector, which grows geometrically (or is sized
// once in advance), so reading n rows costs O(n); a data frame column is converted to the
// column's type once, at its first cell, not once per row.
template <typename V>
class Column;

// The parts every column type shares: its name, position and the converted column.
template <typename V>
class ColumnCommon : public IColumn {
  public:
    // A table's column at `id`; with `id` -1, the single value of a scalar.
    ColumnCommon(int id, std::string name, ColumnRole role)
        : m_Name(std::move(name)), m_Id(id < 0 ? 0 : id), m_IsScalar(id < 0), m_Role(role) {}

    void readFrom(int position) override { m_Id = position; }
    int position() const override { return m_Id; }
    std::string describe(Rcpp::DataFrame& dfObj) const override { return columnDescription(dfObj); }

  protected:
    // Converts data frame column m_Id to V once and checks that `pos` is one of its rows:
    // inline, since it runs for every cell of a write.
    void prepare(Rcpp::DataFrame& dfObj, int pos) {
        if (!m_IsConverted) convert(dfObj);
        if (pos < 0 || pos >= m_Rows) refuseMissingRow(dfObj, pos);
    }
    // The same for rows `first` to `first + count`, which getValue has converted already.
    void prepareRows(Rcpp::DataFrame& dfObj, int first, int count) {
        if (!m_IsConverted) throw std::logic_error("a column's cells read before its first");
        if (count > 0) {
            prepare(dfObj, first);
            prepare(dfObj, first + count - 1);
        }
    }
    std::string columnDescription(Rcpp::DataFrame& dfObj) const;
    // Converts data frame column m_Id to V, setting m_Converted and m_Rows.
    virtual void convert(Rcpp::DataFrame& dfObj);
    // Data frame column m_Id, as the caller gave it.
    SEXP frameColumn(Rcpp::DataFrame& dfObj) const;

    std::string m_Name;  // UTF-8
    int m_Id;
    bool m_IsScalar;
    ColumnRole m_Role;
    V m_Converted;
    R_xlen_t m_Rows = 0;  // of m_Converted
    bool m_IsConverted = false;

  private:
    [[noreturn]] void refuseMissingRow(Rcpp::DataFrame& dfObj, int pos) const;
};

// A column of numbers, doubles (REALSXP) or ints (INTSXP). The two differ only where R's
// missing integer meets the engine's ints, which include INT_MIN: the hooks below.
template <int RTYPE>
class NumberColumn : public ColumnCommon<Rcpp::Vector<RTYPE>> {
  public:
    typedef typename Rcpp::traits::storage_type<RTYPE>::type Number;

    NumberColumn(int id, std::string name, ColumnRole role)
        : ColumnCommon<Rcpp::Vector<RTYPE>>(id, std::move(name), role) {}

    void addValue(const Vorpa::Value& val) override { m_Values.push(numberOf(val)); }
    void addValues(const Vorpa::Value* cells, size_t count) override {
        for (size_t k = 0; k < count; ++k) m_Values.push(numberOf(cells[k]));
    }
    SEXP finish() override;
    SEXP createSExpr() override;
    void getValue(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest) override;
    void getValues(Rcpp::DataFrame& dfObj, int first, int count, Vorpa::Value* dest) override;
    void reserve(R_xlen_t rows) override { m_Values.reserve(rows); }
    bool widenedToDouble() const override { return m_Widened; }

  private:
    // Reading: the number a cell holds.
    static Number numberOf(const Vorpa::Value& val);
    // Reading: the values read (protected by the caller) as R takes them, which may be
    // another type of vector.
    SEXP representable(SEXP values);
    // Writing: points `dest` at row `pos` of the converted column, refusing what it cannot hold.
    void point(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest);

    GrowingVector<RTYPE> m_Values;
    bool m_Widened = false;
};

template <>
inline double NumberColumn<REALSXP>::numberOf(const Vorpa::Value& val) {
    return *val.pDouble;
}

// A cell without an integer is an element value without an element: NA, both ways.
template <>
inline int NumberColumn<INTSXP>::numberOf(const Vorpa::Value& val) {
    return val.pInteger ? *val.pInteger : NA_INTEGER;
}

template <>
class Column<Rcpp::CharacterVector> : public ColumnCommon<Rcpp::CharacterVector> {
  public:
    Column(int id, std::string name, ColumnRole role) : ColumnCommon(id, std::move(name), role) {}

    void addValue(const Vorpa::Value& val) override;
    // Labels become R strings as they come, and R may fail to make one: the rows from the
    // first that makes a string on go where that failure becomes an exception. The rows
    // before it, whose labels have their strings, make none and need no such guard, which
    // costs about as much as the rows of a batch of repeated labels.
    void addValues(const Vorpa::Value* cells, size_t count) override {
        size_t k = 0;
        if (m_Reading == Reading::Labels)
            while (k < count && m_Labels.addMadeLabel(cells[k].TextSource, cells[k].TextId)) ++k;
        if (k < count)
            jumpsAsExceptions([&] {
                for (; k < count; ++k) Column::addValue(cells[k]);
            });
    }
    SEXP finish() override;
    SEXP createSExpr() override;
    void getValue(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest) override;
    void getValues(Rcpp::DataFrame& dfObj, int first, int count, Vorpa::Value* dest) override;
    void reserve(R_xlen_t rows) override { m_ReservedRows = rows; }

  private:
    // Reading: texts that the identifier side identifies by id (a set's labels) become R
    // strings once per label.
    LabelColumn m_Labels;
    // Reading: a column whose first text has no id (an identifier's string values) holds
    // mostly distinct texts, which it defers all, ids or none.
    enum class Reading { NotYet, Labels, Deferred } m_Reading = Reading::NotYet;
    R_xlen_t m_ReservedRows = 0;
    DeferredStrings m_Deferred;
    void startReading(const Vorpa::Value& first);

    // Writing: every distinct string of the data frame column converted to wide text once;
    // the texts stay where they are as long as the column lives, so cells may point at them.
    Vorpa::TextArena m_Texts;
    // Each distinct text by id, with its length beside it: a row's text and length are then
    // one read, where the length before the text in the arena was a second cache miss per row
    // once a column's distinct texts outgrow the first caches.
    struct KeptText {
        const wchar_t* chars = nullptr;
        int length = 0;
    };
    std::vector<KeptText> m_TextChars;
    const SEXP* m_Strings = nullptr;  // of m_Converted, once converted
    // Or, for a column of strings read and not yet made (DeferredStrings.h), their texts,
    // asked anew for every batch of rows: R code between batches may make the strings.
    const DeferredTexts* m_DeferredTexts = nullptr;
    // Those texts, kept for as long as the write may hand them to the engine as they are.
    std::shared_ptr<const void> m_KeptDeferredTexts;
    std::wstring m_Scratch;
    // Writing a factor: m_Converted holds its levels and these its codes, each cell the text
    // of its level, decoded once and identified by the level's place. Turning the codes into
    // a vector of strings first made and filled a vector as long as the column.
    Rcpp::IntegerVector m_FactorCodes;
    const int* m_Codes = nullptr;
    void convert(Rcpp::DataFrame& dfObj) override;
    inline void factorCell(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest);
    PointerIdTable m_TextIdByString;
    static constexpr size_t DistinctSample = 4096;
    bool m_NearlyAllDistinct = false;
    // The text of a cell, decoded into m_Scratch.
    const std::wstring& decodedText(Rcpp::DataFrame& dfObj, SEXP charsxp, int pos);
    // The text of a cell, kept in m_Texts.
    const wchar_t* keptText(Rcpp::DataFrame& dfObj, SEXP charsxp, int pos);
    // Brings a later row's string, and its slot in the table, into the cache.
    void prefetchAhead(int pos) const;
    // Row `pos` of the converted column, in range: its text found in, or added to, the
    // column's distinct texts; or, in a column of distinct texts, decoded as it comes.
    inline void repeatedCell(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest);
    inline void distinctCell(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest);
    // Points `dest` at the UTF-8 of a value's string when it needs no conversion but
    // decoding; false for any other cell.
    inline bool encodedCell(SEXP charsxp, Vorpa::Value& dest);
    inline void deferredCell(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest);
    // Finds where the rows' strings are, before a batch of rows.
    void locateStrings();
    // The id of a text that the column has not seen before.
    int addDistinct(Rcpp::DataFrame& dfObj, SEXP charsxp, int pos);
};

}  // namespace R

#endif
