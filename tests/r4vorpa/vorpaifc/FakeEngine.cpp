// One source, three engines: FAKE_FLAVOUR 1 = 3.13 narrow (plain names, char), 2 = 3.13 wide
// (plain names, wchar_t), 3 = 3.14 (A names with char and W names with wchar_t).
#include "FakeEngine.h"

#include <algorithm>

// Keeps a function findable by name with dlsym even where the library is built with hidden
// visibility.
#define FAKE_EXPORT __attribute__((visibility("default")))

namespace fake {
// Internal linkage throughout: the three fakes can be loaded side by side with global symbol
// visibility, and none may bind to another's helpers.
namespace {

// Built on the first call and shared by all functions of this library. Internal linkage gives each
// loaded fake a state of its own, so a script set for one does not change the replies of another.
State& state() {
    static State s;
    return s;
}

int result() { return state().script.result; }

// Picks the scripted text by character type. Only char and wchar_t have a definition. The result
// is a reference into the state, which lets returnedText hand out a pointer that outlives the
// call.
template <class T>
const std::basic_string<T>& scriptText();
template <>
inline const std::string& scriptText<char>() {
    return state().script.text;
}
template <>
inline const std::wstring& scriptText<wchar_t>() {
    return state().script.wtext;
}
// The same choice for the functions that fill several records, with one text for each record in
// order.
template <class T>
const std::vector<std::basic_string<T>>& multiTexts();
template <>
inline const std::vector<std::string>& multiTexts<char>() {
    return state().script.multiTexts;
}
template <>
inline const std::vector<std::wstring>& multiTexts<wchar_t>() {
    return state().script.wmultiTexts;
}

// The overloads of note sort an argument by its type into the lists of the call. Tests then index
// each list on its own: for (handle, count, tuple, records), ints holds two entries and pointers
// holds the other two.
void note(Call& c, int v) { c.ints.push_back(v); }
// A bool lands among the integers as 0 or 1.
void note(Call& c, bool v) { c.ints.push_back(v); }
void note(Call& c, double v) { c.doubles.push_back(v); }
// Chosen for constant strings only, which are the inputs. The text is copied, since the caller's
// buffer may be gone when a test looks at it. A null is logged as no value, which keeps it apart
// from an empty string.
inline void note(Call& c, const char* s) {
    c.pointers.push_back(s);
    c.texts.push_back(s ? std::optional<std::string>(s) : std::nullopt);
}
// Wide strings go to a list of their own, so a test sees from the list that was filled which
// character type reached the engine.
inline void note(Call& c, const wchar_t* s) {
    c.pointers.push_back(s);
    c.wtexts.push_back(s ? std::optional<std::wstring>(s) : std::nullopt);
}
// Takes precedence over the general pointer overload because it is more specialised. It stores
// Length as it was on entry, the capacity for an output record. With touchRecords off the record
// is not read, and kNoRecord stands in, as it does for a null pointer.
template <class T>
void note(Call& c, String<T>* r) {
    c.pointers.push_back(r);
    c.recordLengths.push_back(r && state().script.touchRecords ? r->Length : kNoRecord);
}
// Sees only the first record when the argument is an array; readRecords adds the lengths of the
// others.
template <class T>
void note(Call& c, Value<T>* r) {
    c.pointers.push_back(r);
    c.recordLengths.push_back(r && state().script.touchRecords ? r->Length : kNoRecord);
}
// Takes the remaining pointers and stores the address without reading through it. A non-const
// character buffer, such as the message of APILastError, also ends up here: this match needs no
// added const, so memory the caller has not filled is not read as text. The cast is a
// reinterpret_cast because a callback is a function pointer, which does not convert to const void*
// by itself.
template <class T>
void note(Call& c, T* p) {
    c.pointers.push_back(reinterpret_cast<const void*>(p));
}

// Logs one call under the given name. The note overloads must stay above it, as the lookup for
// plain types such as int finds only those already declared.
struct Recorder {
    const char* name;
    template <class... A>
    void operator()(A... args) const {
        // The entry is appended before the reply is worked out, so readRecords can find it again
        // as the last one. The fold below goes from left to right, which keeps the lists in
        // argument order.
        Call& c = state().calls.emplace_back();
        c.function = name;
        (note(c, args), ...);
    }
};

// The engine's convention: at most Length - 1 characters and a terminator, Length set to the
// text's length + 1.
template <class R, class T>
void writeText(R* r, const std::basic_string<T>& text) {
    // Read first, because the last statement replaces Length with the text's size.
    const int capacity = r->Length;
    // With no capacity or no buffer nothing is written, but Length is still set, so a caller can
    // ask for the size needed. The test for a positive capacity also keeps the subtraction below
    // from wrapping around.
    if (capacity > 0 && r->String != nullptr) {
        // For "abcdef" and capacity 4 this is min(6, 3) = 3: "abc" and a terminator are written,
        // and Length becomes 7.
        const size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
        std::copy_n(text.data(), n, r->String);
        r->String[n] = T();
    }
    // A scripted length replaces the computed one without changing what was written, so a test can
    // have the engine report 1000 for "abc".
    r->Length = state().script.reportedLength.value_or(static_cast<int>(text.size()) + 1);
}

// Serves string and value records alike, as the character type is taken from the record's String
// member. A null record, or touchRecords off, leaves out the writing but not the scripted result.
template <class R>
int writeRecord(R* r) {
    if (r != nullptr && state().script.touchRecords) {
        using T = std::remove_pointer_t<decltype(r->String)>;
        writeText(r, scriptText<T>());
    }
    return result();
}

// The count works both ways: on entry the number of records offered, on return the number reported
// as filled.
template <class T>
int writeRecords(int* count, Value<T>* records) {
    // Without a count there is no telling how many records there are, so none is touched.
    if (count == nullptr) return result();
    const auto& texts = multiTexts<T>();
    // Three records offered and two texts scripted give 2. A negative count stays negative, and
    // the loop below does not run.
    const int filled = std::min(*count, static_cast<int>(texts.size()));
    if (records != nullptr && state().script.touchRecords) {
        // All of these are written even if the script reports a smaller count afterwards. That
        // lets a test tell records the engine wrote from records it says it wrote.
        for (int i = 0; i < filled; ++i) writeText(&records[i], texts[i]);
    }
    *count = state().script.reportedCount.value_or(filled);
    return result();
}

// Strings inside value records have lists of their own, apart from the plain string arguments, so
// the two do not shift each other's positions.
template <class T>
void noteValueText(Call& c, const T* s);
template <>
inline void noteValueText<char>(Call& c, const char* s) {
    // Copied up to the terminator, whatever Length says; a null string is logged as no value.
    c.valueTexts.push_back(s ? std::optional<std::string>(s) : std::nullopt);
}
template <>
inline void noteValueText<wchar_t>(Call& c, const wchar_t* s) {
    c.wvalueTexts.push_back(s ? std::optional<std::wstring>(s) : std::nullopt);
}

// For input records: logs what the caller handed over and writes nothing back. It relies on
// Recorder having just appended the current call.
template <class T>
int readRecords(int count, Value<T>* records) {
    // With touchRecords off, no value text is logged at all, and the length list holds just the
    // kNoRecord entry from note.
    if (records != nullptr && state().script.touchRecords) {
        for (int i = 0; i < count; ++i) {
            // The first length is in the list already, put there by note. Adding it again would
            // turn {4, 0} for two records into {4, 4, 0}.
            if (i > 0) state().calls.back().recordLengths.push_back(records[i].Length);
            noteValueText<T>(state().calls.back(), records[i].String);
        }
    }
    return result();
}

// Writes the whole message: the engine assumes a buffer of 4096 characters.
template <class T>
int lastError(int* code, T* message) {
    // Code and message are optional independently of each other; a null one is left out.
    if (code != nullptr) *code = state().script.errorCode;
    if (message != nullptr) {
        const auto& text = scriptText<T>();
        // There is no capacity to check against, so the buffer must have room for the scripted
        // text and one terminator more.
        std::copy(text.begin(), text.end(), message);
        message[text.size()] = T();
    }
    return result();
}

// The pointer leads into the script itself and holds only until a test assigns a new text.
// returnNull wins over any text that is set.
template <class T>
const T* returnedText() {
    return state().script.returnNull ? nullptr : scriptText<T>().c_str();
}

}  // namespace
}  // namespace fake

