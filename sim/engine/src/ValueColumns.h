// The values of one block of the store, numbers or texts, kept side by side in as few
// allocations as possible: a text is a stretch of one shared character array, not a string
// of its own, so that storing or freeing a million texts is not a million allocations.
#ifndef VORPA_SIM_VALUE_COLUMNS_H
#define VORPA_SIM_VALUE_COLUMNS_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorpasim {

// Both columns read a value as View, which stays valid until the column changes.
class NumberColumn {
  public:
    using View = double;

    size_t size() const { return m_Values.size(); }
    double operator[](size_t i) const { return m_Values[i]; }
    // Room for as many values as `full` holds.
    void reserveLike(const NumberColumn& full) { m_Values.reserve(full.size()); }
    void push_back(double value) { m_Values.push_back(value); }
    void insert(size_t i, double value) {
        m_Values.insert(m_Values.begin() + static_cast<std::ptrdiff_t>(i), value);
    }
    void erase(size_t i) { m_Values.erase(m_Values.begin() + static_cast<std::ptrdiff_t>(i)); }
    // Removes the first `count` values.
    void eraseHead(size_t count) {
        m_Values.erase(m_Values.begin(), m_Values.begin() + static_cast<std::ptrdiff_t>(count));
    }
    void replace(size_t i, double value) { m_Values[i] = value; }
    // Keeps the memory, for the values of another block.
    void clear() { m_Values.clear(); }
    // Moves the values from `first` on to the end of `to`.
    void moveTailTo(size_t first, NumberColumn& to) {
        const auto cut = m_Values.begin() + static_cast<std::ptrdiff_t>(first);
        to.m_Values.insert(to.m_Values.end(), cut, m_Values.end());
        m_Values.erase(cut, m_Values.end());
    }

  private:
    std::vector<double> m_Values;
};

class TextColumn {
  public:
    using View = std::wstring_view;

    size_t size() const { return m_Ends.size(); }
    std::wstring_view operator[](size_t i) const {
        const size_t begin = start(i);
        return {m_Chars.data() + begin, m_Ends[i] - begin};
    }
    // Room for as many texts and characters as `full` holds: texts written in order mostly
    // resemble those before them.
    void reserveLike(const TextColumn& full) {
        m_Ends.reserve(full.m_Ends.size());
        m_Chars.reserve(full.m_Chars.size());
    }
    // push_back and insert change nothing when they run out of memory: the end is placed
    // first and taken back should the characters find no room.
    void push_back(std::wstring_view text) {
        m_Ends.push_back(m_Chars.size() + text.size());
        try {
            m_Chars.insert(m_Chars.end(), text.begin(), text.end());
        } catch (...) {
            m_Ends.pop_back();
            throw;
        }
    }
    void insert(size_t i, std::wstring_view text) {
        const size_t begin = start(i);
        const auto end = m_Ends.insert(m_Ends.begin() + static_cast<std::ptrdiff_t>(i), begin);
        try {
            m_Chars.insert(m_Chars.begin() + static_cast<std::ptrdiff_t>(begin), text.begin(),
                           text.end());
        } catch (...) {
            m_Ends.erase(end);
            throw;
        }
        shiftEnds(i, text.size(), true);
    }
    void erase(size_t i) {
        const size_t begin = start(i);
        const size_t length = m_Ends[i] - begin;
        m_Chars.erase(m_Chars.begin() + static_cast<std::ptrdiff_t>(begin),
                      m_Chars.begin() + static_cast<std::ptrdiff_t>(begin + length));
        m_Ends.erase(m_Ends.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < m_Ends.size()) shiftEnds(i, length, false);
    }
    // Removes the first `count` texts.
    void eraseHead(size_t count) {
        if (count == 0) return;
        const size_t length = m_Ends[count - 1];
        m_Chars.erase(m_Chars.begin(), m_Chars.begin() + static_cast<std::ptrdiff_t>(length));
        m_Ends.erase(m_Ends.begin(), m_Ends.begin() + static_cast<std::ptrdiff_t>(count));
        shiftEnds(0, length, false);
    }
    // `text` is not a view of this column's own characters.
    void replace(size_t i, std::wstring_view text) {
        const size_t begin = start(i);
        const size_t length = m_Ends[i] - begin;
        const size_t common = std::min(length, text.size());
        std::copy_n(text.begin(), common, m_Chars.begin() + static_cast<std::ptrdiff_t>(begin));
        const auto rest = m_Chars.begin() + static_cast<std::ptrdiff_t>(begin + common);
        if (text.size() < length) {
            m_Chars.erase(rest, rest + static_cast<std::ptrdiff_t>(length - common));
            shiftEnds(i, length - common, false);
        } else if (text.size() > length) {
            m_Chars.insert(rest, text.begin() + static_cast<std::ptrdiff_t>(common), text.end());
            shiftEnds(i, text.size() - common, true);
        }
    }
    // Keeps the memory, for the texts of another block.
    void clear() {
        m_Chars.clear();
        m_Ends.clear();
    }
    // Moves the texts from `first` on to the end of `to`.
    void moveTailTo(size_t first, TextColumn& to) {
        for (size_t i = first; i < size(); ++i) to.push_back((*this)[i]);
        m_Chars.resize(start(first));
        m_Ends.resize(first);
    }

  private:
    size_t start(size_t i) const { return i == 0 ? 0 : m_Ends[i - 1]; }
    // Moves the ends of texts i and after by `length` characters, forward or back.
    void shiftEnds(size_t i, size_t length, bool forward) {
        for (size_t k = i; k < m_Ends.size(); ++k)
            m_Ends[k] = forward ? m_Ends[k] + length : m_Ends[k] - length;
    }

    std::vector<wchar_t> m_Chars;
    std::vector<size_t> m_Ends;  // where each text ends in m_Chars
};

// The column that holds values of type T: double for numbers, std::wstring for texts.
template <class T>
struct ColumnOf;
template <>
struct ColumnOf<double> {
    using Type = NumberColumn;
};
template <>
struct ColumnOf<std::wstring> {
    using Type = TextColumn;
};

}  // namespace vorpasim

#endif
