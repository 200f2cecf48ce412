/*
 * Forwards interface operations to functions looked up by name in an engine library, converting
 * texts where caller and engine hold them differently. An operation first resolves its function
 * through the object's table, then wraps its text arguments, then calls the address with the types
 * of the wrapped arguments. The flavour's constants are checked at compile time and choose,
 * through if constexpr, between wrappers that use the object's two converters and wrappers that
 * hand the pointer over. The addresses belong to the object's own library, so each object keeps
 * its own table.
 */
#pragma once

// The one implementation behind all nine interface classes. A flavour fixes the caller's
// character type, the engine's, how the engine names its string functions and whether
// strings are converted on the way; each interface class is a named instantiation.

#include <array>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "common/CharSetConverter.h"
#include "common/DynamicLib.h"
#include "vorpaifc/EngineFunctions.h"
#include "vorpaifc/iVorpaT.h"

namespace vorpaifc_2_11 {

// None means that there is no converter. Locale gets its name at run time, while the other two
// have fixed names. CharOf holds UTF32LE text in wchar_t, and Locale and UTF8 text in char.
enum class CharSet { None, Locale, UTF8, UTF32LE };

// Whether the engine's string functions take the caller's strings as they are.
enum class Strings { PassThrough, Converted };

// The character type a charset's text is held in.
template <CharSet Set, class Otherwise>
using CharOf = std::conditional_t<Set == CharSet::UTF32LE, wchar_t,
                                  std::conditional_t<Set == CharSet::None, Otherwise, char>>;

// The output path (iVorpaT.h) that converts the engine's charset into the caller's.
template <CharSet EngineSet, CharSet CallerSet>
struct OutputPath;
// The engine's charset comes first, the caller's second. The primary template stays undefined, so
// a converting flavour with a pair not listed here fails to compile.
template <>
struct OutputPath<CharSet::Locale, CharSet::UTF32LE> {
    using type = ccp2uni_t;
};
// Flavour_iVorpaA_CCP_313uni takes this path. Flavour_iVorpaA_CCP_314 names the same two charsets
// but passes its strings through, so OutputTagOf gives it void and never looks here.
template <>
struct OutputPath<CharSet::UTF32LE, CharSet::Locale> {
    using type = uni2ccp_t;
};
// Both sides are char here, as in Flavour_iVorpaA_UTF8_313asc: the character types cannot tell the
// direction, only the charsets can.
template <>
struct OutputPath<CharSet::Locale, CharSet::UTF8> {
    using type = ccp2utf8_t;
};
template <>
struct OutputPath<CharSet::UTF32LE, CharSet::UTF8> {
    using type = uni2utf8_t;
};

// A flavour is a small struct (one per interface class, in its header) that says what the
// interface is: the caller's and the engine's character types, how the engine names its string
// functions, what VorpaIsUnicode answers, whether strings are converted, and the charsets of
// the object's converters (None: it has none). This adds what follows from that.
template <class Declared>
struct Flavour : Declared {
    using typename Declared::CallerChar;
    using typename Declared::EngineChar;
    // The two constants are separate because they can differ: Flavour_iVorpaA_CCP_314 passes
    // strings through (false) yet has converters (true) for ConvertToVorpa and ConvertFromVorpa.
    static constexpr bool kConvertsStrings = Declared::kStrings == Strings::Converted;
    static constexpr bool kHasConverters = Declared::kCallerCharSet != CharSet::None;
    // The engine-side type of the conversion operations that work.
    using ConvertChar = CharOf<Declared::kEngineCharSet, CallerChar>;

