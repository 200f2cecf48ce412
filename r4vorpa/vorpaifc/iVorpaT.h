#pragma once

// The adapter's view of the engine's C API: the abstract interface iVorpaT<C> for a caller
// working in character type C, the engine's records as the adapter sees them, and the
// marshalling pieces that carry strings between a caller's encoding and an engine's.

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/CharSetConverter.h"
#include "vorpaifc/vorpa_engine.h"

namespace vorpaifc_2_11 {

// Layout of the engine's string record: capacity in characters (terminator included) on the
// way in, the text's length + 1 (or more, when it did not fit) on the way out.
template <class C>
struct VorpaStringType {
    int Length;
    C* String;
};

// Layout of the engine's value record. A number overwrites Length, because the three share
// storage; the adapter never reads Double or Int.
template <class C>
union VorpaValueType {
    struct {
        int Length;
        C* String;
    };
    double Double;
    int Int;
};

// The records in either character type are the engine contract's, field for field.
template <class Mine, class Contract>
constexpr bool kSameRecord = sizeof(Mine) == sizeof(Contract) &&
                             offsetof(Mine, Length) == offsetof(Contract, Length) &&
                             offsetof(Mine, String) == offsetof(Contract, String);
static_assert(kSameRecord<VorpaStringType<wchar_t>, VorpaStringW> &&
                  kSameRecord<VorpaStringType<char>, VorpaString>,
              "the adapter's string records are the engine's");
static_assert(kSameRecord<VorpaValueType<wchar_t>, VorpaValueW> &&
                  kSameRecord<VorpaValueType<char>, VorpaValue>,
              "the adapter's value records are the engine's");

class MethodNotSupportedException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The factory frees interface objects only through this side of them.
class iFactoryManage {
  public:
    virtual ~iFactoryManage() = default;
    virtual void Delete() { delete this; }
};

// Every operation but the five adapter operations forwards to one engine function and returns
// its result unchanged. N operations hand value records through untouched, S operations
// convert their String members.
template <class C>
class iVorpaT {
  public:
    using Char = C;
    using StringRecord = VorpaStringType<C>;
    using ValueRecord = VorpaValueType<C>;

    virtual ~iVorpaT() = default;

    // Attribute
    virtual int AttributeName(int, VorpaStringType<C>*) = 0;
    virtual int AttributeType(int, int*) = 0;
    virtual int AttributeStorage(int, int*) = 0;
    virtual int AttributeDefaultN(int, VorpaValueType<C>*) = 0;
    virtual int AttributeDefaultS(int, VorpaValueType<C>*) = 0;
    virtual int AttributeDimension(int, int*, int*) = 0;
    virtual int AttributeRootDomain(int, int*) = 0;
    virtual int AttributeDeclarationDomain(int, int*) = 0;
    virtual int AttributeCallDomain(int, int*) = 0;
    virtual int AttributeRestriction(int, int*) = 0;
    virtual int AttributeSlicing(int, int*) = 0;
    virtual int AttributePermutation(int, int*) = 0;
    virtual int AttributeFlagsSet(int, int) = 0;
    virtual int AttributeFlagsGet(int, int*) = 0;
    virtual int AttributeElementRange(int, int*) = 0;
    virtual int AttributeCompoundDimension(int, int*) = 0;
    virtual int AttributeCompoundDomain(int, int*) = 0;
    virtual int AttributeSetUnit(int, const C*, const C*) = 0;
    virtual int AttributeGetUnit(int, VorpaStringType<C>*) = 0;

    // Identifier
    virtual int IdentifierHandleCreate(const C*, int*, int*, int, int*) = 0;
    virtual int IdentifierHandleCreatePermuted(const C*, int*, int*, int*, int, int*) = 0;
    virtual int IdentifierHandleDelete(int) = 0;
    virtual int IdentifierEmpty(int) = 0;
    virtual int IdentifierCleanup(int) = 0;
    virtual int IdentifierUpdate(int) = 0;
    virtual int IdentifierDataVersion(int, int*) = 0;
    virtual int IdentifierSetUnit(int, const C*, const C*) = 0;
    virtual int IdentifierGetUnit(int, VorpaStringType<C>*) = 0;

