#include "recording/RecordingFolders.h"

#include "runtime/files.h"
#include "runtime/folders.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "runtime/text_codecs.h"

namespace recording {

namespace {

void create(const std::filesystem::path& folder) {
    if (!runtime::createDirectories(folder))
        throw runtime::pruntime_error(runtime::formatText("cannot create folder: '%s'", folder.c_str()));
}

// The Skype ID comes from the client, so it must name exactly one folder below the call folder.
[[nodiscard]] std::string subfolderName(const std::string& skypeId) {
    if (skypeId.empty() || skypeId == "." || skypeId == ".." || skypeId.find('\0') != std::string::npos)
        throw runtime::pruntime_error(runtime::formatText("not a usable Skype ID: '%s'", skypeId.c_str()));
    return runtime::replaceAll(skypeId, "/", "[slash]");
}

} // namespace

std::filesystem::path recordingsFolder(core::Properties& settings, const std::string& skypeId) {
    auto folder = settings.getCallFolder() / subfolderName(skypeId);
    create(folder);
    return folder;
}

std::filesystem::path temporaryRecordingsFolder() {
    auto folder = runtime::tempFolder() / "skype_calls";
    if (std::filesystem::is_directory(folder))
        return folder;
    create(folder);
    runtime::logDebug("created temp directory: %s", folder.c_str());
    return folder;
}

} // namespace recording