// The way in from outside the library: through it the scripted replies are set and the logged
// calls are read. Both sides must be built with the same definition of State, since they share the
// object itself.
extern "C" FAKE_EXPORT fake::State* FakeEngineState() { return &fake::state(); }

// Pasting takes its operands as they are spelled. The extra step through FAKE_JOIN expands
// FAKE_SUFFIX first; without it the functions would have FAKE_SUFFIX itself in their names.
#define FAKE_JOIN_(a, b, c) a##b##c
#define FAKE_JOIN(a, b, c) FAKE_JOIN_(a, b, c)
// Two steps again, so that the string holds the finished function name and not the text of the
// macro call.
#define FAKE_STR_(x) #x
#define FAKE_STR(x) FAKE_STR_(x)
// The suffix is looked up where the macro is used, not here. ErrorRaise gives VorpaErrorRaise
// while the suffix is empty and VorpaErrorRaiseW once it is W.
#define FAKE_NAME(Name) FAKE_JOIN(Vorpa, Name, FAKE_SUFFIX)

// Defines one exported function that logs its call and then replies. Params and Args carry their
// own parentheses, so Args directly behind the Recorder becomes the call of its operator. The
// order of the two statements matters: the reply may overwrite the Length that has to be logged,
// and readRecords needs the logged call.
#define FAKE_DEFINE(Ret, Name, Params, Args, Reply)     \
    extern "C" FAKE_EXPORT Ret FAKE_NAME(Name) Params { \
        fake::Recorder{FAKE_STR(FAKE_NAME(Name))} Args; \
        return Reply;                                   \
    }
