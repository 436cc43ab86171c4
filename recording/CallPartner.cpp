/*
 * Names a call's partner by handle, else by display name.
 */
#include "recording/CallPartner.h"

#include "skype/ICall.h"

namespace recording {

std::string partnerText(const skype::ICall& call) {
    auto handle = call.partnerHandle();
    return handle.empty() ? call.partnerDisplayName() : handle;
}

} // namespace recording
