// The guard every C function of the engine runs its body under: success gives 1, an
// EngineError gives 0 and becomes the last error, and no exception leaves the library.
#ifndef VORPA_SIM_CALL_GUARD_H
#define VORPA_SIM_CALL_GUARD_H

#include <new>
#include <string>
#include <utility>

#include "Engine.h"
#include "EngineError.h"
#include "Text.h"

namespace vorpasim {

inline Engine& engine() { return Engine::instance(); }

// Calls of the engine's own functions since the library was loaded: a caller's cost on a
// real engine, whose calls are dearer than these, follows their number.
void countEngineCall();
double engineCallCount();

template <class Body>
inline int guardedDiagnostic(Body&& body) noexcept {
    if (!Engine::alive()) return 0;
    try {
        body();
        return 1;
    } catch (const EngineError& e) {
        engine().setLastError(e.code(), e.message());
    } catch (const std::bad_alloc&) {
        engine().setLastError(ErrorCode::Internal, L"out of memory");
    } catch (const std::exception& e) {
        engine().setLastError(ErrorCode::Internal, L"internal error: " + fromUtf8(e.what()));
    } catch (...) {
        engine().setLastError(ErrorCode::Internal, L"internal error");
    }
    return 0;
}

template <class Body>
inline int guarded(Body&& body) noexcept {
    countEngineCall();
    return guardedDiagnostic(std::forward<Body>(body));
}

template <class T>
inline T& required(T* pointer, const wchar_t* what) {
    if (pointer == nullptr)
        throw EngineError(ErrorCode::BadArgument, std::wstring(L"no ") + what + L" given");
    return *pointer;
}

// A real engine may refuse a value that passed every check of its caller. The simulator can
// be armed to refuse the count-th value assigned from now (0 or less disarms it), and, when
// `persisting`, every value after it too, as an engine out of memory may;
// refuseIfArmed() is called before each value is assigned and throws for those.
void armAssignFailure(int count, bool persisting);
void refuseIfArmed();
// An engine may also fail partway through handing out values (out of memory while it merges
// what was written): the count-th call that reads values from now fails once (0 or less
// disarms it); failReadIfArmed() is called at the start of each such call.
void armReadFailure(int count);
void failReadIfArmed();

}  // namespace vorpasim

#endif
