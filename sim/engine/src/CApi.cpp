// The engine's C functions, one value at a time. Each runs its body under the call guard.
#include "CallGuard.h"
#include "Engine.h"
#include "ProjectWriter.h"
#include "Text.h"
#include "ValueExchange.h"
#include "vorpa3.h"

using namespace vorpasim;

namespace {

std::wstring handleText(int handle, const Identifier& identifier) {
    return L"handle " + std::to_wstring(handle) + L" (" + inQuotes(identifier.name()) + L")";
}

// A set identifier's elements, or a failure naming the handle.
ElementSet& setOf(int handle) {
    Identifier& identifier = engine().identifier(handle);
    if (!identifier.isSimpleSet())
        throw EngineError(ErrorCode::WrongIdentifierType,
                          handleText(handle, identifier) + L" is not a set");
    return *identifier.set();
}

// Hands out new handles for each position's set as another view of it yields them.
template <class Pick>
void domainHandles(int handle, int* domain, Pick pick) {
    Identifier& identifier = engine().identifier(handle);
    int* out = &required(domain, L"domain array");
    const int dimension = identifier.dimension();
    // Finds the sets for all positions before creating any handle. If position 1 of 2 has no set,
    // the call fails with no handle created for position 0 and the caller's array untouched.
    std::vector<Identifier*> sets;
    for (int i = 0; i < dimension; ++i) {
        Identifier* set = pick(identifier, i);
        if (set == nullptr)
            throw EngineError(ErrorCode::WrongIdentifierType,
                              handleText(handle, identifier) + L" has no domain");
        sets.push_back(set);
    }
    // Each position gets its own new handle, even when two positions share a set, so the caller
    // has to delete as many handles as the identifier has dimensions.
    for (int i = 0; i < dimension; ++i) out[i] = engine().createHandle(*sets[i]);
}

// Goes from the set's root back to the project's identifier by name, because handles are created
// for identifiers and not for element sets.
Identifier* rootIdentifier(const ElementSet& set) {
    return &engine().project().get(set.root().name());
}

}  // namespace

