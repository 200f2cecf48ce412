// Included by the generated entry points: text arguments are read by their declared
// encoding instead of one wide character per byte.
#ifndef VORPA4R_TYPES_H
#define VORPA4R_TYPES_H

#include <Rcpp.h>

#include <string>

#include "RText.h"

namespace Rcpp {
namespace traits {
template <>
struct input_parameter<std::wstring> {
    typedef R::WideTextParameter type;
};
}  // namespace traits
}  // namespace Rcpp

#endif
