// Identifier handles handed out to callers.
#ifndef VORPA_SIM_HANDLE_TABLE_H
#define VORPA_SIM_HANDLE_TABLE_H

#include <unordered_map>

#include "Identifier.h"
#include "ValueExchange.h"

namespace vorpasim {

struct HandleEntry {
    Identifier* identifier = nullptr;
    IterationCursor cursor;
};

// Every request makes a new handle, numbers are never reused, so a stale handle is always
// recognised as unknown.
class HandleTable {
  public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    int create(Identifier& identifier);
    // Throws EngineError(UnknownHandle).
    HandleEntry& get(int handle);
    void release(int handle);
    void releaseAll() {
        m_Entries.clear();
        forgetLast();
    }
    int liveCount() const { return static_cast<int>(m_Entries.size()); }

  private:
    void forgetLast() {
        m_LastHandle = 0;
        m_LastEntry = nullptr;
    }

    std::unordered_map<int, HandleEntry> m_Entries;
    int m_Next = 1;
    // The entry the last call found: a caller passes one handle for a million values in a
    // row, and the map's search was a tenth of such a write. The map's entries stay where
    // they are until erased.
    int m_LastHandle = 0;
    HandleEntry* m_LastEntry = nullptr;
};

}  // namespace vorpasim

#endif
