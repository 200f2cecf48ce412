#ifndef VORPA4R_VALUE_H
#define VORPA4R_VALUE_H

namespace Vorpa {

// The kind of a cell and of a column.
enum class ValueType { String = 0, Double = 1, Int = 2 };

// One cell of a row. It points at data owned by someone else (a convertor, a set, a value
// record, an R vector, an R column); only the pointer matching the cell's type is meaningful.
//
// TextId and TextSource let both sides cache work per distinct text instead of per row:
// when TextSource is set, the text is entry TextId of a fixed list owned by TextSource (a
// set's labels, or the distinct texts of an R column), and equal pairs mean equal texts.
struct Value {
    const wchar_t* String = nullptr;
    const double* pDouble = nullptr;
    const int* pInteger = nullptr;
    int TextId = -1;
    // The characters of String before its terminator, where the side that made the text
    // knows them, or -1: a million texts of a write are then not measured again.
    int TextLength = -1;
    const void* TextSource = nullptr;
    // Or, with String null, a value's text as R holds it, UTF-8 already checked to decode to
    // TextLength characters: a write decodes such texts a batch at a time as they go to the
    // engine, where decoding them all first took four bytes a character more than the frame.
    const char* Utf8 = nullptr;

    Value() = default;
    explicit Value(const wchar_t* string) : String(string) {}
    explicit Value(const double* value) : pDouble(value) {}
    explicit Value(const int* value) : pInteger(value) {}
    Value(const wchar_t* string, const double* d, const int* i)
        : String(string), pDouble(d), pInteger(i) {}
};

// The pointer with which a cell holds a number of type T.
template <typename T>
struct NumberCell;
template <>
struct NumberCell<int> {
    static constexpr const int* Value::*Pointer = &Value::pInteger;
};
template <>
struct NumberCell<double> {
    static constexpr const double* Value::*Pointer = &Value::pDouble;
};

}  // namespace Vorpa

#endif
