#ifndef VORPA4R_CONVERTORS_H
#define VORPA4R_CONVERTORS_H

#include <algorithm>
#include <climits>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "EngineTypes.h"
#include "LargeBuffer.h"
#include "SetIdentifier.h"
#include "Value.h"
#include "ValueRecord.h"

namespace Vorpa {

// The engine numbers the element of an integer set by its value plus this offset.
const int IntegerElementOffset = 1073741822;
// The element number of the integer `value`, or -1 for an integer that no element number
// (a positive int) can stand for.
inline int integerElement(int value) {
    const long long element = static_cast<long long>(value) + IntegerElementOffset;
    return element >= 1 && element <= INT_MAX ? static_cast<int>(element) : -1;
}
// The element number of "no element", the value of an element-valued identifier that has none.
const int NoElementNumber = 0;

// Translates between engine element numbers or value records and cells, both ways.
class IValueConvertor {
  public:
    virtual ~IValueConvertor() = default;
    virtual void assignIndex(int index, Value& dest) = 0;
    virtual void assignValue(const VorpaValueW& vorpaValue, Value& dest) = 0;
    virtual void assignVorpaIndex(const Value& src, TupleBuffer& dest) = 0;
    virtual void assignVorpaValue(const Value& src, VorpaValueW& dest) = 0;
    // The element numbers of `count` cells, into dest[0], dest[stride], ...: one virtual
    // call for many rows of an index position.
    virtual void assignVorpaIndices(const Value* src, size_t count, int* dest, size_t stride) = 0;
    // The records of `count` cells of a value column, each record already set up to be
    // filled: one virtual call for many rows.
    virtual void assignVorpaValues(const Value* src, size_t count, VorpaValueW* dest) {
        for (size_t k = 0; k < count; ++k) assignVorpaValue(src[k], dest[k]);
    }
    // Reading, many rows a call: the cells of the element numbers indices[0], indices[stride],
    // ..., and of `count` value records. The cells stay valid until the next call.
    virtual void assignIndices(const int* indices, size_t stride, size_t count, Value* dest) = 0;
    virtual void assignValues(const VorpaValueW* values, size_t count, Value* dest) = 0;
};

// Plain values; index positions never use it. A cell of numbers points at the number in
// the record, and a record takes the number the cell points at.
template <typename T>
class StandardConvertor : public IValueConvertor {
  public:
    void assignIndex(int, Value&) override { throw std::runtime_error("1should not reach"); }
    void assignVorpaIndex(const Value&, TupleBuffer&) override {
        throw std::runtime_error("3should not reach");
    }
    void assignVorpaIndices(const Value*, size_t, int*, size_t) override {
        throw std::runtime_error("5should not reach");
    }
    void assignIndices(const int*, size_t, size_t, Value*) override {
        throw std::runtime_error("6should not reach");
    }
    void assignValues(const VorpaValueW* values, size_t count, Value* dest) override {
        for (size_t k = 0; k < count; ++k) StandardConvertor::assignValue(values[k], dest[k]);
    }
    void assignValue(const VorpaValueW& vorpaValue, Value& dest) override {
        dest.*NumberCell<T>::Pointer = &RecordField<T>::of(vorpaValue);
    }
    void assignVorpaValue(const Value& src, VorpaValueW& dest) override {
        RecordField<T>::put(dest, *(src.*NumberCell<T>::Pointer));
    }
    void assignVorpaValues(const Value* src, size_t count, VorpaValueW* dest) override {
        for (size_t k = 0; k < count; ++k) StandardConvertor::assignVorpaValue(src[k], dest[k]);
    }
};

template <>
inline void StandardConvertor<std::wstring>::assignValue(const VorpaValueW& vorpaValue,
                                                         Value& dest) {
    dest.String = vorpaValue.String;
    dest.TextId = -1;
    dest.TextLength = -1;
    dest.TextSource = nullptr;
}
template <>
inline void StandardConvertor<std::wstring>::assignVorpaValue(const Value& src, VorpaValueW& dest) {
    RecordField<const wchar_t*>::put(dest, src.String, src.TextLength);
}

// Elements of a set: labels (T = std::wstring) or integers (T = int).
template <typename T>
class SetConvertor;

template <>
class SetConvertor<std::wstring> : public IValueConvertor {
  public:
    explicit SetConvertor(std::shared_ptr<SetIdentifier> set) : m_Set(std::move(set)) {}

