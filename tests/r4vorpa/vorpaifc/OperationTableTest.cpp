// Every operation of every class reaches the engine function it should, by the exact name the
// class's engine generation uses.
#include <functional>
#include <vector>

#include "TestSupport.h"
#include "vorpaifc/iVorpaA_CCP_313asc.h"
#include "vorpaifc/iVorpaA_CCP_313uni.h"
#include "vorpaifc/iVorpaA_CCP_314.h"
#include "vorpaifc/iVorpaA_UTF8_313asc.h"
#include "vorpaifc/iVorpaA_UTF8_313uni.h"
#include "vorpaifc/iVorpaA_UTF8_314.h"
#include "vorpaifc/iVorpaW_uni_313asc.h"
#include "vorpaifc/iVorpaW_uni_313uni.h"
#include "vorpaifc/iVorpaW_uni_314.h"

namespace vorpaifc_test {
namespace {

using namespace vorpaifc_2_11;

// Runs one table of calls against nine interface classes and compares the function name the fake
// engine recorded with a name built from the table row. A row joins an engine base name, a kind
// that decides how that name is decorated, and a callable that takes an interface object and a
// scratch set of arguments. The table is a template on the caller's character type, so wide and
// narrow classes go through the same rows. The comparison needs the object and the recorder to be
// attached to the same fake library, and the record to be emptied before each call. Separate tests
// cover the Unicode query and engines that lack a function.
enum class Kind { Plain, Text, Bare };

// Valid arguments for any operation: string records with room, value records holding text.
template <class C>
struct Workspace {
    // Spelled out character by character because a string literal could not serve both char and
    // wchar_t. The final C() ends the text.
    C name[8] = {C('n'), C('a'), C('m'), C('e'), C()};
    C buffer[64] = {};
    C values[3][64] = {};
    // str and val point into this object's own arrays, so a copied Workspace would still write
    // into the original. Pass it by reference, as the table's callables do.
    VorpaStringType<C> str{64, buffer};
    VorpaValueType<C> val[3];
    // Passed by address to the ValueNextMulti rows, where it must not exceed the three records in
    // val.
    int count = 3;
    int ints[8] = {};
    // ProcedureRun inspects these codes before it calls the engine and throws on a 4, as the
    // pass-through tests show, so a 4 here would stop that row from reaching the engine.
    int storages[2] = {1, 2};
    double number = 0;
    void* pointer = nullptr;

