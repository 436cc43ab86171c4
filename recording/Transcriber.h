#pragma once

#include "core/CallRecord.h"
#include "recording/Transcript.h"
#include "runtime/msg_queue.h"
#include "runtime/thread.h"

#include <memory>
#include <mutex>

namespace core {
class TrayIndicator;
}

namespace recording {

// Makes the transcripts of recorded calls on a worker of its own at the lowest priority, one call at a
// time, while the tray shows it. Each part's transcript goes into the call record and into a private text
// file next to the part; a part that cannot be transcribed gets none, and the reason is logged. A call is
// marked while it waits and cleared when done, so its storage can wait for it.
class Transcriber final : private runtime::thread {
public:
    // Idle: only when nothing else wants the processor, as users get it; ordinary: as any thread, for tests
    // that must finish on a busy machine.
    enum class Scheduling { Idle, Ordinary };

    explicit Transcriber(core::TrayIndicator& indicator, Scheduling scheduling = Scheduling::Idle);
    ~Transcriber() override;

    // Queues the call, starting the worker when it is not running; the partner name comes from the call.
    void add(const core::CallRecordPtr& call, TranscriptOptions options);
    // Abandons the transcript in progress at its next block; calls still queued are cleared without one.
    void stop();

private:
    struct Job {
        core::CallRecordPtr call;
        TranscriptOptions options;
    };

    void requestStop() override;
    void run() override;
    void transcribeCall(const Job& job);
    [[nodiscard]] std::string transcribeFile(const std::filesystem::path& file,
                                             const TranscriptOptions& options);
    void releaseQueued();

    core::TrayIndicator& indicator_;
    const Scheduling scheduling_;
    std::mutex runningLock_; // guards starting and stopping the worker
    runtime::msg_queue<std::unique_ptr<Job>> queue_;
};

} // namespace recording
