/*
 * Owns the identifiers of one project and finds them by name. The constructor registers the
 * integer set through the same add() as any other identifier, so its name is taken from the start
 * and a second declaration of it is refused.
 */
#include "Project.h"

#include "EngineError.h"
#include "Text.h"

namespace vorpasim {

Project::Project(std::wstring path) : m_Path(std::move(path)) {
    Identifier& integers = add(L"Integers", IdentifierType::SimpleSetRoot);
    integers.makeSet(std::make_unique<ElementSet>(L"Integers", ElementSet::Root::Integers));
    m_Integers = &integers;
}

Identifier* Project::find(const std::wstring& name) const {
    auto it = m_ByName.find(name);
    return it == m_ByName.end() ? nullptr : it->second;
}

Identifier& Project::get(const std::wstring& name) const {
    Identifier* identifier = find(name);
    if (identifier == nullptr)
        throw EngineError(ErrorCode::UnknownIdentifier,
                          L"identifier " + inQuotes(name) + L" is not declared in the project");
    return *identifier;
}

Identifier& Project::add(const std::wstring& name, IdentifierType type) {
    if (find(name) != nullptr)
        throw EngineError(ErrorCode::ProjectFile,
                          L"identifier " + inQuotes(name) + L" is declared twice");
    // Each identifier is allocated on its own, so the pointers held by the name map and by
    // m_Integers stay valid when the vector grows.
    m_Identifiers.push_back(std::make_unique<Identifier>(name, type));
    Identifier* added = m_Identifiers.back().get();
    m_ByName.emplace(name, added);
    return *added;
}

std::vector<Identifier*> Project::declared() const {
    std::vector<Identifier*> result;
    // Keeps the order of addition and leaves out the predeclared integer set.
    for (const auto& identifier : m_Identifiers)
        if (identifier.get() != m_Integers) result.push_back(identifier.get());
    return result;
}

}  // namespace vorpasim