// Functions without strings all reply with the scripted result and leave their output pointers
// unwritten.
#define FAKE_DEFINE_PLAIN(Name, Params, Args) FAKE_DEFINE(int, Name, Params, Args, fake::result())

// Functions that carry strings; CH is their character type.
#define FAKE_TEXT_FUNCTIONS(X)                                                                     \
    X(int, AttributeName, (int h, fake::String<CH>* s), (h, s), fake::writeRecord(s))              \
    X(int, AttributeDefault, (int h, fake::Value<CH>* v), (h, v), fake::writeRecord(v))            \
    X(int, AttributeSetUnit, (int h, const CH* u, const CH* c), (h, u, c), fake::result())         \
    X(int, AttributeGetUnit, (int h, fake::String<CH>* s), (h, s), fake::writeRecord(s))           \
    X(int, IdentifierHandleCreate, (const CH* n, int* d, int* s, int f, int* h), (n, d, s, f, h),  \
      fake::result())                                                                              \
    X(int, IdentifierHandleCreatePermuted, (const CH* n, int* d, int* s, int* p, int f, int* h),   \
      (n, d, s, p, f, h), fake::result())                                                          \
    X(int, IdentifierSetUnit, (int h, const CH* u, const CH* c), (h, u, c), fake::result())        \
    X(int, IdentifierGetUnit, (int h, fake::String<CH>* s), (h, s), fake::writeRecord(s))          \
    X(int, ValueSearch, (int h, int* t, fake::Value<CH>* v), (h, t, v), fake::writeRecord(v))      \
    X(int, ValueNext, (int h, int* t, fake::Value<CH>* v), (h, t, v), fake::writeRecord(v))        \
    X(int, ValueNextMulti, (int h, int* n, int* t, fake::Value<CH>* v), (h, n, t, v),              \
      fake::writeRecords(n, v))                                                                    \
    X(int, ValueRetrieve, (int h, int* t, fake::Value<CH>* v), (h, t, v), fake::writeRecord(v))    \
    X(int, ValueAssign, (int h, int* t, fake::Value<CH>* v), (h, t, v), fake::readRecords(1, v))   \
    X(int, ValueAssignMulti, (int h, int n, int* t, fake::Value<CH>* v), (h, n, t, v),             \
      fake::readRecords(n, v))                                                                     \
    X(int, SetElementNumber, (int h, const CH* n, int f, int* e, int* isNew), (h, n, f, e, isNew), \
      fake::result())                                                                              \
    X(int, SetAddElement, (int h, const CH* n, int* e), (h, n, e), fake::result())                 \
    X(int, SetAddElementRecursive, (int h, const CH* n, int* e), (h, n, e), fake::result())        \
    X(int, SetRenameElement, (int h, int e, const CH* n), (h, e, n), fake::result())               \
    X(int, SetElementToName, (int h, int e, fake::String<CH>* s), (h, e, s), fake::writeRecord(s)) \
    X(int, SetOrdinalToName, (int h, int o, fake::String<CH>* s), (h, o, s), fake::writeRecord(s)) \
    X(int, SetNameToElement, (int h, const CH* n, int* e), (h, n, e), fake::result())              \
    X(int, SetNameToOrdinal, (int h, const CH* n, int* o), (h, n, o), fake::result())              \
    X(int, ProcedureHandleCreate, (const CH* n, int* h, int* argc, int* st), (n, h, argc, st),     \
      fake::result())                                                                              \
    X(int, ProcedureRun, (int h, int* st, fake::Value<CH>* a, int* r), (h, st, (void*)a, r),       \
      fake::result())                                                                              \
    X(int, ProcedureAsyncRunCreate, (int h, int* st, fake::Value<CH>* a, int* r),                  \
      (h, st, (void*)a, r), fake::result())                                                        \
    X(int, APIPassMessage, (int s, const CH* m), (s, m), fake::result())                           \
    X(int, APILastError, (int* code, CH* m), (code, m), fake::lastError(code, m))                  \
    X(int, ProjectOpen, (const CH* p, int* h), (p, h), fake::result())                             \
    X(int, ServerProjectOpen, (const CH* p, int* h), (p, h), fake::result())                       \
    X(int, ProjectSwitch, (const CH* p, int f), (p, f), fake::result())                            \
    X(const CH*, ErrorMessage, (int e), (e), fake::returnedText<CH>())                             \
    X(const CH*, ErrorCode, (int e), (e), fake::returnedText<CH>())                                \
    X(const CH*, ErrorCategory, (int e), (e), fake::returnedText<CH>())                            \
    X(const CH*, ErrorFilename, (int e), (e), fake::returnedText<CH>())                            \
    X(const CH*, ErrorNode, (int e, int l), (e, l), fake::returnedText<CH>())                      \
    X(const CH*, ErrorAttributeName, (int e, int l), (e, l), fake::returnedText<CH>())             \
    X(int, ErrorRaise, (int s, const CH* m, const CH* l), (s, m, l), fake::result())

