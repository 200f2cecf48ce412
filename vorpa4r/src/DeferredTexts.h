// The texts behind a vector of deferred strings (DeferredStrings.h): UTF-8 in one block, and
// which of them R has as strings already.
#ifndef VORPA4R_DEFERREDTEXTS_H
#define VORPA4R_DEFERREDTEXTS_H

#include <Rinternals.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "TextConversion.h"

namespace R {

class DeferredTexts {
  public:
    void reserve(R_xlen_t rows) {
        const size_t n = static_cast<size_t>(rows);
        m_Ends.reserve(n);
        m_Bytes.reserve(n * 12);
    }
    void add(const wchar_t* text, size_t length) {
        const size_t start = m_Bytes.size();
        Vorpa::appendWideAsUtf8(text, length, m_Bytes);
        if (m_Bytes.size() - start > static_cast<size_t>(INT_MAX)) {
            m_Bytes.resize(start);
            throw std::runtime_error("a text is longer than an R string can be");
        }
        m_Ends.push_back(m_Bytes.size());
    }
    R_xlen_t size() const { return static_cast<R_xlen_t>(m_Ends.size()); }

    // Text i as UTF-8, valid since it was encoded here.
    std::string_view utf8At(R_xlen_t i) const {
        const size_t k = static_cast<size_t>(i);
        const size_t start = k == 0 ? 0 : m_Ends[k - 1];
        return std::string_view(m_Bytes.data() + start, m_Ends[k] - start);
    }
    // R calls, which may end in a jump on a memory error: nothing here owns anything then.
    SEXP make(R_xlen_t i) const {
        const std::string_view text = utf8At(i);
        return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
    }
    bool isMade(R_xlen_t i) const {
        const size_t k = static_cast<size_t>(i);
        return !m_Made.empty() && ((m_Made[k >> 6] >> (k & 63)) & 1) != 0;
    }
    // True once every string is made.
    bool markMade(R_xlen_t i) {
        const size_t k = static_cast<size_t>(i);
        if (m_Made.empty()) m_Made.assign((m_Ends.size() + 63) / 64, 0);
        const uint64_t bit = uint64_t{1} << (k & 63);
        if ((m_Made[k >> 6] & bit) == 0) {
            m_Made[k >> 6] |= bit;
            ++m_MadeCount;
        }
        return m_MadeCount == m_Ends.size();
    }
    size_t madeCount() const { return m_MadeCount; }

  private:
    std::string m_Bytes;
    std::vector<size_t> m_Ends;  // of each text in m_Bytes
    std::vector<uint64_t> m_Made;
    size_t m_MadeCount = 0;
};

}  // namespace R

#endif
