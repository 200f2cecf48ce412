// The environment variables are the process's, shared by the host and R. R changes them as it
// starts (from its Renviron files: R_SESSION_TMPDIR, R_LIBS_USER, EDITOR and more) and a script
// may change them (Sys.setenv(), Sys.unsetenv()); the host must not see that: what it reads
// from its environment, and what the programs it starts inherit, stay its own. R keeps its
// changes from call to call, as under Rscript they last the session. They are kept as changes
// against the host's environment, not as a whole copy of R's, so that a variable the host sets
// or changes between two calls still reaches R, unless R has set or removed it itself.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace r4vorpa {

class EnvironmentChanges {
  public:
    using Variables = std::map<std::string, std::string>;

    // The process environment as it is now, by name; of a name given twice, the first value,
    // which getenv finds.
    static Variables current();
    // A fingerprint of the whole environment, its entries in order: where two are equal,
    // nothing was set, changed or removed in between, and what was read of it still holds.
    static std::uint64_t fingerprint();
    // What turns `from` into `to`: the variables `to` holds with another value or that `from`
    // lacks, and the variables `from` holds that `to` lacks, as removed.
    static EnvironmentChanges between(const Variables& from, const Variables& to);

    // Makes these changes in the process environment.
    void apply() const;
    // The changes that put back what these changed, where `before` is the environment they
    // were taken against.
    EnvironmentChanges undoneOn(const Variables& before) const;

  private:
    // A value to set, or none where the variable is removed.
    std::map<std::string, std::optional<std::string>> m_Changes;
};

}  // namespace r4vorpa
