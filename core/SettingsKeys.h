#pragma once

// Section and key names of the settings file.
namespace core::settings_keys {

inline constexpr const char* connectionSection = "CONNECTION";
inline constexpr const char* mailServer = "mail_server";
inline constexpr const char* mailServerAddr = "mail_server_addr";
inline constexpr const char* mailServerSsl = "mail_server_ssl";
inline constexpr const char* mailServerPort = "mail_server_port";
inline constexpr const char* mailRecordingLimit = "mail_recording_limit";
inline constexpr const char* smtpServerAddr = "smtp_server_addr";
inline constexpr const char* smtpServerPort = "smtp_server_port";
inline constexpr const char* smtpServerEncryption = "smtp_server_encryption";
inline constexpr const char* caFile = "ca_file"; // PEM certificates trusted besides the system store
inline constexpr const char* serviceBase = "service_base";       // the maker's web service, ends with "/"
inline constexpr const char* statisticsBase = "statistics_base"; // where statistics paths are loaded from
inline constexpr const char* oauthFlow = "oauth_flow";           // "loopback" or "title"
inline constexpr const char* oauthAuthorizationHost = "oauth_authorization_host";
inline constexpr const char* oauthTokenHost = "oauth_token_host";
inline constexpr const char* oauthScope = "oauth_scope"; // URL-encoded
inline constexpr const char* oauthClientId = "oauth_client_id";
inline constexpr const char* oauthClientSecret = "oauth_client_secret";
inline constexpr const char* contactsHost = "contacts_host";
inline constexpr const char* clientLoginAddress = "client_login_address";
inline constexpr const char* contactsApi = "contacts_api"; // "people" or "feed"
inline constexpr const char* peopleHost = "people_host";

inline constexpr const char* loginSection = "LOGIN";
inline constexpr const char* user = "user";
inline constexpr const char* password = "pwd";
inline constexpr const char* auth = "auth";
inline constexpr const char* authToken = "auth_token";
inline constexpr const char* authTokenSecret = "auth_token_secret";
inline constexpr const char* rememberMe = "remember_me";
inline constexpr const char* notifyMe = "notify_me";

inline constexpr const char* historySection = "HISTORY";
inline constexpr const char* bookmark = "bookmark"; // also in CALL_HISTORY
inline constexpr const char* bisync = "bisync";
inline constexpr const char* bisyncBookmark = "bisync_bookmark";

inline constexpr const char* callHistorySection = "CALL_HISTORY";
inline constexpr const char* recordToServer = "record_to_server"; // also in OTHER
inline constexpr const char* callFolder = "call_folder";
inline constexpr const char* recordLocally = "record_locally";
inline constexpr const char* quality = "quality";

inline constexpr const char* otherSection = "OTHER";
inline constexpr const char* recordingMode = "recording_mode";
inline constexpr const char* recordNotif = "record_notif";
inline constexpr const char* showTrayIcon = "show_tray_icon";

inline constexpr const char* advancedSection = "ADVANCED";
inline constexpr const char* callNotes = "call_notes";
// Recordings in stereo, the microphone left and the other side right; mono mixes them.
inline constexpr const char* recordStereo = "record_stereo";
inline constexpr const char* forwards = "forwards";
inline constexpr const char* chatSavePeriod = "chat_save_period";
// Seconds; when positive it replaces the chat_save_period choice, for short trials.
inline constexpr const char* chatActiveSeconds = "chat_active_seconds";
// Local speech recognition of recorded calls: the switch, the longest call transcribed in seconds, and the
// folder of the speech model.
inline constexpr const char* transcribeCalls = "transcribe_calls";
inline constexpr const char* transcribeLimitSeconds = "transcribe_limit_seconds";
inline constexpr const char* transcribeModel = "transcribe_model";

inline constexpr const char* configurationSection = "CONFIGURATION";
inline constexpr const char* configured = "configured";

// Keyed by the network's name, e.g. "skype".
inline constexpr const char* pluginsSection = "PLUGINS";

inline constexpr const char* viewerSection = "VIEWER";
inline constexpr const char* left = "left";
inline constexpr const char* top = "top";
inline constexpr const char* width = "width";
inline constexpr const char* height = "height";

inline constexpr const char* debugSection = "DEBUG";
inline constexpr const char* outFile = "outfile";

// Per network "CONTACTS 5", "PROFILES 5", keyed by contact or profile identifier.
inline constexpr const char* contactsSection = "CONTACTS";
inline constexpr const char* profilesSection = "PROFILES";

// In CONNECTION: the mailbox owner's address, for a custom server whose login name is not an address.
inline constexpr const char* mailAddress = "mail_address";

// The user's consent: in OTHER, to anonymous usage pings; in LOGIN, to the mail address going to the
// maker's service with the account registration.
inline constexpr const char* usagePings = "usage_pings";
inline constexpr const char* registerAddress = "register_address";

// Per contact, keyed by the Skype handle in URL encoding: "always", "ask" or "never".
inline constexpr const char* recordRulesSection = "RECORD_RULES";

} // namespace core::settings_keys
