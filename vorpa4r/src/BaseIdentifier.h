#ifndef VORPA4R_BASEIDENTIFIER_H
#define VORPA4R_BASEIDENTIFIER_H

#include <memory>
#include <string>

#include "IVorpa.h"

namespace Vorpa {

// An engine identifier: its names, the facade and the engine handle it owns.
class BaseIdentifier {
  public:
    BaseIdentifier(std::wstring identifierName, std::wstring identifierPrefix,
                   std::shared_ptr<IVorpa> api, int handle);
    virtual ~BaseIdentifier();
    BaseIdentifier(const BaseIdentifier&) = delete;
    BaseIdentifier& operator=(const BaseIdentifier&) = delete;

    // True: the handle belongs to a project that is gone and must not be released.
    virtual void setProjectIsClosed(bool projectIsClosed) { m_ProjectIsClosed = projectIsClosed; }
    const std::wstring& getIdentifierName() const { return m_IdentifierName; }
    const std::wstring& getIdentifierPrefix() const { return m_IdentifierPrefix; }

  protected:
    std::wstring m_IdentifierName;
    std::wstring m_IdentifierPrefix;
    std::shared_ptr<IVorpa> m_API;
    int m_Handle;
    bool m_ProjectIsClosed = true;
};

}  // namespace Vorpa

#endif
