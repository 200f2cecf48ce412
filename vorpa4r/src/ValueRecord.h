// The engine's value record keeps a number, an element number or a text, each in a member of
// its own; which member holds an identifier's values follows from how it stores them. This is
// the one place that says so, for the convertors and for the values a write holds.
#ifndef VORPA4R_VALUERECORD_H
#define VORPA4R_VALUERECORD_H

#include <cwchar>

#include "EngineTypes.h"

namespace Vorpa {

// How an identifier stores its values; elements are stored as their element numbers.
enum class StorageType { String, Integer, Double, Element };

// The member of the record that holds a value of type T.
template <typename T>
struct RecordField;

template <typename T, T VorpaValueW::*Member>
struct NumberField {
    typedef T Type;
    static const T& of(const VorpaValueW& record) { return record.*Member; }
    static void put(VorpaValueW& record, T value) { record.*Member = value; }
};
template <>
struct RecordField<int> : NumberField<int, &VorpaValueW::Int> {};
template <>
struct RecordField<double> : NumberField<double, &VorpaValueW::Double> {};

template <>
struct RecordField<const wchar_t*> {
    typedef const wchar_t* Type;
    static const wchar_t* of(const VorpaValueW& record) { return record.String; }
    // The engine only reads an assigned text; the record's type is shared with results.
    static void put(VorpaValueW& record, const wchar_t* text, int length = -1) {
        record.String = const_cast<wchar_t*>(text);
        record.Length = length >= 0 ? length : static_cast<int>(std::wcslen(text));
    }
};

// Calls visit(RecordField<T>()) for the T that values of the storage type are.
template <class Visit>
decltype(auto) withRecordField(StorageType storage, Visit visit) {
    switch (storage) {
        case StorageType::String:
            return visit(RecordField<const wchar_t*>());
        case StorageType::Double:
            return visit(RecordField<double>());
        case StorageType::Integer:
        case StorageType::Element:
            break;
    }
    return visit(RecordField<int>());
}

}  // namespace Vorpa

#endif
