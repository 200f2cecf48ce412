/*
 * Holds an engine handle for an identifier's lifetime and shares ownership of the facade needed to
 * release it.
 */
#include "BaseIdentifier.h"

namespace Vorpa {

BaseIdentifier::BaseIdentifier(std::wstring identifierName, std::wstring identifierPrefix,
                               std::shared_ptr<IVorpa> api, int handle)
    : m_IdentifierName(std::move(identifierName)),
      m_IdentifierPrefix(std::move(identifierPrefix)),
      m_API(std::move(api)),
      m_Handle(handle) {}

// The flag starts true, so nothing is released unless setProjectIsClosed(false) came first.
BaseIdentifier::~BaseIdentifier() {
    if (m_API && !m_ProjectIsClosed) m_API->IdentifierHandleDelete(m_Handle);
}

}  // namespace Vorpa