    // ConverterPair opens both directions from both charset names, so a flavour with None on one
    // side only would leave it without a usable name.
    static_assert(kHasConverters == (Declared::kEngineCharSet != CharSet::None),
                  "converters come in pairs");
    // The PassThrough wrappers hand C pointers to the engine, and the text functions return the
    // engine's E pointers as C pointers, both without a cast.
    static_assert(kConvertsStrings || std::is_same<CallerChar, EngineChar>::value,
                  "strings can pass through only between equal character types");
    // String arguments and the conversion operations share one pair of converters, so the pair's
    // engine side must be EngineChar. For Flavour_iVorpaA_UTF8_314, UTF32LE gives ConvertChar
    // wchar_t, which matches. Flavours that pass strings through are exempt:
    // Flavour_iVorpaA_CCP_314 has EngineChar char but ConvertChar wchar_t.
    static_assert(!kConvertsStrings ||
                      (kHasConverters && std::is_same<EngineChar, ConvertChar>::value),
                  "converting flavours convert with their engine's character type");
    // UTF32LE on the caller's side demands wchar_t, Locale and UTF8 demand char, and None accepts
    // whatever the flavour declares.
    static_assert(std::is_same<CharOf<Declared::kCallerCharSet, CallerChar>, CallerChar>::value,
                  "the caller's charset is held in the caller's character type");
};

// The output path of a converting flavour; void where strings pass through.
template <class F, bool = F::kConvertsStrings>
struct OutputTagOf {
    using type = void;
};
// Only converting flavours reach this specialisation, so OutputPath is not looked up for a flavour
// that has no path.
template <class F>
struct OutputTagOf<F, true> {
    using type = typename OutputPath<F::kEngineCharSet, F::kCallerCharSet>::type;
    // The tags carry character types of their own. This stops a flavour whose charsets lead to a
    // tag of another character width before Out or OutArray builds a wrapper with it.
    static_assert(std::is_same<typename type::EngineChar, typename F::EngineChar>::value &&
                      std::is_same<typename type::CallerChar, typename F::CallerChar>::value,
                  "the output path matches the flavour's character types");
};

// The locale's charset is asked for at every call: it follows the process's current locale.
std::string CharSetName(CharSet charSet);

// Without converters the pair is empty. Code that names toEngine or fromEngine must therefore sit
// in an if constexpr branch that is discarded for such flavours, or they no longer compile.
template <class F, bool = F::kHasConverters>
struct ConverterPair {};

template <class F>
struct ConverterPair<F, true> {
    using C = typename F::CallerChar;
    using X = typename F::ConvertChar;

    // An open that fails is not fatal: every later conversion through it reports
    // "character-set converter is not open", which the swallowing paths turn into an empty
    // text and the others pass on.
    ConverterPair() {
        // The source charset is the first argument, the target the second. The locale's name is
        // read here, when the object is made: a later change of the process's locale does not
        // reach converters that are already open.
        toEngine.open(CharSetName(F::kCallerCharSet).c_str(),
                      CharSetName(F::kEngineCharSet).c_str());
        fromEngine.open(CharSetName(F::kEngineCharSet).c_str(),
                        CharSetName(F::kCallerCharSet).c_str());
    }

    // C is the caller's side and X the engine's. For Flavour_iVorpaA_UTF8_313asc both are char, so
    // the compiler would not notice the two converters being swapped.
    BaseConverter<C, X> toEngine;
    BaseConverter<X, C> fromEngine;
};

constexpr const char* kConvertTypeMismatch = "ConvertToVorpa type mismatch with underlying Vorpa";
constexpr const char* kProcedureRunStringArgument =
    "ProcedureRun does not support Storage::String arguments. Please use a Storage::Handle "
    "approach.";
// The code that ProcedureRun looks for among the storages it is given.
constexpr int kStringStorage = 4;
// Counted in engine characters, not bytes: with a 4-byte wchar_t the buffer takes 16384 bytes.
// APILastError passes the engine no size, so this must hold the longest message the engine writes.
constexpr size_t kLastErrorBufferSize = 4096;

// A pointer handed to the engine as it came.
template <class T>
struct PassThrough {
    // Offers the same get() as the converting wrappers, so that an operation is written once for
    // all flavours. It owns nothing; the pointer stays the caller's.
    T value;
    T get() const { return value; }
};

// Most operations are one expression, Call(function)(arguments), with texts wrapped by In, Out,
// OutArray, InValue or InValueArray and number records passed by Raw. The wrappers are temporaries
// that live until the end of the return statement, so what get() points to outlasts the engine's
// call. Keep them inside that expression: a stored get() pointer could outlive its wrapper.
template <class Declared>
class iVorpaAdapter : public iVorpaT<typename Declared::CallerChar>, public iFactoryManage {
    using F = Flavour<Declared>;
    using C = typename F::CallerChar;
    using E = typename F::EngineChar;
    using X = typename F::ConvertChar;
    using CStr = VorpaStringType<C>;
    using CVal = VorpaValueType<C>;
    using EVal = VorpaValueType<E>;
    using Fn = EngineFunction;

  public:
    // No function is looked up here; the table starts out all null. An engine that lacks some
    // function still gives a usable object, and only the operations that need that function throw.
    explicit iVorpaAdapter(const char* path)
        : m_Library(path), m_Functions(kFunctionTableSize, nullptr) {}
    iVorpaAdapter(const iVorpaAdapter&) = delete;
    iVorpaAdapter& operator=(const iVorpaAdapter&) = delete;

