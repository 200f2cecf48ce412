// The texts behind a vector of deferred strings (DeferredStrings.h): UTF-8 in one block, and
// which of them R has as strings already. A copy of the vector shares the block, which no
// one changes once the read that filled it is done, and knows its own made strings.
#ifndef VORPA4R_DEFERREDTEXTS_H
#define VORPA4R_DEFERREDTEXTS_H

#include <Rinternals.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "GrowingBytes.h"
#include "TextConversion.h"

namespace R {

class DeferredTexts {
  public:
    DeferredTexts() : m_Block(std::make_shared<Block>()) {}

    // Only while the block is not shared yet.
    void reserve(R_xlen_t rows) {
        const size_t n = static_cast<size_t>(rows);
        m_Block->ends.reserve(n);
        m_Block->bytes.reserve(n * 12);
    }
    void add(const wchar_t* text, size_t length) {
        Vorpa::GrowingBytes& bytes = m_Block->bytes;
        const size_t used = Vorpa::wideToUtf8At(text, length, bytes.room(4 * length));
        if (used > static_cast<size_t>(INT_MAX))
            throw std::runtime_error("a text is longer than an R string can be");
        m_Block->ends.push_back(bytes.size() + used);
        bytes.append(used);
    }
    R_xlen_t size() const { return static_cast<R_xlen_t>(m_Block->ends.size()); }

    // Text i as UTF-8, valid since it was encoded here.
    std::string_view utf8At(R_xlen_t i) const {
        const std::vector<size_t>& ends = m_Block->ends;
        const size_t k = static_cast<size_t>(i);
        const size_t start = k == 0 ? 0 : ends[k - 1];
        return std::string_view(m_Block->bytes.data() + start, ends[k] - start);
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
    // Once every text is added, before R has the vector: the record of made strings is
    // allocated here, where a failure (std::bad_alloc) fails the read, because markMade runs
    // in the vector's methods, which R calls from C, where no exception may go.
    void trackMade() { m_Made.assign((m_Block->ends.size() + 63) / 64, 0); }
    // True once every string is made. Without trackMade, no string counts as made: R's
    // strings are then made again on use, the same.
    bool markMade(R_xlen_t i) noexcept {
        const size_t k = static_cast<size_t>(i);
        if (m_Made.empty()) return false;
        const uint64_t bit = uint64_t{1} << (k & 63);
        if ((m_Made[k >> 6] & bit) == 0) {
            m_Made[k >> 6] |= bit;
            ++m_MadeCount;
        }
        return m_MadeCount == m_Block->ends.size();
    }
    size_t madeCount() const { return m_MadeCount; }

  private:
    struct Block {
        Vorpa::GrowingBytes bytes;
        std::vector<size_t> ends;  // of each text in bytes
    };

  public:
    // Keeps every text's UTF-8 where utf8At finds it for as long as the holder lives, also
    // after the vector has made all its strings and let go of its texts.
    std::shared_ptr<const void> keepTexts() const { return m_Block; }

  private:
    std::shared_ptr<Block> m_Block;
    std::vector<uint64_t> m_Made;
    size_t m_MadeCount = 0;
};

}  // namespace R

#endif