// Functions without strings: "Vorpa" + name in every flavour.
#define FAKE_PLAIN_FUNCTIONS(X)                                                            \
    X(AttributeType, (int h, int* p), (h, p))                                              \
    X(AttributeStorage, (int h, int* p), (h, p))                                           \
    X(AttributeDimension, (int h, int* a, int* b), (h, a, b))                              \
    X(AttributeRootDomain, (int h, int* p), (h, p))                                        \
    X(AttributeDeclarationDomain, (int h, int* p), (h, p))                                 \
    X(AttributeCallDomain, (int h, int* p), (h, p))                                        \
    X(AttributeRestriction, (int h, int* p), (h, p))                                       \
    X(AttributeSlicing, (int h, int* p), (h, p))                                           \
    X(AttributePermutation, (int h, int* p), (h, p))                                       \
    X(AttributeFlagsSet, (int h, int f), (h, f))                                           \
    X(AttributeFlagsGet, (int h, int* p), (h, p))                                          \
    X(AttributeElementRange, (int h, int* p), (h, p))                                      \
    X(AttributeCompoundDimension, (int h, int* p), (h, p))                                 \
    X(AttributeCompoundDomain, (int h, int* p), (h, p))                                    \
    X(IdentifierHandleDelete, (int h), (h))                                                \
    X(IdentifierEmpty, (int h), (h))                                                       \
    X(IdentifierCleanup, (int h), (h))                                                     \
    X(IdentifierUpdate, (int h), (h))                                                      \
    X(IdentifierDataVersion, (int h, int* p), (h, p))                                      \
    X(ValueCard, (int h, int* p), (h, p))                                                  \
    X(ValueResetHandle, (int h), (h))                                                      \
    X(ValueDoubleToMapval, (double d, int* p), (d, p))                                     \
    X(ValueMapvalToDouble, (int m, double* p), (m, p))                                     \
    X(SetAddElementMulti, (int h, int n, int* p), (h, n, p))                               \
    X(SetAddElementRecursiveMulti, (int h, int n, int* p), (h, n, p))                      \
    X(SetDeleteElement, (int h, int e), (h, e))                                            \
    X(SetDeleteElementMulti, (int h, int n, int* p), (h, n, p))                            \
    X(SetElementToOrdinal, (int h, int e, int* p), (h, e, p))                              \
    X(SetOrdinalToElement, (int h, int o, int* p), (h, o, p))                              \
    X(SetCompoundToTuple, (int h, int e, int* p), (h, e, p))                               \
    X(SetTupleToCompound, (int h, int* t, int* p), (h, t, p))                              \
    X(SetAddTupleToCompound, (int h, int* t, int* p), (h, t, p))                           \
    X(SetAddTupleToCompoundRecursive, (int h, int* t, int* p), (h, t, p))                  \
    X(SetIsCalendar, (int h), (h))                                                         \
    X(SetElementToDate, (int h, int e, int* y, int* mo, int* d, int* hh, int* mi, int* s), \
      (h, e, y, mo, d, hh, mi, s))                                                         \
    X(SetDateToElement, (int h, int y, int mo, int d, int hh, int mi, int s, int* e),      \
      (h, y, mo, d, hh, mi, s, e))                                                         \
    X(ProcedureHandleDelete, (int h), (h))                                                 \
    X(ProcedureArgumentHandleCreate, (int h, int i, int* p), (h, i, p))                    \
    X(ProcedureAsyncRunDelete, (int r), (r))                                               \
    X(ProcedureAsyncRunStatus, (int r, int* s, int* p), (r, s, p))                         \
    X(APIStatus, (int* p), (p))                                                            \
    X(ProjectClose, (int h, int i), (h, i))                                                \
    X(ProjectWindow, (void* w), (w))                                                       \
    X(ProjectInterface, (void** p), (p))                                                   \
    X(ControlGet, (int t), (t))                                                            \
    X(ControlRelease, (), ())                                                              \
    X(InterruptCallbackInstall, (int (*cb)(int)), (cb))                                    \
    X(InterruptPending, (), ())                                                            \
    X(ThreadAttach, (), ())                                                                \
    X(ThreadDetach, (), ())                                                                \
    X(ErrorStatus, (), ())                                                                 \
    X(ErrorCount, (), ())                                                                  \
    X(ErrorSeverity, (int e), (e))                                                         \
    X(ErrorNumberOfLocations, (int e), (e))                                                \
    X(ErrorLine, (int e, int l), (e, l))                                                   \
    X(ErrorColumn, (int e), (e))                                                           \
    X(ErrorDelete, (int e), (e))                                                           \
    X(ErrorClear, (), ())