    // Attribute
    int AttributeName(int h, CStr* s) override { return Call(Fn::AttributeName)(h, Out(s).get()); }
    int AttributeType(int h, int* t) override { return Call(Fn::AttributeType)(h, t); }
    int AttributeStorage(int h, int* s) override { return Call(Fn::AttributeStorage)(h, s); }
    // The N and S forms share one engine function and one table entry. They differ only in the
    // record: N hands it over by Raw, S wraps it because it carries text.
    int AttributeDefaultN(int h, CVal* v) override { return Call(Fn::AttributeDefault)(h, Raw(v)); }
    int AttributeDefaultS(int h, CVal* v) override {
        return Call(Fn::AttributeDefault)(h, Out(v).get());
    }
    int AttributeDimension(int h, int* full, int* sliced) override {
        return Call(Fn::AttributeDimension)(h, full, sliced);
    }
    int AttributeRootDomain(int h, int* d) override { return Call(Fn::AttributeRootDomain)(h, d); }
    int AttributeDeclarationDomain(int h, int* d) override {
        return Call(Fn::AttributeDeclarationDomain)(h, d);
    }
    int AttributeCallDomain(int h, int* d) override { return Call(Fn::AttributeCallDomain)(h, d); }
    int AttributeRestriction(int h, int* r) override {
        return Call(Fn::AttributeRestriction)(h, r);
    }
    int AttributeSlicing(int h, int* s) override { return Call(Fn::AttributeSlicing)(h, s); }
    int AttributePermutation(int h, int* p) override {
        return Call(Fn::AttributePermutation)(h, p);
    }
    int AttributeFlagsSet(int h, int f) override { return Call(Fn::AttributeFlagsSet)(h, f); }
    int AttributeFlagsGet(int h, int* f) override { return Call(Fn::AttributeFlagsGet)(h, f); }
    int AttributeElementRange(int h, int* r) override {
        return Call(Fn::AttributeElementRange)(h, r);
    }
    int AttributeCompoundDimension(int h, int* d) override {
        return Call(Fn::AttributeCompoundDimension)(h, d);
    }
    int AttributeCompoundDomain(int h, int* d) override {
        return Call(Fn::AttributeCompoundDomain)(h, d);
    }
    // Each text has a wrapper of its own, so both are alive together while the engine reads them.
    int AttributeSetUnit(int h, const C* unit, const C* convention) override {
        return Call(Fn::AttributeSetUnit)(h, In(unit).get(), In(convention).get());
    }
    int AttributeGetUnit(int h, CStr* s) override {
        return Call(Fn::AttributeGetUnit)(h, Out(s).get());
    }

    // Identifier
    int IdentifierHandleCreate(const C* name, int* domain, int* slicing, int flags,
                               int* handle) override {
        return Call(Fn::IdentifierHandleCreate)(In(name).get(), domain, slicing, flags, handle);
    }
    int IdentifierHandleCreatePermuted(const C* name, int* domain, int* slicing, int* permutation,
                                       int flags, int* handle) override {
        return Call(Fn::IdentifierHandleCreatePermuted)(In(name).get(), domain, slicing,
                                                        permutation, flags, handle);
    }
    int IdentifierHandleDelete(int h) override { return Call(Fn::IdentifierHandleDelete)(h); }
    int IdentifierEmpty(int h) override { return Call(Fn::IdentifierEmpty)(h); }
    int IdentifierCleanup(int h) override { return Call(Fn::IdentifierCleanup)(h); }
    int IdentifierUpdate(int h) override { return Call(Fn::IdentifierUpdate)(h); }
    int IdentifierDataVersion(int h, int* v) override {
        return Call(Fn::IdentifierDataVersion)(h, v);
    }
    int IdentifierSetUnit(int h, const C* unit, const C* convention) override {
        return Call(Fn::IdentifierSetUnit)(h, In(unit).get(), In(convention).get());
    }
    int IdentifierGetUnit(int h, CStr* s) override {
        return Call(Fn::IdentifierGetUnit)(h, Out(s).get());
    }