extern "C" {

int VorpaServerProjectOpenW(const wchar_t* project, int* handle) {
    return guarded([&] {
        // The output pointer is checked first, so a call without one fails before a project is
        // opened.
        int& out = required(handle, L"handle pointer");
        out = engine().openProject(&required(project, L"project path"));
    });
}

// The interactive argument is ignored: closing behaves the same whatever the caller passes.
int VorpaProjectClose(int handle, int /*interactive*/) {
    return guarded([&] { engine().closeProject(handle); });
}

int VorpaAPILastErrorW(int* code, wchar_t* message) {
    // This function does not run under guarded, so it counts its own call here.
    countEngineCall();
    // Tests that the engine is alive before engine() is used below. On a 0 return, neither output
    // has been written.
    if (code == nullptr || message == nullptr || !Engine::alive()) return 0;
    *code = static_cast<int>(engine().lastErrorCode());
    // The caller passes no buffer size; 512 is taken as its capacity, so a smaller message buffer
    // would be overrun by a long message.
    copyToCallerBuffer(engine().lastErrorMessage(), message, 512);
    return 1;
}

int VorpaIdentifierHandleCreateW(const wchar_t* name, int* domain, int* slicing, int /*flags*/,
                                 int* handle) {
    return guarded([&] {
        int& out = required(handle, L"handle pointer");
        Identifier& identifier = engine().project().get(&required(name, L"identifier name"));
        // Passing either array is an error, even one that would restrict nothing. The test comes
        // before createHandle, so a refused call leaves no handle behind.
        if (domain != nullptr || slicing != nullptr)
            throw EngineError(ErrorCode::BadArgument,
                              L"identifier " + inQuotes(identifier.name()) +
                                  L": domain restriction and slicing are not supported");
        out = engine().createHandle(identifier);
    });
}

int VorpaIdentifierHandleDelete(int handle) {
    return guarded([&] { engine().releaseHandle(handle); });
}

int VorpaAttributeNameW(int handle, VorpaStringW* name) {
    return guarded([&] {
        copyToStringRecord(engine().identifier(handle).name(), &required(name, L"string record"));
    });
}

int VorpaAttributeType(int handle, int* type) {
    return guarded([&] {
        int& out = required(type, L"type pointer");
        out = static_cast<int>(engine().identifier(handle).type());
    });
}

int VorpaAttributeStorage(int handle, int* storage) {
    return guarded([&] {
        int& out = required(storage, L"storage pointer");
        out = static_cast<int>(engine().identifier(handle).storage());
    });
}

int VorpaAttributeElementRange(int handle, int* setHandle) {
    return guarded([&] {
        int& out = required(setHandle, L"set handle pointer");
        Identifier& identifier = engine().identifier(handle);
        if (identifier.range() == nullptr)
            throw EngineError(ErrorCode::WrongIdentifierType,
                              handleText(handle, identifier) + L" has no element range");
        // This is a new handle, separate from the one passed in, and the caller deletes it with
        // VorpaIdentifierHandleDelete.
        out = engine().createHandle(*identifier.range());
    });
}

int VorpaAttributeDimension(int handle, int* full, int* sliced) {
    return guarded([&] {
        int& outFull = required(full, L"dimension pointer");
        int& outSliced = required(sliced, L"slice dimension pointer");
        // Handles are never created with slicing, so both numbers are equal: a two-dimensional
        // identifier reports 2 and 2.
        outFull = outSliced = engine().identifier(handle).dimension();
    });
}

int VorpaAttributeRootDomain(int handle, int* domain) {
    return guarded([&] {
        // A simple set or an index answers with the root of its own elements and ignores the
        // position; other identifiers answer with the root of the domain set at that position.
        domainHandles(handle, domain, [](Identifier& identifier, int position) -> Identifier* {
            if (identifier.isSimpleSet() || identifier.isIndex())
                return rootIdentifier(*identifier.asElementSet());
            return rootIdentifier(identifier.domainSet(position));
        });
    });
}

int VorpaAttributeDeclarationDomain(int handle, int* domain) {
    return guarded([&] {
        // Goes up one level only, where the root domain goes all the way. With C inside B inside
        // A, C yields B here but A from VorpaAttributeRootDomain. A set without a superset yields
        // itself, so there is still a handle to return.
        domainHandles(handle, domain, [](Identifier& identifier, int position) -> Identifier* {
            if (identifier.isSimpleSet())
                return identifier.superset() != nullptr ? identifier.superset() : &identifier;
            if (identifier.isIndex()) return identifier.range();
            return identifier.domain()[position];
        });
    });
}

int VorpaValueCard(int handle, int* card) {
    return guarded([&] {
        int& out = required(card, L"card pointer");
        Identifier& identifier = engine().identifier(handle);
        // Sets are tested first and report their number of elements; identifiers that hold values
        // report how many are stored, not how many their domain would allow.
        if (identifier.isSimpleSet())
            out = identifier.set()->card();
        else if (identifier.holdsValues())
            out = static_cast<int>(identifier.storedCount());
        else
            throw EngineError(ErrorCode::WrongIdentifierType,
                              handleText(handle, identifier) + L" has no cardinality");
    });
}

int VorpaValueResetHandle(int handle) {
    // The read position belongs to the handle, not to the identifier, so this restarts
    // VorpaValueNextW for this handle and leaves other handles on the same identifier where they
    // were.
    return guarded([&] { engine().handle(handle).cursor.reset(); });
}

int VorpaValueNextW(int handle, int* tuple, VorpaValueW* value) {
    // Running out of values is not an error: the guarded body then succeeds with delivered still
    // false. The function returns 1 only when a value was handed out, so 0 can mean either the end
    // or a failure.
    bool delivered = false;
    const int ok = guarded([&] {
        // Comes before the cursor is used, so a simulated failure consumes no value and the handle
        // keeps its position.
        failReadIfArmed();
        HandleEntry& entry = engine().handle(handle);
        VorpaValueW& record = required(value, L"value record");
        delivered = ValueExchange(*entry.identifier).next(entry.cursor, 1, tuple, &record) == 1;
    });
    return ok && delivered ? 1 : 0;
}

int VorpaValueRetrieveW(int handle, int* tuple, VorpaValueW* value) {
    return guarded([&] {
        Identifier& identifier = engine().identifier(handle);
        VorpaValueW& record = required(value, L"value record");
        ValueExchange(identifier).retrieve(tuple, record);
    });
}

int VorpaValueAssignW(int handle, int* tuple, VorpaValueW* value) {
    return guarded([&] {
        // Refuses before the value reaches the identifier, so a simulated failure leaves the
        // stored data as it was.
        refuseIfArmed();
        Identifier& identifier = engine().identifier(handle);
        const VorpaValueW& record = required(value, L"value record");
        ValueExchange(identifier).assign(tuple, record);
    });
}

int VorpaIdentifierEmpty(int handle) {
    return guarded([&] {
        Identifier& identifier = engine().identifier(handle);
        if (!identifier.holdsValues())
            throw EngineError(ErrorCode::WrongIdentifierType,
                              handleText(handle, identifier) + L" holds no values to empty");
        // Clears the identifier itself, so its values are gone for every handle that refers to it.
        identifier.clearValues();
    });
}

int VorpaSetOrdinalToElement(int handle, int ordinal, int* element) {
    return guarded([&] {
        int& out = required(element, L"element pointer");
        // Cleared before the lookups, so a wrong handle or an ordinal out of range leaves 0 in the
        // output and not an old element number.
        out = 0;
        const ElementSet& set = setOf(handle);
        auto found = set.elementAtOrdinal(ordinal);
        if (!found)
            throw EngineError(ErrorCode::OrdinalOutOfRange,
                              L"set " + inQuotes(set.name()) + L" has no ordinal " +
                                  std::to_wstring(ordinal) + L" (it has " +
                                  std::to_wstring(set.card()) + L" elements)");
        out = *found;
    });
}

int VorpaSetElementToNameW(int handle, int element, VorpaStringW* name) {
    return guarded([&] {
        VorpaStringW& record = required(name, L"string record");
        const ElementSet& set = setOf(handle);
        // Membership is checked before the label is asked for, so an element number that belongs
        // to another set fails and the string record is not filled.
        if (!set.contains(element))
            throw EngineError(
                ErrorCode::ElementNotInSet,
                L"element " + std::to_wstring(element) + L" is not in set " + inQuotes(set.name()));
        copyToStringRecord(set.label(element), &record);
    });
}

int VorpaSetAddElementRecursiveW(int handle, const wchar_t* label, int* element) {
    return guarded([&] {
        int& out = required(element, L"element pointer");
        const std::wstring text = &required(label, L"label");
        // The output is assigned only once the add has returned, so after a failure the caller's
        // element keeps its previous value, unlike in VorpaSetOrdinalToElement.
        out = setOf(handle).addRecursive(text);
    });
}

int VorpaErrorRaiseW(int severity, const wchar_t* message, const wchar_t* location) {
    return guarded([&] {
        // A null message or location is recorded as empty text, so the error still counts and can
        // be read back through VorpaSimRaisedError.
        engine().raise({severity, message ? message : L"", location ? location : L""});
    });
}

// Answers 0 when no engine is alive, without calling engine().
int VorpaSimLiveHandleCount(void) { return Engine::alive() ? engine().liveHandleCount() : 0; }

void VorpaSimFailAssignAfterC(int* count) {
    // A null count acts like 0 and disarms. The second argument chooses between one failure
    // (false) and failing from that assignment onwards (true).
    armAssignFailure(count != nullptr ? *count : 0, false);
}
void VorpaSimFailAssignsFromC(int* count) { armAssignFailure(count != nullptr ? *count : 0, true); }
void VorpaSimFailReadAfterC(int* count) { armReadFailure(count != nullptr ? *count : 0); }

void VorpaSimEngineCallCountC(double* count) {
    if (count != nullptr) *count = engineCallCount();
}

void VorpaSimLiveHandleCountC(int* count) {
    if (count != nullptr) *count = VorpaSimLiveHandleCount();
}

int VorpaSimRaisedErrorCount(void) {
    return Engine::alive() ? static_cast<int>(engine().raised().size()) : 0;
}

int VorpaSimRaisedError(int index, int* severity, VorpaStringW* message, VorpaStringW* location) {
    return guardedDiagnostic([&] {
        const auto& raised = engine().raised();
        // Indexes start at 0: after two raised errors, 0 and 1 are valid, while -1 and 2 fail
        // before any output is written.
        if (index < 0 || static_cast<size_t>(index) >= raised.size())
            throw EngineError(ErrorCode::BadArgument,
                              L"no raised error number " + std::to_wstring(index));
        const RaisedError& error = raised[index];
        // Severity is optional; a caller that wants only the texts may pass null.
        if (severity != nullptr) *severity = error.severity;
        copyToStringRecord(error.message, message);
        copyToStringRecord(error.location, location);
    });
}

void VorpaSimClearRaisedErrors(void) {
    // With no engine alive there is nothing to clear, so the call does nothing.
    if (Engine::alive()) engine().clearRaised();
}

int VorpaSimProjectSaveW(const wchar_t* path) {
    // Both the open project and the path are obtained before writeProject starts, so a missing
    // path fails without a file being written.
    return guardedDiagnostic(
        [&] { writeProject(engine().project(), &required(path, L"file path")); });
}

}  // extern "C"
