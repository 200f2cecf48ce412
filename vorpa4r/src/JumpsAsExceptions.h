// R reports an allocation it cannot make (a read's strings, once R's vector memory is used
// up) by a jump to the R code that called the package, past every C++ frame in between: their
// destructors would not run, and a data call would keep its identifier's engine handle and
// its buffers for good. Code that makes R objects as it goes runs through jumpsAsExceptions,
// which turns such a jump into a C++ exception where it is called; the package's entry point
// goes on with R's jump once the C++ frames are left.
#ifndef VORPA4R_JUMPSASEXCEPTIONS_H
#define VORPA4R_JUMPSASEXCEPTIONS_H

#include <Rcpp.h>

#include <exception>

namespace R {

namespace detail {
template <class Body>
struct JumpGuarded {
    Body* body;
    std::exception_ptr failure;

    // No C++ exception may cross R's frames of the unwind protection.
    static SEXP run(void* data) {
        JumpGuarded* guarded = static_cast<JumpGuarded*>(data);
        try {
            (*guarded->body)();
        } catch (...) {
            guarded->failure = std::current_exception();
        }
        return R_NilValue;
    }
};
}  // namespace detail

// Runs `body`; a jump of R's out of it becomes Rcpp's LongjumpException here, and a C++
// exception out of it is rethrown here. A jump leaves `body`'s own frames without their
// destructors: they must hold nothing to give back, only act on objects that live outside.
template <class Body>
void jumpsAsExceptions(Body body) {
    detail::JumpGuarded<Body> guarded{&body, nullptr};
    Rcpp::unwindProtect(&detail::JumpGuarded<Body>::run, &guarded);
    if (guarded.failure) std::rethrow_exception(guarded.failure);
}

}  // namespace R

#endif