    // Value
    int ValueCard(int h, int* card) override { return Call(Fn::ValueCard)(h, card); }
    int ValueResetHandle(int h) override { return Call(Fn::ValueResetHandle)(h); }
    int ValueSearchN(int h, int* t, CVal* v) override {
        return Call(Fn::ValueSearch)(h, t, Raw(v));
    }
    int ValueNextN(int h, int* t, CVal* v) override { return Call(Fn::ValueNext)(h, t, Raw(v)); }
    int ValueNextMultiN(int h, int* count, int* t, CVal* v) override {
        return Call(Fn::ValueNextMulti)(h, count, t, Raw(v));
    }
    int ValueRetrieveN(int h, int* t, CVal* v) override {
        return Call(Fn::ValueRetrieve)(h, t, Raw(v));
    }
    int ValueAssignN(int h, int* t, CVal* v) override {
        return Call(Fn::ValueAssign)(h, t, Raw(v));
    }
    int ValueAssignMultiN(int h, int n, int* t, CVal* v) override {
        return Call(Fn::ValueAssignMulti)(h, n, t, Raw(v));
    }
    int ValueSearchS(int h, int* t, CVal* v) override {
        return Call(Fn::ValueSearch)(h, t, Out(v).get());
    }
    int ValueNextS(int h, int* t, CVal* v) override {
        return Call(Fn::ValueNext)(h, t, Out(v).get());
    }
    // OutArray gets the pointer to the count, not its value: the engine receives the same pointer
    // and can change the count during the call. ValueAssignMultiS only sends records, so there the
    // number itself is enough.
    int ValueNextMultiS(int h, int* count, int* t, CVal* v) override {
        return Call(Fn::ValueNextMulti)(h, count, t, OutArray(count, v).get());
    }
    int ValueRetrieveS(int h, int* t, CVal* v) override {
        return Call(Fn::ValueRetrieve)(h, t, Out(v).get());
    }
    // Here the text travels to the engine, so the record goes through InValue and toEngine.
    // ValueSearchS, ValueNextS and ValueRetrieveS go the other way, through Out and fromEngine.
    int ValueAssignS(int h, int* t, CVal* v) override {
        return Call(Fn::ValueAssign)(h, t, InValue(v).get());
    }
    int ValueAssignMultiS(int h, int n, int* t, CVal* v) override {
        return Call(Fn::ValueAssignMulti)(h, n, t, InValueArray(n, v).get());
    }
    int ValueDoubleToMapval(double d, int* m) override {
        return Call(Fn::ValueDoubleToMapval)(d, m);
    }
    int ValueMapvalToDouble(int m, double* d) override {
        return Call(Fn::ValueMapvalToDouble)(m, d);
    }

    // Set
    int SetElementNumber(int h, const C* name, int flags, int* element, int* isNew) override {
        return Call(Fn::SetElementNumber)(h, In(name).get(), flags, element, isNew);
    }
    int SetAddElement(int h, const C* name, int* element) override {
        return Call(Fn::SetAddElement)(h, In(name).get(), element);
    }
    int SetAddElementMulti(int h, int n, int* elements) override {
        return Call(Fn::SetAddElementMulti)(h, n, elements);
    }
    int SetAddElementRecursive(int h, const C* name, int* element) override {
        return Call(Fn::SetAddElementRecursive)(h, In(name).get(), element);
    }
    int SetAddElementRecursiveMulti(int h, int n, int* elements) override {
        return Call(Fn::SetAddElementRecursiveMulti)(h, n, elements);
    }
    int SetDeleteElement(int h, int element) override {
        return Call(Fn::SetDeleteElement)(h, element);
    }
    int SetDeleteElementMulti(int h, int n, int* elements) override {
        return Call(Fn::SetDeleteElementMulti)(h, n, elements);
    }
    int SetRenameElement(int h, int element, const C* name) override {
        return Call(Fn::SetRenameElement)(h, element, In(name).get());
    }
    int SetElementToOrdinal(int h, int element, int* ordinal) override {
        return Call(Fn::SetElementToOrdinal)(h, element, ordinal);
    }
    int SetElementToName(int h, int element, CStr* s) override {
        return Call(Fn::SetElementToName)(h, element, Out(s).get());
    }
    int SetOrdinalToElement(int h, int ordinal, int* element) override {
        return Call(Fn::SetOrdinalToElement)(h, ordinal, element);
    }
    int SetOrdinalToName(int h, int ordinal, CStr* s) override {
        return Call(Fn::SetOrdinalToName)(h, ordinal, Out(s).get());
    }
    int SetNameToElement(int h, const C* name, int* element) override {
        return Call(Fn::SetNameToElement)(h, In(name).get(), element);
    }
    int SetNameToOrdinal(int h, const C* name, int* ordinal) override {
        return Call(Fn::SetNameToOrdinal)(h, In(name).get(), ordinal);
    }
    int SetCompoundToTuple(int h, int element, int* tuple) override {
        return Call(Fn::SetCompoundToTuple)(h, element, tuple);
    }
    int SetTupleToCompound(int h, int* tuple, int* element) override {
        return Call(Fn::SetTupleToCompound)(h, tuple, element);
    }
    int SetAddTupleToCompound(int h, int* tuple, int* element) override {
        return Call(Fn::SetAddTupleToCompound)(h, tuple, element);
    }
    int SetAddTupleToCompoundRecursive(int h, int* tuple, int* element) override {
        return Call(Fn::SetAddTupleToCompoundRecursive)(h, tuple, element);
    }
    int SetIsCalendar(int h) override { return Call(Fn::SetIsCalendar)(h); }
    int SetElementToDate(int h, int element, int* year, int* month, int* day, int* hour,
                         int* minute, int* second) override {
        return Call(Fn::SetElementToDate)(h, element, year, month, day, hour, minute, second);
    }
    int SetDateToElement(int h, int year, int month, int day, int hour, int minute, int second,
                         int* element) override {
        return Call(Fn::SetDateToElement)(h, year, month, day, hour, minute, second, element);
    }

