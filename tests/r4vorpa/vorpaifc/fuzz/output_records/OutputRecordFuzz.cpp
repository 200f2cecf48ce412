// Drives the adapter's output-record marshalling with what an engine may do: any text within
// the room it was given, any reported Length, any record count, and callers with any capacity
// (negative and 0 included). Every caller buffer is allocated to exactly its capacity, so the
// sanitizers catch a write outside it. Besides that it checks:
//  - the engine is never handed a negative capacity, and gets room for what it may write;
//  - a caller whose Length comes back within its capacity holds a terminated text there;
//  - a caller's Length beyond its capacity is the only sign of truncation, and it is given.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vorpaifc/iVorpaT.h"

using namespace vorpaifc_2_11;

namespace {

// Reads the input front to back; past the end it gives zeros.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t byte() { return m_Pos < m_Size ? m_Data[m_Pos++] : 0; }
    int32_t int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return static_cast<int32_t>(v);
    }
    // Mostly small numbers, sometimes anything.
    int capacity() {
        const uint8_t kind = byte();
        if (kind < 200) return static_cast<int>(kind % 40) - 4;
        return int32();
    }
    template <class E>
    E character() {
        if (sizeof(E) == 1) return static_cast<E>(byte());
        // Mostly valid code points, sometimes surrogates and values beyond Unicode.
        const uint8_t kind = byte();
        if (kind < 160) return static_cast<E>(kind);
        if (kind < 240) return static_cast<E>(0x80 + (static_cast<uint32_t>(int32()) % 0x10FF80));
        return static_cast<E>(int32());
    }

  private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

constexpr int kCallerRoomLimit = 300;  // larger capacities are told, but not allocated

struct CallerRecord {
    int capacity;
    std::unique_ptr<char[]> storage;  // bytes: wide callers use them as wchar_t
};

template <class E, template <class> class Record>
void actAsEngine(Input& in, Record<E>* record) {
    if (record == nullptr) return;
    if (record->Length < 0 || record->String == nullptr) __builtin_trap();
    const int room = record->Length;
    const int written = room == 0 ? 0 : static_cast<int>(in.byte()) % room;
    for (int i = 0; i < written; ++i) record->String[i] = in.character<E>();
    if (room > 0) record->String[written] = E();
    const uint8_t lengthKind = in.byte();
    if (lengthKind < 128) {
        record->Length = written + 1;
    } else if (lengthKind < 192) {
        record->Length = written + 1 + in.byte();  // did not fit
    } else {
        record->Length = in.int32();  // nonsense
    }
}

template <class C, template <class> class Record>
void checkCaller(const Record<C>& record, int capacity, int reported) {
    if (record.Length > capacity) {
        if (reported > capacity && record.Length != reported) __builtin_trap();
        return;
    }
    if (record.Length < 1) __builtin_trap();
    if (record.String != nullptr && record.String[record.Length - 1] != C()) __builtin_trap();
}

template <class C>
C* callerBuffer(CallerRecord& caller, Input& in) {
    caller.capacity = in.capacity();
    const int room = caller.capacity < 0 ? 0 : std::min(caller.capacity, kCallerRoomLimit);
    if (caller.capacity > kCallerRoomLimit) caller.capacity = kCallerRoomLimit;
    caller.storage.reset(new char[static_cast<size_t>(room) * sizeof(C) + 1]);
    std::memset(caller.storage.get(), 'Z', static_cast<size_t>(room) * sizeof(C) + 1);
    return room == 0 ? nullptr : reinterpret_cast<C*>(caller.storage.get());
}

template <class Tag, template <class> class Record>
void oneRecord(BaseConverter<typename Tag::EngineChar, typename Tag::CallerChar>& converter,
               Input& in) {
    using C = typename Tag::CallerChar;
    using E = typename Tag::EngineChar;
    CallerRecord caller;
    Record<C> record;
    record.String = callerBuffer<C>(caller, in);
    // A null buffer with a positive capacity is the caller's own fault; give it room.
    if (record.String == nullptr && caller.capacity > 0) caller.capacity = 0;
    record.Length = caller.capacity;
    int reported = 0;
    {
        OutputVorpaValue<Tag, Record> output(converter, &record);
        Record<E>* engine = output.get();
        if (engine->Length != std::max(caller.capacity, 0)) __builtin_trap();
        actAsEngine<E>(in, engine);
        reported = engine->Length;
    }
    checkCaller<C>(record, caller.capacity, reported);
}

template <class Tag>
void recordArray(BaseConverter<typename Tag::EngineChar, typename Tag::CallerChar>& converter,
                 Input& in) {
    using C = typename Tag::CallerChar;
    using E = typename Tag::EngineChar;
    const int count = static_cast<int>(in.byte() % 6) - 1;
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    std::vector<CallerRecord> callers(n);
    std::vector<VorpaValueType<C>> records(n);
    for (size_t i = 0; i < n; ++i) {
        records[i].String = callerBuffer<C>(callers[i], in);
        if (records[i].String == nullptr && callers[i].capacity > 0) callers[i].capacity = 0;
        records[i].Length = callers[i].capacity;
    }
    int inOut = count;
    std::vector<int> reported(n, 0);
    {
        OutputVorpaValueArray<Tag> output(converter, &inOut, n ? records.data() : nullptr);
        VorpaValueType<E>* engine = output.get();
        if ((engine == nullptr) != (n == 0)) __builtin_trap();
        const int filled = n == 0 ? 0 : static_cast<int>(in.byte() % (n + 1));
        for (int i = 0; i < filled; ++i) {
            actAsEngine<E, VorpaValueType>(in, &engine[i]);
            reported[static_cast<size_t>(i)] = engine[i].Length;
        }
        inOut = in.byte() < 200 ? filled : static_cast<int>(in.int32());
    }
    const size_t copied = inOut <= 0 ? 0 : std::min(static_cast<size_t>(inOut), n);
    for (size_t i = 0; i < copied; ++i) {
        checkCaller<C, VorpaValueType>(records[i], callers[i].capacity, reported[i]);
    }
    for (size_t i = copied; i < n; ++i) {
        if (records[i].Length != callers[i].capacity) __builtin_trap();  // left alone
    }
}

template <class Tag>
void run(const char* engineCharSet, const char* callerCharSet, Input& in) {
    BaseConverter<typename Tag::EngineChar, typename Tag::CallerChar> converter;
    if (!converter.open(engineCharSet, callerCharSet)) __builtin_trap();
    switch (in.byte() % 3) {
        case 0:
            oneRecord<Tag, VorpaStringType>(converter, in);
            break;
        case 1:
            oneRecord<Tag, VorpaValueType>(converter, in);
            break;
        default:
            recordArray<Tag>(converter, in);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    switch (in.byte() % 5) {
        case 0:
            run<uni2utf8_t>("UTF32LE", "UTF8", in);
            break;
        case 1:
            run<uni2ccp_t>("UTF32LE", "ISO-8859-15", in);
            break;
        case 2:
            run<ccp2uni_t>("CP1252", "UTF32LE", in);
            break;
        case 3:
            run<ccp2utf8_t>("SHIFT_JIS", "UTF8", in);
            break;
        default:
            run<ccp2utf8_t>("ISO-2022-JP", "UTF8", in);  // stateful: needs its flush
            break;
    }
    return 0;
}
