/*
 * Finds recordings still waiting in a folder and moves a recording to another folder along with
 * its companion files. The search goes by the start time parsed from each file name. A move is a
 * rename where possible and a copy followed by a removal otherwise, and it refuses to overwrite.
 */
#include "plugin/TemporaryRecordings.h"

#include "plugin/RecordingDetails.h"
#include "recording/RecordingName.h"
#include "recording/Transcript.h"
#include "runtime/files.h"
#include "runtime/pruntime_error.h"

#include <system_error>

namespace skype {

std::vector<std::filesystem::path> unstoredRecordings(const std::filesystem::path& folder,
                                                      const runtime::time& bookmark) {
    std::vector<std::filesystem::path> files;
    for (const auto& name : runtime::listFiles(folder, "*.mp3")) {
        const auto parsed = recording::parseRecordingName(std::filesystem::path(name).stem().string());
        if (!parsed || parsed->start > bookmark)
            files.push_back(folder / name);
    }
    return files;
}

namespace {

void moveFileInto(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto target = folder / file.filename();
    if (std::filesystem::exists(target))
        throw runtime::pruntime_error(runtime::formatText("recording already exists: '%s'", target.c_str()));
    std::error_code error;
    std::filesystem::rename(file, target, error);
    if (!error)
        return;
    // Only a move to another file system falls through to copying; another failure is reported
    // with the source still in place.
    if (error != std::errc::cross_device_link)
        throw std::filesystem::filesystem_error("cannot move recording", file, target, error);
    try {
        std::filesystem::copy_file(file, target);
    } catch (...) {
        // A partial copy left behind would make the next attempt fail because the name is taken.
        std::filesystem::remove(target, error);
        throw;
    }
    // The source goes last, once its copy is complete.
    std::filesystem::remove(file);
}

} // namespace

// The details and the transcript go along, so that the recording is stored with them later and the
// transcript stays beside it.
void moveRecordingInto(const std::filesystem::path& file, const std::filesystem::path& folder) {
    moveFileInto(file, folder);
    for (const auto& companion : {RecordingDetails::fileOf(file), recording::transcriptFileOf(file)})
        if (std::filesystem::exists(companion))
            moveFileInto(companion, folder);
}

} // namespace skype