    // Procedure
    int ProcedureHandleCreate(const C* name, int* handle, int* argc, int* storages) override {
        return Call(Fn::ProcedureHandleCreate)(In(name).get(), handle, argc, storages);
    }
    int ProcedureHandleDelete(int h) override { return Call(Fn::ProcedureHandleDelete)(h); }
    int ProcedureArgumentHandleCreate(int h, int index, int* handle) override {
        return Call(Fn::ProcedureArgumentHandleCreate)(h, index, handle);
    }
    // The engine cannot hand string arguments back through these records, so they are refused
    // before anything is resolved or called. The count only serves that check.
    int ProcedureRun(int h, int count, int* storages, CVal* args, int* result) override {
        // A null storages skips the check and is passed on as it is, and a count of 0 or less
        // checks nothing.
        if (storages != nullptr) {
            for (int i = 0; i < count; ++i) {
                // With count 2 and storages {1, 4} the loop passes i = 0 and throws at i = 1,
                // before Call has looked anything up.
                if (storages[i] == kStringStorage) {
                    throw std::runtime_error(kProcedureRunStringArgument);
                }
            }
        }
        // The count stops here: the engine's function takes four arguments, the handle, the
        // storages, the records and the result.
        return Call(Fn::ProcedureRun)(h, storages, Raw(args), result);
    }
    // The count is unnamed because it is not used: the engine's function does not take it.
    int ProcedureAsyncRunCreate(int h, int, int* storages, CVal* args, int* request) override {
        return Call(Fn::ProcedureAsyncRunCreate)(h, storages, Raw(args), request);
    }
    int ProcedureAsyncRunDelete(int request) override {
        return Call(Fn::ProcedureAsyncRunDelete)(request);
    }
    int ProcedureAsyncRunStatus(int request, int* status, int* result) override {
        return Call(Fn::ProcedureAsyncRunStatus)(request, status, result);
    }

    // API
    int APIPassMessage(int severity, const C* message) override {
        return Call(Fn::APIPassMessage)(severity, In(message).get());
    }
    int APIStatus(int* status) override { return Call(Fn::APIStatus)(status); }
    int APILastError(int* code, C* buffer, int capacity) override;

    // Project
    int ProjectOpen(const C* path, int* handle) override {
        return Call(Fn::ProjectOpen)(In(path).get(), handle);
    }
    int ServerProjectOpen(const C* path, int* handle) override {
        return Call(Fn::ServerProjectOpen)(In(path).get(), handle);
    }
    int ProjectClose(int h, int interactive) override {
        return Call(Fn::ProjectClose)(h, interactive);
    }
    int ProjectSwitch(const C* path, int flags) override {
        return Call(Fn::ProjectSwitch)(In(path).get(), flags);
    }
    int ProjectWindow(void* window) override { return Call(Fn::ProjectWindow)(window); }
    int ProjectInterface(void** out) override { return Call(Fn::ProjectInterface)(out); }

