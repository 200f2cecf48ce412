#include "engine/EngineHostLink.h"

#include "engine/HostErrors.h"
#include "vorpaifc/iVorpaT.h"

namespace r4vorpa {

namespace {
// An engine that lacks a function lacks it for good: it is not looked up again, which would
// cost a symbol search at every poll of a running script.
class EngineHostLink final : public HostLink {
  public:
    bool interruptPending() noexcept override {
        return call(m_HasInterruptPending, [](auto& vorpa) { return vorpa.InterruptPending(); });
    }
    bool installInterruptCallback(int (*onInterrupt)(int)) noexcept override {
        return call(m_HasCallbackInstall, [onInterrupt](auto& vorpa) {
            return vorpa.InterruptCallbackInstall(onInterrupt);
        });
    }
    bool passMessage(int stream, const std::wstring& line) noexcept override {
        return call(m_HasPassMessage, [stream, &line](auto& vorpa) {
            vorpa.APIPassMessage(stream, line.c_str());
            return 1;
        });
    }

  private:
    template <typename Call>
    bool call(bool& available, Call&& body) noexcept {
        if (!available) return false;
        try {
            vorpaifc_2_11::iVorpaT<wchar_t>* vorpa = getVorpa();
            if (vorpa != nullptr) return body(*vorpa) != 0;
        } catch (...) {
        }
        available = false;
        return false;
    }

    bool m_HasInterruptPending = true;
    bool m_HasCallbackInstall = true;
    bool m_HasPassMessage = true;
};
}  // namespace

HostLink& engineHostLink() {
    static EngineHostLink link;
    return link;
}

}  // namespace r4vorpa
