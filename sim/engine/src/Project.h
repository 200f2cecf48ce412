// An open project: its identifiers by name, in declaration order.
#ifndef VORPA_SIM_PROJECT_H
#define VORPA_SIM_PROJECT_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Identifier.h"

namespace vorpasim {

class Project {
  public:
    // Every project starts with the predeclared root set "Integers".
    explicit Project(std::wstring path);
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    const std::wstring& path() const { return m_Path; }
    // Null for a name the project does not declare.
    Identifier* find(const std::wstring& name) const;
    // Throws EngineError(UnknownIdentifier).
    Identifier& get(const std::wstring& name) const;
    // Throws EngineError for a name declared twice.
    Identifier& add(const std::wstring& name, IdentifierType type);
    Identifier& integers() const { return *m_Integers; }
    // Declared identifiers in file order, without the predeclared ones.
    std::vector<Identifier*> declared() const;

  private:
    std::wstring m_Path;
    std::vector<std::unique_ptr<Identifier>> m_Identifiers;
    std::unordered_map<std::wstring, Identifier*> m_ByName;
    Identifier* m_Integers = nullptr;
};

}  // namespace vorpasim

#endif
