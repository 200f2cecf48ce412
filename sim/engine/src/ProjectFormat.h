// Names the project file uses for kinds, value kinds and storage types.
#ifndef VORPA_SIM_PROJECT_FORMAT_H
#define VORPA_SIM_PROJECT_FORMAT_H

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

// JSON has no numbers for these; values that are not finite are written as these texts.
struct SpecialNumber {
    const char* text;
    double value;
};

inline const SpecialNumber kSpecialNumbers[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"Inf", std::numeric_limits<double>::infinity()},
    {"-Inf", -std::numeric_limits<double>::infinity()},
};

}  // namespace vorpasim

#endif
