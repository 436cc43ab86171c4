#include "recording/Transcriber.h"

#include "core/TrayIndicator.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

namespace {

constexpr int32_t lowestPriority = -19; // nice 19, where the idle class is refused

std::string partnerName(const core::Participants& participants) {
    const std::string names = participants.displayList();
    return names.empty() ? "Partner" : names;
}

// Speech recognition may take minutes; it runs only when nothing else wants the processor.
void runWhenIdle() {
    const sched_param idle{};
    const int result = pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    if (result != 0)
        runtime::logWarning("Transcriber: cannot run at idle priority: %s", std::strerror(result));
}

// A transcript is as private as its recording.
void writePrivately(const std::filesystem::path& path, const std::string& text) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throw runtime::pruntime_error(
            runtime::formatText("cannot write '%s': %s", path.c_str(), std::strerror(errno)));
    const bool written = ::fchmod(descriptor, 0600) == 0 &&
                         ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    ::close(descriptor);
    if (!written)
        throw runtime::pruntime_error(
            runtime::formatText("cannot write '%s': %s", path.c_str(), std::strerror(error)));
}

} // namespace

Transcriber::Transcriber(core::TrayIndicator& indicator, Scheduling scheduling)
    : thread("transcriber", scheduling == Scheduling::Idle ? lowestPriority : 0), indicator_(indicator),
      scheduling_(scheduling) {}

Transcriber::~Transcriber() {
    stop();
}

void Transcriber::add(const core::CallRecordPtr& call, TranscriptOptions options) {
    options.partnerName = partnerName(call->participants);
    call->transcribing = true;
    std::scoped_lock lock(runningLock_);
    queue_.put(std::make_unique<Job>(Job{call, std::move(options)}));
    if (!start()) {
        runtime::logError("Transcriber: the worker thread did not start");
        releaseQueued();
    }
}

void Transcriber::stop() {
    std::scoped_lock lock(runningLock_);
    thread::stop();
    releaseQueued();
}

void Transcriber::requestStop() {
    thread::requestStop();
    queue_.put(nullptr);
}

void Transcriber::run() {
    runtime::log_context context("[transcriber] ");
    if (scheduling_ == Scheduling::Idle)
        runWhenIdle();
    while (!isStopRequested()) {
        const std::unique_ptr<Job> job = queue_.get(-1);
        if (job)
            transcribeCall(*job);
    }
}

void Transcriber::releaseQueued() {
    while (!queue_.isEmpty()) {
        if (const std::unique_ptr<Job> job = queue_.get(0)) {
            runtime::logNotice("Transcriber: call %d left without a transcript at shutdown",
                               job->call->callId);
            job->call->transcribing = false;
        }
    }
}

void Transcriber::transcribeCall(const Job& job) {
    core::CallRecord& call = *job.call;
    if (call.durationSeconds > job.options.limitSeconds) {
        runtime::logNotice(
            "Transcriber: call %d not transcribed: it lasted %d s, longer than the limit of %d s",
            call.callId, call.durationSeconds, job.options.limitSeconds);
        call.transcribing = false;
        return;
    }
    indicator_.beginTranscribing();
    std::vector<std::string> transcripts(call.recordingFiles.size());
    for (size_t i = 0; i < transcripts.size() && !isStopRequested(); ++i) {
        if (!call.recordingFiles[i].empty())
            transcripts[i] = transcribeFile(call.recordingFiles[i], job.options);
    }
    call.transcripts = std::move(transcripts);
    indicator_.endTranscribing();
    call.transcribing = false;
}

// The mail carries the transcript even when its text file cannot be written.
std::string Transcriber::transcribeFile(const std::filesystem::path& file, const TranscriptOptions& options) {
    std::string transcript;
    try {
        transcript = transcribe(file, options, [this] { return isStopRequested(); });
    } catch (const std::exception& error) {
        runtime::logWarning("Transcriber: %s stored without a transcript: %s", file.filename().c_str(),
                            error.what());
        return {};
    }
    try {
        writePrivately(transcriptFileOf(file), transcript);
    } catch (const std::exception& error) {
        runtime::logWarning("Transcriber: %s", error.what());
    }
    return transcript;
}

} // namespace recording