    // Value
    virtual int ValueCard(int, int*) = 0;
    virtual int ValueResetHandle(int) = 0;
    virtual int ValueSearchN(int, int*, VorpaValueType<C>*) = 0;
    virtual int ValueNextN(int, int*, VorpaValueType<C>*) = 0;
    virtual int ValueNextMultiN(int, int*, int*, VorpaValueType<C>*) = 0;
    virtual int ValueRetrieveN(int, int*, VorpaValueType<C>*) = 0;
    virtual int ValueAssignN(int, int*, VorpaValueType<C>*) = 0;
    virtual int ValueAssignMultiN(int, int, int*, VorpaValueType<C>*) = 0;
    virtual int ValueSearchS(int, int*, VorpaValueType<C>*) = 0;
    virtual int ValueNextS(int, int*, VorpaValueType<C>*) = 0;
    virtual int ValueNextMultiS(int, int*, int*, VorpaValueType<C>*) = 0;
    virtual int ValueRetrieveS(int, int*, VorpaValueType<C>*) = 0;
    virtual int ValueAssignS(int, int*, VorpaValueType<C>*) = 0;
    virtual int ValueAssignMultiS(int, int, int*, VorpaValueType<C>*) = 0;
    virtual int ValueDoubleToMapval(double, int*) = 0;
    virtual int ValueMapvalToDouble(int, double*) = 0;

    // Set
    virtual int SetElementNumber(int, const C*, int, int*, int*) = 0;
    virtual int SetAddElement(int, const C*, int*) = 0;
    virtual int SetAddElementMulti(int, int, int*) = 0;
    virtual int SetAddElementRecursive(int, const C*, int*) = 0;
    virtual int SetAddElementRecursiveMulti(int, int, int*) = 0;
    virtual int SetDeleteElement(int, int) = 0;
    virtual int SetDeleteElementMulti(int, int, int*) = 0;
    virtual int SetRenameElement(int, int, const C*) = 0;
    virtual int SetElementToOrdinal(int, int, int*) = 0;
    virtual int SetElementToName(int, int, VorpaStringType<C>*) = 0;
    virtual int SetOrdinalToElement(int, int, int*) = 0;
    virtual int SetOrdinalToName(int, int, VorpaStringType<C>*) = 0;
    virtual int SetNameToElement(int, const C*, int*) = 0;
    virtual int SetNameToOrdinal(int, const C*, int*) = 0;
    virtual int SetCompoundToTuple(int, int, int*) = 0;
    virtual int SetTupleToCompound(int, int*, int*) = 0;
    virtual int SetAddTupleToCompound(int, int*, int*) = 0;
    virtual int SetAddTupleToCompoundRecursive(int, int*, int*) = 0;
    virtual int SetIsCalendar(int) = 0;
    virtual int SetElementToDate(int, int, int*, int*, int*, int*, int*, int*) = 0;
    virtual int SetDateToElement(int, int, int, int, int, int, int, int*) = 0;

    // Procedure: handle, argument count, storage codes, argument records, result.
    virtual int ProcedureHandleCreate(const C*, int*, int*, int*) = 0;
    virtual int ProcedureHandleDelete(int) = 0;
    virtual int ProcedureArgumentHandleCreate(int, int, int*) = 0;
    virtual int ProcedureRun(int, int, int*, VorpaValueType<C>*, int*) = 0;
    virtual int ProcedureAsyncRunCreate(int, int, int*, VorpaValueType<C>*, int*) = 0;
    virtual int ProcedureAsyncRunDelete(int) = 0;
    virtual int ProcedureAsyncRunStatus(int, int*, int*) = 0;

    // API. APILastError's capacity counts characters with the terminator; -1 means the caller
    // has room for the whole message.
    virtual int APIPassMessage(int, const C*) = 0;
    virtual int APIStatus(int*) = 0;
    virtual int APILastError(int*, C*, int) = 0;

    // Project
    virtual int ProjectOpen(const C*, int*) = 0;
    virtual int ServerProjectOpen(const C*, int*) = 0;
    virtual int ProjectClose(int, int) = 0;
    virtual int ProjectSwitch(const C*, int) = 0;
    virtual int ProjectWindow(void*) = 0;
    virtual int ProjectInterface(void**) = 0;