    // Control, interrupt, thread
    int ControlGet(int timeout) override { return Call(Fn::ControlGet)(timeout); }
    int ControlRelease() override { return Call(Fn::ControlRelease)(); }
    int InterruptCallbackInstall(int (*callback)(int)) override {
        return Call(Fn::InterruptCallbackInstall)(callback);
    }
    int InterruptPending() override { return Call(Fn::InterruptPending)(); }
    int ThreadAttach() override { return Call(Fn::ThreadAttach)(); }
    int ThreadDetach() override { return Call(Fn::ThreadDetach)(); }

    // Error
    int ErrorStatus() override { return Call(Fn::ErrorStatus)(); }
    int ErrorCount() override { return Call(Fn::ErrorCount)(); }
    // In converting flavours ErrorMessage, ErrorCode, ErrorCategory and ErrorFilename share one
    // buffer, so a caller must copy one text before asking for the next. ErrorNode and
    // ErrorAttributeName share a second one.
    const C* ErrorMessage(int e) override {
        return CallFunctionAndReturnString1Arg(Fn::ErrorMessage, e);
    }
    int ErrorSeverity(int e) override { return Call(Fn::ErrorSeverity)(e); }
    const C* ErrorCode(int e) override { return CallFunctionAndReturnString1Arg(Fn::ErrorCode, e); }
    const C* ErrorCategory(int e) override {
        return CallFunctionAndReturnString1Arg(Fn::ErrorCategory, e);
    }
    int ErrorNumberOfLocations(int e) override { return Call(Fn::ErrorNumberOfLocations)(e); }
    const C* ErrorFilename(int e) override {
        return CallFunctionAndReturnString1Arg(Fn::ErrorFilename, e);
    }
    const C* ErrorNode(int e, int location) override {
        return CallFunctionAndReturnString2Arg(Fn::ErrorNode, e, location);
    }
    const C* ErrorAttributeName(int e, int location) override {
        return CallFunctionAndReturnString2Arg(Fn::ErrorAttributeName, e, location);
    }
    int ErrorLine(int e, int location) override { return Call(Fn::ErrorLine)(e, location); }
    int ErrorColumn(int e) override { return Call(Fn::ErrorColumn)(e); }
    int ErrorDelete(int e) override { return Call(Fn::ErrorDelete)(e); }
    int ErrorClear() override { return Call(Fn::ErrorClear)(); }
    int ErrorRaise(int severity, const C* message, const C* location) override {
        return Call(Fn::ErrorRaise)(severity, In(message).get(), In(location).get());
    }

    // Adapter
    int VorpaIsUnicode() override { return F::kIsUnicode; }
    // The interface has both overloads, but only the one whose type is the flavour's ConvertChar
    // converts; the other throws. With UTF32LE on the engine's side this one works, with Locale or
    // None the char one does.
    wchar_t* ConvertToVorpa(wchar_t* d, size_t n, const C* s) override {
        return ConvertTo(d, n, s);
    }
    char* ConvertToVorpa(char* d, size_t n, const C* s) override { return ConvertTo(d, n, s); }
    C* ConvertFromVorpa(C* d, size_t n, const wchar_t* s) override { return ConvertFrom(d, n, s); }
    C* ConvertFromVorpa(C* d, size_t n, const char* s) override { return ConvertFrom(d, n, s); }

    // Virtual data and misc
    int AddVirtualDataManagerFileSystem(void* manager, bool prepend) override {
        // The engine's function is named without "Manager". The argument types go into the call as
        // they stand, so prepend arrives as a bool, not an int.
        return Call(Fn::AddVirtualDataFileSystem)(manager, prepend);
    }
    int RemoveVirtualDataManagerFileSystem(void* manager) override {
        return Call(Fn::RemoveVirtualDataFileSystem)(manager);
    }
    int NewCasesUse64Bit() override { return Call(Fn::NewCasesUse64Bit)(); }
    // The result type must be named: with the default int a 64-bit pointer would be cut to 32
    // bits.
    void* VorpaGetEventBus() override { return Call<void*>(Fn::VorpaGetEventBus)(); }

  private:
    // A resolved engine function, called with the argument types it is given.
    template <class R>
    struct EngineCall {
        // Not null, since Call throws before it would build an EngineCall without an address.
        void* address;
        template <class... A>
        R operator()(A... args) const {
            // The signature is made up from the arguments: a double and an int* give R (*)(double,
            // int*). Nothing checks it against the engine's real function, so changing an
            // argument's type in an operation changes the call itself and must follow the engine's
            // declaration.
            return reinterpret_cast<R (*)(A...)>(address)(args...);
        }
    };

