// The strings of a column of labels read from the engine: an index position's labels, or an
// identifier's element values.
//
// A label becomes an R string through R's global cache of strings, which finds a string R
// made before by comparing it with that string. A read of 10^6 element values in random
// order reached those strings in random order too, a cache miss and a translation miss each:
// 0.97 s against 0.13 s for the same labels in the set's order. A row whose label is new
// and comes in the set's order (an index position, read in tuple order) gets its string at
// once, and so does any row while the labels made are few enough for their strings to stay
// in the cache. From the first new label out of order after that, such rows wait, and their
// strings are made at the end, once per label, in the order of the ids, the set's order.
#ifndef VORPA4R_LABELCOLUMN_H
#define VORPA4R_LABELCOLUMN_H

#include <Rcpp.h>

#include "GrowingVector.h"
#include "IdMap.h"
#include "LargeBuffer.h"

namespace R {

class LabelColumn {
  public:
    void reserve(R_xlen_t rows) { m_Column.reserve(rows); }
    // A row with the label of id `id` of the set `source`; `text`, the label, stays where
    // it is until finish().
    void addLabel(const void* source, int id, const wchar_t* text) {
        if (!addMadeLabel(source, id)) addNewLabel(source, id, text);
    }
    // A row with the label of id `id` of the set `source` when its string is made already,
    // which makes no R string; false, and no row added, otherwise. Most rows repeat such a
    // label: one load and the push.
    bool addMadeLabel(const void* source, int id) {
        const size_t slot = static_cast<size_t>(id);
        if (source != m_Source || id < 0 || slot >= m_StringById.size() ||
            m_StringById[slot] == nullptr)
            return false;
        m_Column.push(m_StringById[slot]);
        return true;
    }
    // A row with a text that no id stands for (an element without a label).
    void addText(const wchar_t* text);
    R_xlen_t size() const { return m_Column.size(); }

    // The column, one R string per row; the object is empty afterwards.
    SEXP finish();
    // The string of the first row.
    SEXP firstString();

  private:
    // A label whose rows wait: its text, and the first of those rows, which will keep its
    // string from R's garbage collector.
    struct Waiting {
        const wchar_t* text = nullptr;
        R_xlen_t firstRow = 0;
    };
    struct WaitingRow {
        R_xlen_t row;
        int id;
    };

    // The slot of `id` in a table indexed by ids, or null beyond the table: a table stays in
    // proportion to the rows read, so that a few rows with labels of a large set do not cost
    // a table of the whole set; ids beyond it go to `far`.
    size_t limit() const { return 4 * static_cast<size_t>(m_Column.size()) + 1024; }
    template <class T>
    T& slotOf(Vorpa::LargeVector<T>& table, IdMap<T>& far, int id);
    void addNewLabel(const void* source, int id, const wchar_t* text);
    void makeWaitingStrings();
    // Drops what the rows were made from; the column stays.
    void forgetLabels();

    GrowingVector<STRSXP> m_Column;
    const void* m_Source = nullptr;
    Vorpa::LargeVector<SEXP> m_StringById;
    IdMap<SEXP> m_FarStringById;
    int m_LastNewId = -1;
    size_t m_Made = 0;  // strings made as their rows came
    bool m_Waiting = false;
    Vorpa::LargeVector<Waiting> m_WaitingById;
    IdMap<Waiting> m_FarWaitingById;
    Vorpa::LargeVector<WaitingRow> m_WaitingRows;
};

}  // namespace R

#endif
