// Printing an identifier's data as a table, read through the engine's C functions.
#ifndef VORPA_SIM_HOST_IDENTIFIER_TABLE_H
#define VORPA_SIM_HOST_IDENTIFIER_TABLE_H

#include <ostream>
#include <string>

#include "EngineApi.h"

namespace vorpahost {

// Sets print their labels; scalars one line; indexed identifiers one row per stored value,
// a column per index position named after its set, then the value. Throws HostError naming
// the identifier when the engine refuses it.
void printIdentifier(const EngineApi& api, const std::string& name, std::ostream& out);

}  // namespace vorpahost

#endif
