#include "engine/EnvironmentChanges.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

extern char** environ;

namespace r4vorpa {

EnvironmentChanges::Variables EnvironmentChanges::current() {
    Variables variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* separator = std::strchr(*entry, '=');
        // An entry without "=", or with an empty name, is no variable that getenv finds or
        // setenv could put back.
        if (separator == nullptr || separator == *entry) continue;
        variables.emplace(std::string(*entry, static_cast<std::size_t>(separator - *entry)),
                          std::string(separator + 1));
    }
    return variables;
}

std::uint64_t EnvironmentChanges::fingerprint() {
    // Every entry hashed where it lies, a word at a time, and the hashes chained in order: a
    // few kilobytes, read without making a copy.
    std::uint64_t chained = 14695981039346656037u;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::uint64_t hash = std::hash<std::string_view>{}(std::string_view(*entry));
        chained = (chained ^ hash) * 1099511628211u;
    }
    return chained;
}

EnvironmentChanges EnvironmentChanges::between(const Variables& from, const Variables& to) {
    EnvironmentChanges changes;
    for (const auto& [name, value] : to) {
        const auto held = from.find(name);
        if (held == from.end() || held->second != value) changes.m_Changes.emplace(name, value);
    }
    for (const auto& entry : from)
        if (to.count(entry.first) == 0) changes.m_Changes.emplace(entry.first, std::nullopt);
    return changes;
}

void EnvironmentChanges::apply() const {
    for (const auto& [name, value] : m_Changes) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

EnvironmentChanges EnvironmentChanges::undoneOn(const Variables& before) const {
    EnvironmentChanges undo;
    for (const auto& change : m_Changes) {
        const auto held = before.find(change.first);
        if (held != before.end()) {
            undo.m_Changes.emplace(change.first, held->second);
        } else {
            undo.m_Changes.emplace(change.first, std::nullopt);
        }
    }
    return undo;
}

}  // namespace r4vorpa