#define FAKE_SUFFIX
// Has to be expanded while the suffix is empty, before the 3.14 branch below sets it to A and then
// W; otherwise these names would get a letter too. That branch expands the text functions twice,
// so a single library offers both VorpaErrorRaiseA and VorpaErrorRaiseW, logging into the same
// state.
FAKE_PLAIN_FUNCTIONS(FAKE_DEFINE_PLAIN)

#if FAKE_FLAVOUR == 1
#define CH char
FAKE_TEXT_FUNCTIONS(FAKE_DEFINE)
#undef CH
#elif FAKE_FLAVOUR == 2
#define CH wchar_t
FAKE_TEXT_FUNCTIONS(FAKE_DEFINE)
#undef CH
#elif FAKE_FLAVOUR == 3
#undef FAKE_SUFFIX
#define FAKE_SUFFIX A
#define CH char
FAKE_TEXT_FUNCTIONS(FAKE_DEFINE)
#undef CH
#undef FAKE_SUFFIX
#define FAKE_SUFFIX W
#define CH wchar_t
FAKE_TEXT_FUNCTIONS(FAKE_DEFINE)
#undef CH
#else
#error "FAKE_FLAVOUR must be 1, 2 or 3"
#endif

// Looked up by their bare names in every flavour.
extern "C" FAKE_EXPORT int AddVirtualDataFileSystem(void* m, bool prepend) {
    // The name is written out because the naming macros would put Vorpa in front of it. The
    // address goes to the pointer list, and the flag to the integers as 0 or 1.
    fake::Recorder{"AddVirtualDataFileSystem"}(m, prepend);
    return fake::result();
}
extern "C" FAKE_EXPORT int RemoveVirtualDataFileSystem(void* m) {
    fake::Recorder{"RemoveVirtualDataFileSystem"}(m);
    return fake::result();
}
extern "C" FAKE_EXPORT int NewCasesUse64Bit() {
    // Without arguments only the name is logged, and the lists of this call stay empty.
    fake::Recorder{"NewCasesUse64Bit"}();
    return fake::result();
}
extern "C" FAKE_EXPORT void* VorpaGetEventBus() {
    fake::Recorder{"VorpaGetEventBus"}();
    // Replies with a pointer of its own from the script, as the integer result does not fit the
    // return type.
    return fake::state().script.eventBus;
}