    // Resolution happens before any argument is marshalled: in a call expression the callee is
    // evaluated first, so a missing function leaves the caller's records untouched. A function
    // found is kept; a missing one is looked up again next time.
    template <class R = int>
    EngineCall<R> Call(Fn function) {
        // A reference into the table, so the assignment below is what keeps the address. The index
        // stays in range because EngineFunctions.h asserts that Count is below kFunctionTableSize,
        // and the vector is never resized.
        void*& entry = m_Functions[static_cast<size_t>(function)];
        if (entry == nullptr) {
            // The flavour's naming matters for Text functions only: under W, AttributeName is
            // looked up as "VorpaAttributeNameW", but AttributeType as "VorpaAttributeType".
            entry = m_Library.GetProcAddress(EngineFunctionName(function, F::kNaming));
            if (entry == nullptr) {
                throw MethodNotSupportedException(
                    std::string(EngineFunctionName(function, F::kNaming)) + " not found.");
            }
        }
        return EngineCall<R>{entry};
    }

    // The return type is auto because the two branches return different types; the discarded one
    // takes no part in the deduction. The same holds for the four helpers below.
    auto In(const C* text) {
        if constexpr (F::kConvertsStrings) {
            return InputString<C, E>(m_Converters.toEngine, text);
        } else {
            return PassThrough<const C*>{text};
        }
    }
    // Record is deduced from the argument, so one helper serves both the string records (CStr) and
    // the value records (CVal).
    template <template <class> class Record>
    auto Out(Record<C>* record) {
        if constexpr (F::kConvertsStrings) {
            return OutputVorpaValue<typename OutputTagOf<F>::type, Record>(m_Converters.fromEngine,
                                                                           record);
        } else {
            return PassThrough<Record<C>*>{record};
        }
    }
    auto OutArray(int* count, CVal* records) {
        if constexpr (F::kConvertsStrings) {
            return OutputVorpaValueArray<typename OutputTagOf<F>::type>(m_Converters.fromEngine,
                                                                        count, records);
        } else {
            // Nothing is converted, so the count is not needed.
            return PassThrough<CVal*>{records};
        }
    }
    // The counterpart of Out for a record the engine reads: it uses toEngine, and needs no output
    // tag.
    auto InValue(CVal* record) {
        if constexpr (F::kConvertsStrings) {
            return InputVorpaValue<C, E>(m_Converters.toEngine, record);
        } else {
            return PassThrough<CVal*>{record};
        }
    }
    auto InValueArray(int count, CVal* records) {
        if constexpr (F::kConvertsStrings) {
            return InputVorpaValueArray<C, E>(m_Converters.toEngine, count, records);
        } else {
            return PassThrough<CVal*>{records};
        }
    }
    // N operations and procedure arguments: the record goes to the engine untouched; the
    // layouts of the caller's and the engine's records are the same.
    static EVal* Raw(CVal* record) { return reinterpret_cast<EVal*>(record); }

    // Texts the engine returns, converted into a buffer that the next call of the same kind,
    // on any object of this class, overwrites. A null text from the engine stays null.
    const C* CallFunctionAndReturnString1Arg(Fn function, int a) {
        // Resolved before the buffer is touched, so a missing function throws and leaves the text
        // returned earlier in place.
        auto call = Call<const E*>(function);
        if constexpr (F::kConvertsStrings) {
            static std::basic_string<C> buffer;
            return ReturnString(call(a), buffer);
        } else {
            // This is the engine's own pointer: how long it stays valid is up to the engine, and
            // no copy is kept here.
            return call(a);
        }
    }
    const C* CallFunctionAndReturnString2Arg(Fn function, int a, int b) {
        auto call = Call<const E*>(function);
        if constexpr (F::kConvertsStrings) {
            // A second buffer, apart from the one for one-argument calls: the result of
            // ErrorMessage(e) survives a following ErrorNode(e, 1), but not a following
            // ErrorCode(e).
            static std::basic_string<C> buffer;
            return ReturnString(call(a, b), buffer);
        } else {
            return call(a, b);
        }
    }
    template <class T>
    const C* ReturnString(const T* text, std::basic_string<C>& buffer) {
        // Tested before TextLength reads the text. The buffer keeps its earlier content in this
        // case.
        if (text == nullptr) return nullptr;
        m_Converters.fromEngine.convert(text, TextLength(text), buffer);
        return buffer.c_str();
    }

    template <class D>
    D* ConvertTo(D* destination, size_t capacity, const C* source);
    template <class S>
    C* ConvertFrom(C* destination, size_t capacity, const S* source);

