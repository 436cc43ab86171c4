#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace app {

// Turns SIGTERM and SIGINT, the session's request to end, into a call on the event loop's thread, where the
// window can stop the program in order.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(std::function<void()> onTerminate);
    ~TerminationSignal() override;

private:
    void receive();

    std::function<void()> onTerminate_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace app