    void assignIndex(int index, Value& dest) override {
        const int id = m_Set->labelIdOf(index);
        if (id < 0) {
            data.clear();
            dest.String = data.c_str();
            dest.TextId = -1;
            dest.TextSource = nullptr;
            return;
        }
        dest.String = m_Set->labelChars(id);
        dest.TextId = id;
        dest.TextSource = m_Set.get();
    }
    void assignValue(const VorpaValueW& vorpaValue, Value& dest) override {
        assignIndex(vorpaValue.Int, dest);
    }
    void assignIndices(const int* indices, size_t stride, size_t count, Value* dest) override {
        for (size_t k = 0; k < count; ++k) SetConvertor::assignIndex(indices[k * stride], dest[k]);
    }
    void assignValues(const VorpaValueW* values, size_t count, Value* dest) override {
        for (size_t k = 0; k < count; ++k) SetConvertor::assignIndex(values[k].Int, dest[k]);
    }
    void assignVorpaIndex(const Value& src, TupleBuffer& dest) override {
        dest.push_back(elementOf(src));
    }
    void assignVorpaIndices(const Value* src, size_t count, int* dest, size_t stride) override {
        // Texts without ids (a column of nearly all distinct texts) are each looked up in the
        // set; in one batch, that overlaps their lookups.
        if (std::none_of(src, src + count, [](const Value& cell) { return hasTextId(cell); }))
            return m_Set->getElementsFromLabels(
                count, [&](size_t k) { return std::wstring_view(src[k].String); }, dest, stride);
        for (size_t k = 0; k < count; ++k) dest[k * stride] = elementOf(src[k]);
    }
    // "" is what a value without an element reads as; written, it clears the element.
    void assignVorpaValue(const Value& src, VorpaValueW& dest) override {
        dest.Int = src.String[0] == L'\0' ? NoElementNumber : elementOf(src);
    }
    // Element values of a large range set miss the cache on every lookup as index labels
    // do, so a column of distinct labels, none of them empty, goes through the same batch.
    void assignVorpaValues(const Value* src, size_t count, VorpaValueW* dest) override {
        if (std::any_of(src, src + count, [](const Value& cell) {
                return hasTextId(cell) || cell.String[0] == L'\0';
            }))
            return IValueConvertor::assignVorpaValues(src, count, dest);
        m_Elements.resize(count);
        m_Set->getElementsFromLabels(
            count, [&](size_t k) { return std::wstring_view(src[k].String); }, m_Elements.data(),
            1);
        for (size_t k = 0; k < count; ++k) dest[k].Int = m_Elements[k];
    }

  private:
    // A text that the R side identifies by id is looked up in the set once per call; the
    // element of a text seen before is one load away, inline in the loop over a column.
    [[gnu::always_inline]] int elementOf(const Value& src) {
        if (src.TextSource == m_CacheSource && src.TextSource && src.TextId >= 0 &&
            static_cast<size_t>(src.TextId) < m_ElementByTextId.size()) {
            const int element = m_ElementByTextId[static_cast<size_t>(src.TextId)];
            if (element != NoElement) return element;
        }
        return lookUp(src);
    }
    [[gnu::noinline]] int lookUp(const Value& src) {
        if (!hasTextId(src)) return m_Set->getElementFromLabel(src.String);
        if (src.TextSource != m_CacheSource) {
            m_ElementByTextId.clear();
            m_CacheSource = src.TextSource;
        }
        const size_t id = static_cast<size_t>(src.TextId);
        if (id >= m_ElementByTextId.size()) m_ElementByTextId.resize(id + 1, NoElement);
        int& element = m_ElementByTextId[id];
        if (element == NoElement) element = m_Set->getElementFromLabel(src.String);
        return element;
    }

    static bool hasTextId(const Value& cell) { return cell.TextSource && cell.TextId >= 0; }

    static constexpr int NoElement = -1;
    std::shared_ptr<SetIdentifier> m_Set;
    std::wstring data;
    const void* m_CacheSource = nullptr;
    std::vector<int> m_ElementByTextId;
    std::vector<int> m_Elements;
};

template <>
class SetConvertor<int> : public IValueConvertor {
  public:
    explicit SetConvertor(std::shared_ptr<SetIdentifier> set) : m_Set(std::move(set)) {}

    void assignIndex(int index, Value& dest) override {
        data = index - IntegerElementOffset;
        dest.pInteger = &data;
    }
    // A cell without an integer stands for no element, in both directions: the R side makes
    // it its missing value.
    void assignValue(const VorpaValueW& vorpaValue, Value& dest) override {
        if (vorpaValue.Int != NoElementNumber) return assignIndex(vorpaValue.Int, dest);
        dest.pInteger = nullptr;
    }
    // The integers of a batch of cells, each cell pointing at its own.
    void assignIndices(const int* indices, size_t stride, size_t count, Value* dest) override {
        m_Integers.resize(count);
        for (size_t k = 0; k < count; ++k) {
            m_Integers[k] = indices[k * stride] - IntegerElementOffset;
            dest[k].pInteger = &m_Integers[k];
        }
    }
    void assignValues(const VorpaValueW* values, size_t count, Value* dest) override {
        m_Integers.resize(count);
        for (size_t k = 0; k < count; ++k) {
            m_Integers[k] = values[k].Int - IntegerElementOffset;
            dest[k].pInteger = values[k].Int != NoElementNumber ? &m_Integers[k] : nullptr;
        }
    }
    void assignVorpaIndex(const Value& src, TupleBuffer& dest) override {
        dest.push_back(elementOf(*src.pInteger));
    }
    void assignVorpaIndices(const Value* src, size_t count, int* dest, size_t stride) override {
        for (size_t k = 0; k < count; ++k) dest[k * stride] = elementOf(*src[k].pInteger);
    }
    // Values go through the set like index positions, so that an integer outside the range
    // set is refused before anything is written.
    void assignVorpaValue(const Value& src, VorpaValueW& dest) override {
        data = src.pInteger ? elementOf(*src.pInteger) : NoElementNumber;
        dest.Int = data;
    }

  private:
    [[gnu::always_inline]] int elementOf(int value) {
        // An integer's element is its value plus the offset: a member the set's copy knows
        // needs neither its label nor a hash lookup, once per cell of a write.
        const int element = integerElement(value);
        if (element > 0 && m_Set->knowsElement(element)) return element;
        return lookUp(value);
    }
    [[gnu::noinline]] int lookUp(int value) {
        auto cached = m_ElementByValue.find(value);
        if (cached != m_ElementByValue.end()) return cached->second;
        const int element = m_Set->getElementFromLabel(std::to_wstring(value));
        m_ElementByValue.emplace(value, element);
        return element;
    }

    std::shared_ptr<SetIdentifier> m_Set;
    int data = 0;
    std::vector<int> m_Integers;
    std::unordered_map<int, int> m_ElementByValue;
};

}  // namespace Vorpa

#endif
