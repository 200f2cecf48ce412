#pragma once

namespace Common {

// The base of a class whose object alone holds what it puts back or releases when it goes (a
// scope over one call, a loaded library): a copy would put it back twice, so there is none,
// and no move either.
class NonCopyable {
  public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

  protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

}  // namespace Common
