#include "recording/RecordingNotice.h"

#include "skype/IChat.h"
#include "skype/ISkype.h"
#include "skype/ProductTexts.h"
#include "skype/SkypeProperties.h"

namespace recording {

void postRecordingNotice(skype::ISkype& skype, skype::SkypeProperties& settings, const std::string& handle,
                         skype::CallType type) {
    if (type != skype::CallType::IncomingP2p && type != skype::CallType::OutgoingP2p)
        return;
    // A person whose calls are never to be recorded is not told of a recording started by hand either.
    if (!settings.isRecordNotif() || settings.getRecordRule(handle) == skype::RecordRule::Never)
        return;
    if (const auto chat = skype.createChatWith(handle))
        (void)chat->sendMessage(std::string("/me ") + skype::product_texts::recordingNotice);
}

} // namespace recording