    // Control
    virtual int ControlGet(int) = 0;
    virtual int ControlRelease() = 0;

    // Interrupt
    virtual int InterruptCallbackInstall(int (*)(int)) = 0;
    virtual int InterruptPending() = 0;

    // Thread
    virtual int ThreadAttach() = 0;
    virtual int ThreadDetach() = 0;

    // Error. Texts either are the engine's own or live in an adapter buffer that the next call
    // of the same kind overwrites.
    virtual int ErrorStatus() = 0;
    virtual int ErrorCount() = 0;
    virtual const C* ErrorMessage(int) = 0;
    virtual int ErrorSeverity(int) = 0;
    virtual const C* ErrorCode(int) = 0;
    virtual const C* ErrorCategory(int) = 0;
    virtual int ErrorNumberOfLocations(int) = 0;
    virtual const C* ErrorFilename(int) = 0;
    virtual const C* ErrorNode(int, int) = 0;
    virtual const C* ErrorAttributeName(int, int) = 0;
    virtual int ErrorLine(int, int) = 0;
    virtual int ErrorColumn(int) = 0;
    virtual int ErrorDelete(int) = 0;
    virtual int ErrorClear() = 0;
    virtual int ErrorRaise(int, const C*, const C*) = 0;

    // Adapter: 1 for objects made for a wide-character engine. Of the conversion overloads only
    // those whose engine side is the object's engine character type work; the others throw.
    virtual int VorpaIsUnicode() = 0;
    virtual wchar_t* ConvertToVorpa(wchar_t*, size_t, const C*) = 0;
    virtual char* ConvertToVorpa(char*, size_t, const C*) = 0;
    virtual C* ConvertFromVorpa(C*, size_t, const wchar_t*) = 0;
    virtual C* ConvertFromVorpa(C*, size_t, const char*) = 0;

    // Virtual data and misc: results passed through as the engine gives them.
    virtual int AddVirtualDataManagerFileSystem(void*, bool) = 0;
    virtual int RemoveVirtualDataManagerFileSystem(void*) = 0;
    virtual int NewCasesUse64Bit() = 0;
    virtual void* VorpaGetEventBus() = 0;
};

// ---- Marshalling ------------------------------------------------------------------------

// The character types an output path converts between.
template <class Engine, class Caller>
struct OutputChars {
    using EngineChar = Engine;
    using CallerChar = Caller;
};

// Output paths, named engine-to-caller: the part before the 2 is the engine's encoding.
struct ccp2uni_t : OutputChars<char, wchar_t> {};
struct uni2ccp_t : OutputChars<wchar_t, char> {};
struct ccp2utf8_t : OutputChars<char, char> {};
struct uni2utf8_t : OutputChars<wchar_t, char> {};

template <class C>
size_t TextLength(const C* text) {
    return std::char_traits<C>::length(text);
}

// At most capacity - 1 characters, the rest of the buffer up to capacity filled with
// terminators (as strncpy does). A buffer without room for a terminator is left alone.
template <class C>
void BoundedCopy(C* destination, long long capacity, const C* source) {
    if (destination == nullptr || capacity <= 0) return;
    const size_t room = static_cast<size_t>(capacity) - 1;
    size_t copied = 0;
    if (source != nullptr) {
        while (copied < room && source[copied] != C()) {
            destination[copied] = source[copied];
            ++copied;
        }
    }
    std::fill(destination + copied, destination + room + 1, C());
}

// One converter opened for From -> To, plus conversion of a whole counted string.
template <class From, class To>
class BaseConverter {
  public:
    BaseConverter() = default;
    BaseConverter(const BaseConverter&) = delete;
    BaseConverter& operator=(const BaseConverter&) = delete;

    bool open(const char* fromCharSet, const char* toCharSet) {
        return m_Converter.open(fromCharSet, toCharSet);
    }
    bool isOpen() const { return m_Converter.isOpen(); }

    // Converts exactly `count` characters (a terminator among them like any other) into `out`,
    // written in place: when a conversion fails, `out` holds the part converted so far
    // followed by NUL fill, and the converter is back in its initial state.
    void convert(const From* source, size_t count, std::basic_string<To>& out) {
        if (count == 0) {
            out.clear();
            return;
        }
        if (!m_Converter.isOpen()) {
            out.assign(count, To());
            throw std::runtime_error("character-set converter is not open");
        }
        m_Converter.convertGrowing(reinterpret_cast<const char*>(source), count * sizeof(From), out,
                                   count);
    }

