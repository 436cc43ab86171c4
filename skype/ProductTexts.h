#pragma once

namespace skype::product_texts {

// Posted into a call's chat when recording starts; never stored as a chat message.
inline constexpr const char* recordingNotice =
    "I'm recording this call with https://varnolt.example/\nPlease let me know if you want me to stop "
    "recording.";

} // namespace skype::product_texts
