#ifndef VORPA4R_ENGINEHANDLE_H
#define VORPA4R_ENGINEHANDLE_H

#include <memory>

#include "IVorpa.h"

namespace Vorpa {

// An engine handle in transit: released on scope exit unless an object adopted it, so
// that no path, including a thrown one, leaks handles in the engine.
class EngineHandle {
  public:
    EngineHandle(std::shared_ptr<IVorpa> api, int handle)
        : m_API(std::move(api)), m_Handle(handle) {}
    ~EngineHandle() {
        if (m_Handle) m_API->IdentifierHandleDelete(m_Handle);
    }
    EngineHandle(const EngineHandle&) = delete;
    EngineHandle& operator=(const EngineHandle&) = delete;
    EngineHandle(EngineHandle&& other) noexcept
        : m_API(std::move(other.m_API)), m_Handle(other.m_Handle) {
        other.m_Handle = 0;
    }

    int get() const { return m_Handle; }
    // The handle now belongs to someone else.
    int adopt() {
        const int handle = m_Handle;
        m_Handle = 0;
        return handle;
    }

  private:
    std::shared_ptr<IVorpa> m_API;
    int m_Handle;
};

}  // namespace Vorpa

#endif