  private:
    Common::CharSetConverter m_Converter;
};

// An input string converted to the engine's encoding for the duration of one engine call.
// Conversion failures are swallowed: the engine gets the part converted so far. A null string
// stays null, as the classes that do not convert pass it.
template <class From, class To>
class InputString {
  public:
    InputString(BaseConverter<From, To>& converter, const From* text) : m_Null(text == nullptr) {
        if (m_Null) return;
        try {
            converter.convert(text, TextLength(text), m_Text);
        } catch (...) {
        }
    }
    InputString(const InputString&) = delete;
    InputString& operator=(const InputString&) = delete;

    const To* get() const { return m_Null ? nullptr : m_Text.c_str(); }

  private:
    bool m_Null;
    std::basic_string<To> m_Text;
};

// Fills one engine-side input value from a caller's record: a null or empty text gives
// Length 0 and a null String; otherwise the text with its terminator is converted and Length
// is that size + 1, the count the engine expects.
template <class From, class To>
void FillInputValue(BaseConverter<From, To>& converter, const VorpaValueType<From>& caller,
                    VorpaValueType<To>& engine, std::basic_string<To>& text) {
    engine.Length = 0;
    engine.String = nullptr;
    if (caller.String == nullptr || caller.String[0] == From()) return;
    try {
        converter.convert(caller.String, TextLength(caller.String) + 1, text);
    } catch (...) {
    }
    engine.Length = static_cast<int>(text.size()) + 1;
    engine.String = &text[0];
}

template <class From, class To>
class InputVorpaValue {
  public:
    InputVorpaValue(BaseConverter<From, To>& converter, const VorpaValueType<From>* caller)
        : m_Null(caller == nullptr), m_Engine{} {
        if (!m_Null) FillInputValue(converter, *caller, m_Engine, m_Text);
    }
    InputVorpaValue(const InputVorpaValue&) = delete;
    InputVorpaValue& operator=(const InputVorpaValue&) = delete;

    VorpaValueType<To>* get() { return m_Null ? nullptr : &m_Engine; }

  private:
    bool m_Null;
    VorpaValueType<To> m_Engine;
    std::basic_string<To> m_Text;
};

template <class From, class To>
class InputVorpaValueArray {
  public:
    // A count of 0 or less (or no records) hands the engine a null array.
    InputVorpaValueArray(BaseConverter<From, To>& converter, int count,
                         const VorpaValueType<From>* callers) {
        if (count <= 0 || callers == nullptr) return;
        m_Engine.resize(static_cast<size_t>(count));
        m_Texts.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < m_Engine.size(); ++i) {
            FillInputValue(converter, callers[i], m_Engine[i], m_Texts[i]);
        }
    }
    InputVorpaValueArray(const InputVorpaValueArray&) = delete;
    InputVorpaValueArray& operator=(const InputVorpaValueArray&) = delete;

    VorpaValueType<To>* get() { return m_Engine.empty() ? nullptr : m_Engine.data(); }

  private:
    std::vector<VorpaValueType<To>> m_Engine;
    std::vector<std::basic_string<To>> m_Texts;
};

// One output record as the engine sees it: a buffer of its own characters with the caller's
// capacity. A negative capacity reaches the engine as 0, so an engine that reads a negative
// Length as "no bound" cannot write past the buffer.
template <class Tag, template <class> class Record>
struct EngineOutputSlot {
    using E = typename Tag::EngineChar;
    using C = typename Tag::CallerChar;

    int capacity = 0;  // the caller's Length before the call
    std::basic_string<E> buffer;
    Record<E> engine{};

    void prepare(const Record<C>& caller) {
        capacity = caller.Length;
        if (capacity >= 2) buffer.assign(static_cast<size_t>(capacity) - 1, E());
        engine.Length = std::max(capacity, 0);
        engine.String = &buffer[0];  // room for the terminator even when empty
    }

