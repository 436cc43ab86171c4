#pragma once

#include "runtime/critical_section.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace core {

// The program's state as the tray icon shows it. Workers feed conditions; the tray window polls
// tick(), currentIcon() and tooltip(). The state is the number of the first condition that holds:
// 0 no Skype connection, 1 no mail-server connection, 2 recording, 3 saving, 4 call in progress, 5 idle,
// and 6 transcribing, which ranks after saving and before a call in progress.
class TrayIndicator {
public:
    TrayIndicator();
    TrayIndicator(const TrayIndicator&) = delete;
    TrayIndicator& operator=(const TrayIndicator&) = delete;

    [[nodiscard]] static TrayIndicator& instance();

    void setSkypeConnected(bool connected);
    void setMailConnected(bool connected);
    void setRecording(bool recording);
    // Nested saves count; an unmatched end is ignored.
    void beginSaving();
    void endSaving();
    // Nested like saving: one begin and one end per call transcribed.
    void beginTranscribing();
    void endTranscribing();
    void setCallActive(bool active);
    // Replaces the status text while saving, e.g. with a percentage; ignored in every other state.
    void setProgressText(const std::string& text);
    // A line under the status that stays in every state, such as a security warning; empty removes it.
    void setWarning(const std::string& text);
    // Told, on the changing thread, when the icon or tooltip changed or a call began or ended, so that
    // the tray window polls only then; replaces an earlier listener, and an empty one removes it.
    void setChangeListener(std::function<void()> listener);

    // Advances the animation; true when the tray icon or tooltip must be redrawn.
    [[nodiscard]] bool tick();
    // The resource number of the icon to show.
    [[nodiscard]] int32_t currentIcon() const;
    [[nodiscard]] std::string tooltip() const;
    [[nodiscard]] int32_t state() const;
    // Whether a call is in progress, also while a higher condition decides the state.
    [[nodiscard]] bool callActive() const;
    // Whether a recording runs, also while a higher condition decides the state.
    [[nodiscard]] bool recording() const;
    // Whether the tray window must go on polling: the icon animates or a call is in progress.
    [[nodiscard]] bool needsPolling() const;

private:
    void countUp(int32_t& counter);
    void countDown(int32_t& counter);
    template <class Apply> void change(Apply apply);
    void update();
    [[nodiscard]] int32_t computeState() const;

    bool noSkype_ = true;
    bool noMailServer_ = true;
    bool recording_ = false;
    int32_t savingCount_ = 0;
    int32_t transcribingCount_ = 0;
    bool callActive_ = false;

    int32_t state_ = 0;
    size_t iconIndex_ = 0;
    std::string statusText_;
    std::string warning_;
    bool changed_ = false;
    std::function<void()> listener_;
    mutable runtime::critical_section lock_;
};

} // namespace core
