// Names the project file uses for kinds, value kinds and storage types.
#ifndef VORPA_SIM_PROJECT_FORMAT_H
#define VORPA_SIM_PROJECT_FORMAT_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "Identifier.h"

namespace vorpasim {

struct KindName {
    const char* kind;
    const char* values;  // the "values" entry it needs, or null
    IdentifierType type;
};

// Every kind with every "values" variant, the type code it gives first.
inline constexpr KindName kKindNames[] = {
    {"set", nullptr, IdentifierType::SimpleSetRoot},
    {"index", nullptr, IdentifierType::Index},
    {"parameter", nullptr, IdentifierType::NumericParameter},
    {"parameter", "element", IdentifierType::ElementParameter},
    {"parameter", "string", IdentifierType::StringParameter},
    {"parameter", "unit", IdentifierType::UnitParameter},
    {"variable", nullptr, IdentifierType::Variable},
    {"element variable", nullptr, IdentifierType::ElementVariable},
    {"compound set", nullptr, IdentifierType::CompoundSetRoot},
    {"set relation", nullptr, IdentifierType::SetRelation},
    {"indexed set", nullptr, IdentifierType::IndexedSet},
};

struct StorageName {
    const char* name;
    Storage storage;
};

inline constexpr StorageName kStorageNames[] = {
    {"double", Storage::Double},
    {"int", Storage::Int},
    {"binary", Storage::Binary},
    {"handle", Storage::Handle},
};

// R's missing value: a NaN whose low word is 1954. Programs other than R see a NaN, but R
// tells it from NaN, so a file keeps the two apart.
inline double missingValue() {
    const uint64_t bits = 0x7FF00000000007A2ULL;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline bool isMissingValue(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return std::isnan(value) && (bits & 0xFFFFFFFFULL) == 1954;
}

// JSON has no numbers for these; values that are not finite are written as these texts.
struct SpecialNumber {
    const char* text;
    double value;
};

inline const SpecialNumber kSpecialNumbers[] = {
    {"NA", missingValue()},
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"Inf", std::numeric_limits<double>::infinity()},
    {"-Inf", -std::numeric_limits<double>::infinity()},
};

// The text a value is written as; null for a finite value, which is written as a number.
inline const char* specialNumberText(double value) {
    if (std::isfinite(value)) return nullptr;
    if (isMissingValue(value)) return kSpecialNumbers[0].text;
    if (std::isnan(value)) return kSpecialNumbers[1].text;
    return value > 0 ? kSpecialNumbers[2].text : kSpecialNumbers[3].text;
}

}  // namespace vorpasim

#endif