    // Converts what the engine wrote and copies it back into the caller's buffer: at most the
    // caller's capacity in characters, the terminator included when it fits. Conversion
    // failures leave the part converted so far. The caller's Length becomes the engine's when
    // that exceeds the capacity (the only sign of truncation), else the result's length + 1.
    void copyBack(BaseConverter<E, C>& converter, Record<C>& caller,
                  std::basic_string<C>& result) noexcept {
        const int reported = engine.Length;
        const size_t size = buffer.size();
        const size_t count = reported >= 1 && static_cast<size_t>(reported) - 1 <= size
                                 ? static_cast<size_t>(reported) - 1
                                 : size;
        try {
            converter.convert(buffer.data(), count, result);
        } catch (...) {
            try {
                result.resize(TextLength(result.c_str()));
            } catch (...) {
                result.clear();
            }
        }
        const size_t copy = std::min(static_cast<size_t>(std::max(capacity, 0)), result.size() + 1);
        if (caller.String != nullptr && copy > 0) std::copy_n(result.c_str(), copy, caller.String);
        caller.Length = reported > capacity
                            ? reported
                            : static_cast<int>(std::min<size_t>(result.size() + 1, 0x7fffffff));
    }
};

// Scoped over one engine call: the engine writes into a record of its own, and destruction
// converts the text back into the caller's record, whatever the engine returned.
template <class Tag, template <class> class Record>
class OutputVorpaValue {
    using E = typename Tag::EngineChar;
    using C = typename Tag::CallerChar;

  public:
    OutputVorpaValue(BaseConverter<E, C>& converter, Record<C>* caller)
        : m_Converter(converter), m_Caller(caller) {
        if (m_Caller != nullptr) m_Slot.prepare(*m_Caller);
    }
    ~OutputVorpaValue() {
        if (m_Caller == nullptr) return;
        std::basic_string<C> result;
        m_Slot.copyBack(m_Converter, *m_Caller, result);
    }
    OutputVorpaValue(const OutputVorpaValue&) = delete;
    OutputVorpaValue& operator=(const OutputVorpaValue&) = delete;

    Record<E>* get() { return m_Caller == nullptr ? nullptr : &m_Slot.engine; }

  private:
    BaseConverter<E, C>& m_Converter;
    Record<C>* m_Caller;
    EngineOutputSlot<Tag, Record> m_Slot;
};

// The same for an array of value records with an in/out count. Only records up to the count
// the engine reports, and never more than were handed in, are copied back.
template <class Tag>
class OutputVorpaValueArray {
    using E = typename Tag::EngineChar;
    using C = typename Tag::CallerChar;

  public:
    OutputVorpaValueArray(BaseConverter<E, C>& converter, int* count, VorpaValueType<C>* callers)
        : m_Converter(converter), m_Count(count), m_Callers(callers) {
        if (m_Count == nullptr || *m_Count <= 0 || m_Callers == nullptr) return;
        m_Slots.resize(static_cast<size_t>(*m_Count));
        m_Engine.resize(m_Slots.size());
        for (size_t i = 0; i < m_Slots.size(); ++i) {
            m_Slots[i].prepare(m_Callers[i]);
            m_Engine[i] = m_Slots[i].engine;
        }
    }
    ~OutputVorpaValueArray() {
        if (m_Slots.empty()) return;
        const int reported = *m_Count;
        const size_t filled =
            reported <= 0 ? 0 : std::min(static_cast<size_t>(reported), m_Slots.size());
        std::basic_string<C> result;
        for (size_t i = 0; i < filled; ++i) {
            m_Slots[i].engine = m_Engine[i];
            m_Slots[i].copyBack(m_Converter, m_Callers[i], result);
        }
    }
    OutputVorpaValueArray(const OutputVorpaValueArray&) = delete;
    OutputVorpaValueArray& operator=(const OutputVorpaValueArray&) = delete;

    VorpaValueType<E>* get() { return m_Engine.empty() ? nullptr : m_Engine.data(); }

  private:
    BaseConverter<E, C>& m_Converter;
    int* m_Count;
    VorpaValueType<C>* m_Callers;
    std::vector<EngineOutputSlot<Tag, VorpaValueType>> m_Slots;
    std::vector<VorpaValueType<E>> m_Engine;  // contiguous, as the engine reads it
};

}  // namespace vorpaifc_2_11
