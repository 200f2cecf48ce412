// A value in half the size of an engine's value record: which member of the record it came
// from follows from the identifier's storage type, which its holder knows.
#ifndef VORPA4R_COMPACTVALUE_H
#define VORPA4R_COMPACTVALUE_H

#include <cstdint>
#include <cstring>

namespace Vorpa {

class CompactValue {
  public:
    template <typename T>
    static CompactValue of(T value) {
        static_assert(sizeof(T) <= sizeof(std::uint64_t), "a compact value holds 8 bytes");
        CompactValue compact;
        std::memcpy(&compact.m_Bytes, &value, sizeof value);
        return compact;
    }
    template <typename T>
    T as() const {
        T value;
        std::memcpy(&value, &m_Bytes, sizeof value);
        return value;
    }

  private:
    std::uint64_t m_Bytes = 0;
};

}  // namespace Vorpa

#endif