    // Declared first, so it is made before the table and the converters and destroyed after them.
    Common::DynamicLib m_Library;
    // Indexed by EngineFunction. Null means not found so far, which makes Call look the name up.
    std::vector<void*> m_Functions;
    // One pair per object, shared by the string arguments, the returned texts and the conversion
    // operations; empty for flavours without converters.
    ConverterPair<F> m_Converters;
};

// Fetches the message into a local buffer of fixed size, then converts it if the flavour does so
// and copies it out within the caller's capacity. A capacity of -1 means that the caller sets no
// bound.
template <class Declared>
int iVorpaAdapter<Declared>::APILastError(int* code, C* buffer, int capacity) {
    // Looked up first, so a missing function throws before code or buffer is written.
    auto call = Call(Fn::APILastError);
    if constexpr (!F::kConvertsStrings) {
        // Without a bound and without conversion the local copy would serve no purpose: the engine
        // writes straight into the caller's buffer.
        if (capacity == -1) return call(code, buffer);
    }
    // Capacities of 0 and below -1 leave no room even for a terminator: nothing is copied.
    std::vector<E> message(kLastErrorBufferSize, E());
    const int result = call(code, message.data());
    message.back() = E();  // an engine that overruns its message must not make us read on
    if constexpr (F::kConvertsStrings) {
        std::basic_string<C> converted;
        // TextLength needs a terminator, which the line that sets message.back() guarantees even
        // for a message that fills the buffer.
        m_Converters.fromEngine.convert(message.data(), TextLength(message.data()), converted);
        // Worked out after the conversion, which can change the length: one wchar_t "é" becomes
        // two chars in UTF-8. With -1 a converted text of 5 characters gets the bound 6, its
        // terminator included; otherwise the caller's capacity is the bound.
        const long long bound =
            capacity == -1 ? static_cast<long long>(converted.size()) + 1 : capacity;
        BoundedCopy(buffer, bound, converted.c_str());
    } else {
        // C and E are the same type in this branch, so the message can be copied as it is.
        BoundedCopy(buffer, capacity, message.data());
    }
    // The engine's own result, whatever the capacity left of the message.
    return result;
}

template <class Declared>
template <class D>
D* iVorpaAdapter<Declared>::ConvertTo(D* destination, size_t capacity, const C* source) {
    // Decided by type at compile time, so the wrong overload throws even when its arguments are
    // null or the capacity is 0.
    if constexpr (!std::is_same<D, X>::value) {
        throw std::runtime_error(kConvertTypeMismatch);
    } else {
        // Null pointers and a capacity of 0 give null and leave the destination alone; there would
        // be no room for a terminator.
        if (destination == nullptr || source == nullptr || capacity == 0) return nullptr;
        if constexpr (F::kHasConverters) {
            std::basic_string<X> converted;
            // The whole source is converted first and bounded afterwards, because the capacity
            // counts characters of the destination, not of the source. Errors of the converter
            // reach the caller.
            m_Converters.toEngine.convert(source, TextLength(source), converted);
            BoundedCopy(destination, static_cast<long long>(capacity), converted.c_str());
        } else {
            // Without converters D, X and C are one type, so a bounded copy is all that is needed.
            BoundedCopy(destination, static_cast<long long>(capacity), source);
        }
        return destination;
    }
}

// The way back from ConvertTo: S is the engine-side type and must be ConvertChar, otherwise it
// throws. The source runs through fromEngine, and the capacity counts the caller's characters.
template <class Declared>
template <class S>
auto iVorpaAdapter<Declared>::ConvertFrom(C* destination, size_t capacity, const S* source) -> C* {
    if constexpr (!std::is_same<S, X>::value) {
        throw std::runtime_error(kConvertTypeMismatch);
    } else if constexpr (F::kHasConverters) {
        // The same rule as in ConvertTo, repeated here because this branch does not pass through
        // it.
        if (destination == nullptr || source == nullptr || capacity == 0) return nullptr;
        std::basic_string<C> converted;
        m_Converters.fromEngine.convert(source, TextLength(source), converted);
        BoundedCopy(destination, static_cast<long long>(capacity), converted.c_str());
        return destination;
    } else {
        // Without converters S and C are the same type and both directions are the same copy. The
        // overload for that type leads to ConvertTo, which also makes the null and zero-capacity
        // checks.
        return this->ConvertToVorpa(destination, capacity, source);
    }
}

}  // namespace vorpaifc_2_11
