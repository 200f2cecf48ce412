/*
 * Keeps a private, sorted copy of environment variables that can be edited and then flattened to
 * name=value strings. Edits touch only the map, never the process environment. Names are checked
 * on the way in, so each flattened string splits back at its first "=" into the same name and
 * value.
 */
#include "common/EnvMap.h"

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace Common {

namespace {

std::string checkedName(const char* name) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr)
        throw std::invalid_argument("EnvMap: variable name must be non-empty and without '='");
    return name;
}

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

EnvMap::EnvMap(bool loadEnvironment) : m_Map(new std::map<std::string, std::string>) {
    if (loadEnvironment) reload();
}

EnvMap::~EnvMap() = default;

const char* EnvMap::get(const char* name) const {
    if (name == nullptr) return nullptr;
    const auto found = m_Map->find(name);
    return found == m_Map->end() ? nullptr : found->second.c_str();
}

// checkedName throws before the map is indexed, so a rejected name leaves no empty entry behind.
void EnvMap::set(const char* name, const char* value) {
    (*m_Map)[checkedName(name)] = orEmpty(value);
}

// Indexing creates an absent variable as empty, so appending to it acts like set.
void EnvMap::append(const char* name, const char* text) {
    (*m_Map)[checkedName(name)].append(orEmpty(text));
}

void EnvMap::prepend(const char* name, const char* text) {
    (*m_Map)[checkedName(name)].insert(0, orEmpty(text));
}

void EnvMap::remove(const char* name) {
    if (name != nullptr) m_Map->erase(name);
}

void EnvMap::clear() { m_Map->clear(); }

void EnvMap::reload() {
    // environ can be null, for example after glibc's clearenv.
    if (environ == nullptr) return;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // Only the first "=" separates: "A=b=c" gives name "A" and value "b=c".
        const char* separator = std::strchr(*entry, '=');
        // An entry without "=", or with an empty name, is not a variable: getenv cannot find
        // it and a child would not see it either, so it is left out.
        if (separator == nullptr || separator == *entry) continue;
        (*m_Map)[std::string(*entry, static_cast<size_t>(separator - *entry))] = separator + 1;
    }
}

void EnvMap::asEnvVarVector(std::vector<std::string>& out) const {
    out.reserve(out.size() + m_Map->size());
    for (const auto& variable : *m_Map) out.push_back(variable.first + "=" + variable.second);
}

}  // namespace Common
