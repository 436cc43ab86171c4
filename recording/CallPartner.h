#pragma once

#include <string>

namespace skype {
class ICall;
}

namespace recording {

// Who a call is with: its partner's handle, or its partner's display name when Skype gives no handle.
[[nodiscard]] std::string partnerText(const skype::ICall& call);

} // namespace recording