    // Gives each value record its own 64-character buffer holding "v". The buffers start zeroed,
    // so writing the first character is enough to leave a terminated text, and the same record can
    // serve as input or as output.
    Workspace() {
        for (int i = 0; i < 3; ++i) {
            val[i].Length = 64;
            val[i].String = values[i];
            values[i][0] = C('v');
        }
    }
};

// Gives the InterruptCallbackInstall row a real function address of the expected type.
static int Callback(int) { return 0; }

// One row of the table. The callable takes the common interface iVorpaT<C>, so a single row works
// for each class that shares the character type C.
template <class C>
struct OpCase {
    // The engine's name without decoration, which can differ from the method's:
    // AddVirtualDataManagerFileSystem is expected to reach AddVirtualDataFileSystem.
    const char* engineBase;
    Kind kind;
    std::function<void(iVorpaT<C>&, Workspace<C>&)> call;
};

// Builds a row from a kind, an unquoted base name and a call written in terms of i and w. Those
// two names are the lambda's parameters, so the expressions must use exactly them. Casting w to
// void keeps rows that ignore the workspace, such as ErrorClear, free of unused-parameter
// warnings, and casting the call discards its result whatever its type. Commas inside the call are
// protected by its own parentheses, so it remains one macro argument.
#define OP(kind, base, expr)                                                                 \
    {                                                                                        \
#base, Kind::kind, [](iVorpaT <C> & i, Workspace <C> & w) { (void)w, (void)(expr); } \
    }

// Lists the calls with small fixed arguments; only the name that reaches the engine is compared,
// not the values. Operations with an N and an S form take two rows with the same base name,
// because both forms are expected to end in one engine function. A new operation needs a row here
// and a new total in the test that checks the size.
template <class C>
std::vector<OpCase<C>> AllOperations() {
    return {
        OP(Text, AttributeName, i.AttributeName(1, &w.str)),
        OP(Plain, AttributeType, i.AttributeType(1, w.ints)),
        OP(Plain, AttributeStorage, i.AttributeStorage(1, w.ints)),
        OP(Text, AttributeDefault, i.AttributeDefaultN(1, w.val)),
        OP(Text, AttributeDefault, i.AttributeDefaultS(1, w.val)),
        OP(Plain, AttributeDimension, i.AttributeDimension(1, w.ints, w.ints + 1)),
        OP(Plain, AttributeRootDomain, i.AttributeRootDomain(1, w.ints)),
        OP(Plain, AttributeDeclarationDomain, i.AttributeDeclarationDomain(1, w.ints)),
        OP(Plain, AttributeCallDomain, i.AttributeCallDomain(1, w.ints)),
        OP(Plain, AttributeRestriction, i.AttributeRestriction(1, w.ints)),
        OP(Plain, AttributeSlicing, i.AttributeSlicing(1, w.ints)),
        OP(Plain, AttributePermutation, i.AttributePermutation(1, w.ints)),
        OP(Plain, AttributeFlagsSet, i.AttributeFlagsSet(1, 2)),
        OP(Plain, AttributeFlagsGet, i.AttributeFlagsGet(1, w.ints)),
        OP(Plain, AttributeElementRange, i.AttributeElementRange(1, w.ints)),
        OP(Plain, AttributeCompoundDimension, i.AttributeCompoundDimension(1, w.ints)),
        OP(Plain, AttributeCompoundDomain, i.AttributeCompoundDomain(1, w.ints)),
        OP(Text, AttributeSetUnit, i.AttributeSetUnit(1, w.name, w.name)),
        OP(Text, AttributeGetUnit, i.AttributeGetUnit(1, &w.str)),
        OP(Text, IdentifierHandleCreate,
           i.IdentifierHandleCreate(w.name, w.ints, w.ints, 0, w.ints)),
        OP(Text, IdentifierHandleCreatePermuted,
           i.IdentifierHandleCreatePermuted(w.name, w.ints, w.ints, w.ints, 0, w.ints)),
        OP(Plain, IdentifierHandleDelete, i.IdentifierHandleDelete(1)),
        OP(Plain, IdentifierEmpty, i.IdentifierEmpty(1)),
        OP(Plain, IdentifierCleanup, i.IdentifierCleanup(1)),
        OP(Plain, IdentifierUpdate, i.IdentifierUpdate(1)),
        OP(Plain, IdentifierDataVersion, i.IdentifierDataVersion(1, w.ints)),
        OP(Text, IdentifierSetUnit, i.IdentifierSetUnit(1, w.name, w.name)),
        OP(Text, IdentifierGetUnit, i.IdentifierGetUnit(1, &w.str)),
        OP(Plain, ValueCard, i.ValueCard(1, w.ints)),
        OP(Plain, ValueResetHandle, i.ValueResetHandle(1)),
        OP(Text, ValueSearch, i.ValueSearchN(1, w.ints, w.val)),
        OP(Text, ValueNext, i.ValueNextN(1, w.ints, w.val)),
        OP(Text, ValueNextMulti, i.ValueNextMultiN(1, &w.count, w.ints, w.val)),
        OP(Text, ValueRetrieve, i.ValueRetrieveN(1, w.ints, w.val)),
        OP(Text, ValueAssign, i.ValueAssignN(1, w.ints, w.val)),
        OP(Text, ValueAssignMulti, i.ValueAssignMultiN(1, 2, w.ints, w.val)),
        OP(Text, ValueSearch, i.ValueSearchS(1, w.ints, w.val)),
        OP(Text, ValueNext, i.ValueNextS(1, w.ints, w.val)),
        OP(Text, ValueNextMulti, i.ValueNextMultiS(1, &w.count, w.ints, w.val)),
        OP(Text, ValueRetrieve, i.ValueRetrieveS(1, w.ints, w.val)),
        OP(Text, ValueAssign, i.ValueAssignS(1, w.ints, w.val)),
        OP(Text, ValueAssignMulti, i.ValueAssignMultiS(1, 2, w.ints, w.val)),
        OP(Plain, ValueDoubleToMapval, i.ValueDoubleToMapval(1.5, w.ints)),
        OP(Plain, ValueMapvalToDouble, i.ValueMapvalToDouble(1, &w.number)),
        OP(Text, SetElementNumber, i.SetElementNumber(1, w.name, 0, w.ints, w.ints)),
        OP(Text, SetAddElement, i.SetAddElement(1, w.name, w.ints)),
        OP(Plain, SetAddElementMulti, i.SetAddElementMulti(1, 2, w.ints)),
        OP(Text, SetAddElementRecursive, i.SetAddElementRecursive(1, w.name, w.ints)),
        OP(Plain, SetAddElementRecursiveMulti, i.SetAddElementRecursiveMulti(1, 2, w.ints)),
        OP(Plain, SetDeleteElement, i.SetDeleteElement(1, 2)),
        OP(Plain, SetDeleteElementMulti, i.SetDeleteElementMulti(1, 2, w.ints)),
        OP(Text, SetRenameElement, i.SetRenameElement(1, 2, w.name)),
        OP(Plain, SetElementToOrdinal, i.SetElementToOrdinal(1, 2, w.ints)),
        OP(Text, SetElementToName, i.SetElementToName(1, 2, &w.str)),
        OP(Plain, SetOrdinalToElement, i.SetOrdinalToElement(1, 2, w.ints)),
        OP(Text, SetOrdinalToName, i.SetOrdinalToName(1, 2, &w.str)),
        OP(Text, SetNameToElement, i.SetNameToElement(1, w.name, w.ints)),
        OP(Text, SetNameToOrdinal, i.SetNameToOrdinal(1, w.name, w.ints)),
        OP(Plain, SetCompoundToTuple, i.SetCompoundToTuple(1, 2, w.ints)),
        OP(Plain, SetTupleToCompound, i.SetTupleToCompound(1, w.ints, w.ints)),
        OP(Plain, SetAddTupleToCompound, i.SetAddTupleToCompound(1, w.ints, w.ints)),
        OP(Plain, SetAddTupleToCompoundRecursive,
           i.SetAddTupleToCompoundRecursive(1, w.ints, w.ints)),
        OP(Plain, SetIsCalendar, i.SetIsCalendar(1)),
        OP(Plain, SetElementToDate,
           i.SetElementToDate(1, 2, w.ints, w.ints, w.ints, w.ints, w.ints, w.ints)),
        OP(Plain, SetDateToElement, i.SetDateToElement(1, 2026, 1, 2, 3, 4, 5, w.ints)),
        OP(Text, ProcedureHandleCreate, i.ProcedureHandleCreate(w.name, w.ints, w.ints, w.ints)),
        OP(Plain, ProcedureHandleDelete, i.ProcedureHandleDelete(1)),
        OP(Plain, ProcedureArgumentHandleCreate, i.ProcedureArgumentHandleCreate(1, 2, w.ints)),
        OP(Text, ProcedureRun, i.ProcedureRun(1, 2, w.storages, w.val, w.ints)),
        OP(Text, ProcedureAsyncRunCreate,
           i.ProcedureAsyncRunCreate(1, 2, w.storages, w.val, w.ints)),
        OP(Plain, ProcedureAsyncRunDelete, i.ProcedureAsyncRunDelete(1)),
        OP(Plain, ProcedureAsyncRunStatus, i.ProcedureAsyncRunStatus(1, w.ints, w.ints)),
        OP(Text, APIPassMessage, i.APIPassMessage(1, w.name)),
        OP(Plain, APIStatus, i.APIStatus(w.ints)),
        OP(Text, APILastError, i.APILastError(w.ints, w.buffer, 64)),
        OP(Text, ProjectOpen, i.ProjectOpen(w.name, w.ints)),
        OP(Text, ServerProjectOpen, i.ServerProjectOpen(w.name, w.ints)),
        OP(Plain, ProjectClose, i.ProjectClose(1, 0)),
        OP(Text, ProjectSwitch, i.ProjectSwitch(w.name, 0)),
        OP(Plain, ProjectWindow, i.ProjectWindow(w.pointer)),
        OP(Plain, ProjectInterface, i.ProjectInterface(&w.pointer)),
        OP(Plain, ControlGet, i.ControlGet(100)),
        OP(Plain, ControlRelease, i.ControlRelease()),
        OP(Plain, InterruptCallbackInstall, i.InterruptCallbackInstall(&Callback)),
        OP(Plain, InterruptPending, i.InterruptPending()),
        OP(Plain, ThreadAttach, i.ThreadAttach()),
        OP(Plain, ThreadDetach, i.ThreadDetach()),
        OP(Plain, ErrorStatus, i.ErrorStatus()),
        OP(Plain, ErrorCount, i.ErrorCount()),
        OP(Text, ErrorMessage, i.ErrorMessage(1)),
        OP(Plain, ErrorSeverity, i.ErrorSeverity(1)),
        OP(Text, ErrorCode, i.ErrorCode(1)),
        OP(Text, ErrorCategory, i.ErrorCategory(1)),
        OP(Plain, ErrorNumberOfLocations, i.ErrorNumberOfLocations(1)),
        OP(Text, ErrorFilename, i.ErrorFilename(1)),
        OP(Text, ErrorNode, i.ErrorNode(1, 2)),
        OP(Text, ErrorAttributeName, i.ErrorAttributeName(1, 2)),
        OP(Plain, ErrorLine, i.ErrorLine(1, 2)),
        OP(Plain, ErrorColumn, i.ErrorColumn(1)),
        OP(Plain, ErrorDelete, i.ErrorDelete(1)),
        OP(Plain, ErrorClear, i.ErrorClear()),
        OP(Text, ErrorRaise, i.ErrorRaise(1, w.name, w.name)),
        OP(Bare, AddVirtualDataFileSystem, i.AddVirtualDataManagerFileSystem(w.pointer, true)),
        OP(Bare, RemoveVirtualDataFileSystem, i.RemoveVirtualDataManagerFileSystem(w.pointer)),
        OP(Bare, NewCasesUse64Bit, i.NewCasesUse64Bit()),
        OP(Bare, VorpaGetEventBus, i.VorpaGetEventBus()),
    };
}
#undef OP

// Turns a row into the name the engine should have recorded. With suffix "W", AttributeName of
// kind Text becomes "VorpaAttributeNameW", while AttributeType of kind Plain becomes
// "VorpaAttributeType" because its arguments carry no text. With an empty suffix, Text and Plain
// give the same form.
std::string ExpectedName(const char* base, Kind kind, const std::string& suffix) {
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added kind.
    switch (kind) {
        case Kind::Plain:
            return std::string("Vorpa") + base;
        case Kind::Text:
            return std::string("Vorpa") + base + suffix;
        case Kind::Bare:
            break;
    }
    // Bare names are used as written. VorpaGetEventBus belongs here because its base already
    // contains the prefix, and treating it as Plain would double it.
    return base;
}

// Sends each row through one object and checks the recorded name. The path must be that of the
// library the object was created on, since the calls are read back from that library's record.
template <class C>
void ExpectEveryOperationNamed(iVorpaT<C>& object, const char* fakePath,
                               const std::string& suffix) {
    FakeEngine fakeEngine(fakePath);
    for (const auto& op : AllOperations<C>()) {
        const std::string expected = ExpectedName(op.engineBase, op.kind, suffix);
        SCOPED_TRACE(expected);
        // Empties the record, so the count checked below belongs to this row alone, and puts the
        // script back to its defaults.
        fakeEngine.reset();
        // A fresh workspace for each row, because engine calls may overwrite lengths, buffers and
        // the count, and the next row must not start from those leftovers.
        Workspace<C> w;
        // A failed ASSERT leaves only this helper. The remaining rows for this class are skipped,
        // but the test goes on to the next class.
        ASSERT_NO_THROW(op.call(object, w));
        // Exactly one call is required, so an operation that made an extra engine call would fail
        // too. It also guarantees that last() has something to return.
        ASSERT_EQ(fakeEngine.calls().size(), 1u);
        EXPECT_EQ(fakeEngine.last().function, expected);
    }
}

// Holds the locale as a member, so it is in place before a test body creates its first interface
// object and lasts until the body has ended.
class OperationTable : public ::testing::Test {
  protected:
    HostLocale locale{"C.UTF-8"};
};

// The size is checked first, so a row dropped from the table cannot go unnoticed. The difference
// between 106 and 99 is the seven N and S pairs: AttributeDefault and the search, next,
// next-multi, retrieve, assign and assign-multi value operations.
TEST_F(OperationTable, EveryClassCallsTheEngineFunctionsOfItsGeneration) {
    // 106 operations, 99 functions; the table of distinct names checks the numbering too.
    EXPECT_EQ(AllOperations<char>().size(), 106u);

    // The object returned by Own is a temporary that lives until the end of the full statement, so
    // the reference stays valid throughout the helper. The character type is deduced from it.
    ExpectEveryOperationNamed(*Own(CreateiVorpaW_uni_314(kFake314)), kFake314, "W");
    ExpectEveryOperationNamed(*Own(CreateiVorpaA_UTF8_314(kFake314)), kFake314, "W");
    ExpectEveryOperationNamed(*Own(CreateiVorpaA_CCP_314(kFake314)), kFake314, "A");
    // Both 3.13 generations use undecorated names, so here the suffix is empty and only the
    // library differs.
    ExpectEveryOperationNamed(*Own(CreateiVorpaW_uni_313uni(kFake313uni)), kFake313uni, "");
    ExpectEveryOperationNamed(*Own(CreateiVorpaA_UTF8_313uni(kFake313uni)), kFake313uni, "");
    ExpectEveryOperationNamed(*Own(CreateiVorpaA_CCP_313uni(kFake313uni)), kFake313uni, "");
    ExpectEveryOperationNamed(*Own(CreateiVorpaW_uni_313asc(kFake313asc)), kFake313asc, "");
    ExpectEveryOperationNamed(*Own(CreateiVorpaA_UTF8_313asc(kFake313asc)), kFake313asc, "");
    ExpectEveryOperationNamed(*Own(CreateiVorpaA_CCP_313asc(kFake313asc)), kFake313asc, "");
}

// VorpaIsUnicode has no row in the table, so its answer is checked here for the same nine classes.
TEST_F(OperationTable, VorpaIsUnicodeFollowsTheEngineNotTheCaller) {
    EXPECT_EQ(Own(CreateiVorpaW_uni_314(kFake314))->VorpaIsUnicode(), 1);
    EXPECT_EQ(Own(CreateiVorpaA_UTF8_314(kFake314))->VorpaIsUnicode(), 1);
    EXPECT_EQ(Own(CreateiVorpaA_CCP_314(kFake314))->VorpaIsUnicode(), 1);
    EXPECT_EQ(Own(CreateiVorpaW_uni_313uni(kFake313uni))->VorpaIsUnicode(), 1);
    EXPECT_EQ(Own(CreateiVorpaA_UTF8_313uni(kFake313uni))->VorpaIsUnicode(), 1);
    EXPECT_EQ(Own(CreateiVorpaA_CCP_313uni(kFake313uni))->VorpaIsUnicode(), 1);
    // A wide caller still gets 0 when the engine is narrow, just as the narrow callers above get 1
    // from a wide engine.
    EXPECT_EQ(Own(CreateiVorpaW_uni_313asc(kFake313asc))->VorpaIsUnicode(), 0);
    EXPECT_EQ(Own(CreateiVorpaA_UTF8_313asc(kFake313asc))->VorpaIsUnicode(), 0);
    EXPECT_EQ(Own(CreateiVorpaA_CCP_313asc(kFake313asc))->VorpaIsUnicode(), 0);
}

// A function missing from the engine is reported by the exact name looked up, every time.
TEST_F(OperationTable, MissingFunctionsAreNamedWithTheirSuffix) {
    // The 3.13 narrow fake has neither W names nor wide plain ones that these need.
    auto w314 = Own(CreateiVorpaW_uni_314(kFake313asc));
    // An empty record is enough, because the lookup fails before any engine function could receive
    // it.
    VorpaStringType<wchar_t> record{0, nullptr};
    // The second round shows that a failed lookup leaves nothing behind that would change the next
    // attempt: the same exception comes again with the same text.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            w314->AttributeName(1, &record);
            // Reached only if the call did not throw; it ends the test.
            FAIL() << "no exception";
        } catch (const MethodNotSupportedException& e) {
            EXPECT_STREQ(e.what(), "VorpaAttributeNameW not found.");
        }
    }
    auto ccp314 = Own(CreateiVorpaA_CCP_314(kFake313asc));
    EXPECT_THROW(
        {
            try {
                // The inner try checks the message and then rethrows, so that EXPECT_THROW can
                // still check the exception's type.
                ccp314->ErrorRaise(1, "m", "l");
            } catch (const MethodNotSupportedException& e) {
                EXPECT_STREQ(e.what(), "VorpaErrorRaiseA not found.");
                throw;
            }
        },
        MethodNotSupportedException);
    // The opposite mismatch: a class that looks for undecorated text names on an engine whose text
    // functions carry a suffix.
    auto narrow = Own(CreateiVorpaA_CCP_313asc(kFake314));
    EXPECT_THROW(
        {
            try {
                narrow->SetAddElement(1, "m", nullptr);
            } catch (const MethodNotSupportedException& e) {
                EXPECT_STREQ(e.what(), "VorpaSetAddElement not found.");
                throw;
            }
        },
        MethodNotSupportedException);
    // Plain and bare names are shared by all generations.
    FakeEngine fakeEngine(kFake313asc);
    // Uses the object whose AttributeName lookup failed twice above. One missing function does not
    // disable the object, and the 1 is the fake's default result.
    EXPECT_EQ(w314->NewCasesUse64Bit(), 1);
    EXPECT_EQ(fakeEngine.last().function, "NewCasesUse64Bit");
}

}  // namespace
}  // namespace vorpaifc_test
