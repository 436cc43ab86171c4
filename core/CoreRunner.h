#pragma once

namespace core {

// The plugin's handle on its core: the worker thread that runs the conversation logic of one network.
class CoreRunner {
public:
    virtual ~CoreRunner() = default;

    // Returns once the core is ready to take requests; false when its thread could not start.
    [[nodiscard]] virtual bool start() = 0;
    // Asks the core to stop and waits for it; false when waiting failed.
    [[nodiscard]] virtual bool stop() = 0;
    [[nodiscard]] virtual bool isRunning() const = 0;
    virtual void mute(bool muted) = 0;
    // With full set, the core registers again with the (possibly new) components before logging in anew.
    virtual void relogin(bool full) = 0;
};

} // namespace core
