#ifndef VORPA4R_RCOLUMN_H
#define VORPA4R_RCOLUMN_H

#include <Rcpp.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "Value.h"

namespace R {

// One column of an R-side table: it collects cells into an R vector (reading), or hands
// out the cells of one data frame column (writing).
class IColumn {
  public:
    virtual ~IColumn() = default;
    virtual void addValue(const Vorpa::Value& val) = 0;
    virtual void commit(Rcpp::List& dfObj, Rcpp::CharacterVector& names) = 0;
    virtual SEXP createSExpr() = 0;
    virtual void getValue(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest) = 0;
};

// What each R vector type needs. Values are collected in C++ and each R vector is made
// once, at commit, so reading n rows costs O(n); a data frame column is converted to the
// column's type once, at its first cell, not once per row.
template <typename V>
class Column;

// The parts every column type shares: its name, position and the converted column.
template <typename V>
class ColumnCommon : public IColumn {
  public:
    ColumnCommon(int id, std::string name) : m_Name(std::move(name)), m_Id(id) {}

  protected:
    // Converts data frame column m_Id to V once and checks that `pos` is one of its rows.
    void prepare(Rcpp::DataFrame& dfObj, int pos);
    std::string columnDescription(Rcpp::DataFrame& dfObj) const;

    std::string m_Name;  // UTF-8
    int m_Id;
    V m_Converted;
    bool m_IsConverted = false;
};

template <>
class Column<Rcpp::NumericVector> : public ColumnCommon<Rcpp::NumericVector> {
  public:
    Column(int id, std::string name) : ColumnCommon(id, std::move(name)) {}
    explicit Column(std::string name) : ColumnCommon(0, std::move(name)) {}

    void addValue(const Vorpa::Value& val) override { m_Values.push_back(*val.pDouble); }
    void commit(Rcpp::List& dfObj, Rcpp::CharacterVector& names) override;
    SEXP createSExpr() override;
    void getValue(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest) override;

  private:
    std::vector<double> m_Values;
};

template <>
class Column<Rcpp::IntegerVector> : public ColumnCommon<Rcpp::IntegerVector> {
  public:
    Column(int id, std::string name) : ColumnCommon(id, std::move(name)) {}
    explicit Column(std::string name) : ColumnCommon(0, std::move(name)) {}

    void addValue(const Vorpa::Value& val) override { m_Values.push_back(*val.pInteger); }
    void commit(Rcpp::List& dfObj, Rcpp::CharacterVector& names) override;
    SEXP createSExpr() override;
    void getValue(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest) override;

  private:
    std::vector<int> m_Values;
};

template <>
class Column<Rcpp::CharacterVector> : public ColumnCommon<Rcpp::CharacterVector> {
  public:
    Column(int id, std::string name) : ColumnCommon(id, std::move(name)) {}
    explicit Column(std::string name) : ColumnCommon(0, std::move(name)) {}

    void addValue(const Vorpa::Value& val) override;
    void commit(Rcpp::List& dfObj, Rcpp::CharacterVector& names) override;
    SEXP createSExpr() override;
    void getValue(Rcpp::DataFrame& dfObj, int pos, Vorpa::Value& dest) override;

  private:
    int addString(SEXP charsxp);

    // Reading: every distinct R string once in m_Strings (which keeps it from R's garbage
    // collector), and per row the index of its string there. Texts that the identifier
    // side identifies by id (a set's labels) are converted to R strings once per label.
    Rcpp::CharacterVector m_Strings;
    R_xlen_t m_StringCount = 0;
    std::vector<int> m_Rows;
    const void* m_TextSource = nullptr;
    std::vector<int> m_StringIndexByTextId;

    // Writing: every distinct string of the data frame column converted to wide text once;
    // the texts stay where they are as long as the column lives, so cells may point at them.
    std::deque<std::wstring> m_Texts;
    std::unordered_map<SEXP, int> m_TextIdByString;
};

}  // namespace R

#endif
