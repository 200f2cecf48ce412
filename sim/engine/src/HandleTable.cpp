/*
 * Hands out numbered handles to identifiers and finds their entries again, remembering the last
 * one found so that repeated calls with one handle skip the map.
 */
#include "HandleTable.h"

#include <climits>

#include "EngineError.h"

namespace vorpasim {

int HandleTable::create(Identifier& identifier) {
    if (m_Next == INT_MAX) throw EngineError(ErrorCode::Internal, L"no handle numbers left");
    const int handle = m_Next++;
    m_Entries[handle].identifier = &identifier;
    return handle;
}

HandleEntry& HandleTable::get(int handle) {
    if (handle == m_LastHandle && m_LastEntry != nullptr) return *m_LastEntry;
    auto it = m_Entries.find(handle);
    if (it == m_Entries.end())
        throw EngineError(ErrorCode::UnknownHandle,
                          L"handle " + std::to_wstring(handle) + L" is not a valid handle");
    m_LastHandle = handle;
    m_LastEntry = &it->second;
    return it->second;
}

void HandleTable::release(int handle) {
    get(handle);
    m_Entries.erase(handle);
    // The get above made this entry the remembered one, so its pointer would now dangle.
    forgetLast();
}

}  // namespace vorpasim
