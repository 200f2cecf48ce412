#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Common {

// An editable copy of a process environment, ordered by byte-wise name comparison so that a
// flattened environment comes out in ascending name order.
class EnvMap {
  public:
    // Starts empty; with `loadEnvironment` it then reads the process environment.
    explicit EnvMap(bool loadEnvironment);
    ~EnvMap();
    EnvMap(const EnvMap&) = delete;
    EnvMap& operator=(const EnvMap&) = delete;

    // Null when absent. The pointer stays valid until that entry is changed or removed.
    const char* get(const char* name) const;

    // Names must be non-empty and free of "=" (as for setenv), or std::invalid_argument is
    // thrown: such a name would change meaning once flattened to name=value. A null value or
    // text counts as empty.
    void set(const char* name, const char* value);
    // No separator is added: a path list passes its ":" inside `text`.
    void append(const char* name, const char* text);
    void prepend(const char* name, const char* text);
    void remove(const char* name);
    void clear();

    // Adds and updates from the current process environment; variables no longer there stay.
    void reload();

    // Appends "name=value" per variable, in ascending name order, after what `out` holds.
    void asEnvVarVector(std::vector<std::string>& out) const;

  private:
    std::unique_ptr<std::map<std::string, std::string>> m_Map;
};

}  // namespace Common
