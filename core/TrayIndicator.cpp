#include "core/TrayIndicator.h"

#include "runtime/product.h"
#include "runtime/singleton.h"

#include <array>
#include <span>
#include <utility>

namespace core {

namespace {

struct StateLook {
    std::span<const int32_t> icons; // resource numbers, shown in turn
    const char* statusText;
};

constexpr int32_t disconnectedIcons[] = {114};
constexpr int32_t recordingIcons[] = {128, 129, 130, 129, 128};
constexpr int32_t savingIcons[] = {115, 116, 123, 124, 125, 126, 122};
constexpr int32_t idleIcons[] = {2};

constexpr std::array<StateLook, 7> looks = {{
    {disconnectedIcons, "No connection to Skype"},
    {disconnectedIcons, "No connection to Mail Server"},
    {recordingIcons, "Recording..."},
    {savingIcons, "Saving..."},
    {idleIcons, "Idle"},
    {idleIcons, "Idle"},
    {idleIcons, "Transcribing\u2026"},
}};

constexpr int32_t savingState = 3;
constexpr int32_t transcribingState = 6;
constexpr int32_t idleState = 5;

const StateLook& lookOf(int32_t state) {
    return looks.at(static_cast<size_t>(state));
}

} // namespace

TrayIndicator::TrayIndicator() : statusText_(lookOf(0).statusText) {}

TrayIndicator& TrayIndicator::instance() {
    return runtime::singleton<TrayIndicator>::instance();
}

void TrayIndicator::setSkypeConnected(bool connected) {
    change([&] {
        noSkype_ = !connected;
        update();
    });
}

void TrayIndicator::setMailConnected(bool connected) {
    change([&] {
        noMailServer_ = !connected;
        update();
    });
}

void TrayIndicator::setRecording(bool recording) {
    change([&] {
        recording_ = recording;
        update();
    });
}

void TrayIndicator::beginSaving() {
    countUp(savingCount_);
}

void TrayIndicator::endSaving() {
    countDown(savingCount_);
}

void TrayIndicator::beginTranscribing() {
    countUp(transcribingCount_);
}

void TrayIndicator::endTranscribing() {
    countDown(transcribingCount_);
}

void TrayIndicator::countUp(int32_t& counter) {
    change([&] {
        ++counter;
        update();
    });
}

// An end without its begin leaves the counter at 0.
void TrayIndicator::countDown(int32_t& counter) {
    change([&] {
        if (counter > 0)
            --counter;
        update();
    });
}

void TrayIndicator::setCallActive(bool active) {
    change([&] {
        callActive_ = active;
        update();
    });
}

void TrayIndicator::setProgressText(const std::string& text) {
    change([&] {
        if (state_ != savingState || statusText_ == text)
            return;
        statusText_ = text;
        changed_ = true;
    });
}

void TrayIndicator::setWarning(const std::string& text) {
    change([&] {
        if (warning_ == text)
            return;
        warning_ = text;
        changed_ = true;
    });
}

void TrayIndicator::setChangeListener(std::function<void()> listener) {
    runtime::scoped_lock lock(lock_);
    listener_ = std::move(listener);
}

bool TrayIndicator::needsPolling() const {
    runtime::scoped_lock lock(lock_);
    return callActive_ || lookOf(state_).icons.size() >= 2;
}

// The listener hears of a change once until the tray window polls it away with tick(), and of every start
// and end of a call; it is called outside the lock, since it may read the indicator at once.
template <class Apply> void TrayIndicator::change(Apply apply) {
    std::function<void()> listener;
    {
        runtime::scoped_lock lock(lock_);
        const bool pending = changed_;
        const bool call = callActive_;
        apply();
        if ((changed_ && !pending) || callActive_ != call)
            listener = listener_;
    }
    if (listener)
        listener();
}

bool TrayIndicator::tick() {
    runtime::scoped_lock lock(lock_);
    const bool changed = std::exchange(changed_, false);
    const size_t iconCount = lookOf(state_).icons.size();
    if (iconCount < 2)
        return changed;
    iconIndex_ = (iconIndex_ + 1) % iconCount;
    return true;
}

int32_t TrayIndicator::currentIcon() const {
    runtime::scoped_lock lock(lock_);
    return lookOf(state_).icons[iconIndex_];
}

std::string TrayIndicator::tooltip() const {
    runtime::scoped_lock lock(lock_);
    const std::string status = std::string(runtime::product::name) + "\nStatus: " + statusText_;
    return warning_.empty() ? status : status + "\n" + warning_;
}

int32_t TrayIndicator::state() const {
    runtime::scoped_lock lock(lock_);
    return state_;
}

bool TrayIndicator::callActive() const {
    runtime::scoped_lock lock(lock_);
    return callActive_;
}

bool TrayIndicator::recording() const {
    runtime::scoped_lock lock(lock_);
    return recording_;
}

void TrayIndicator::update() {
    const int32_t state = computeState();
    if (state == state_)
        return;
    state_ = state;
    iconIndex_ = 0;
    statusText_ = lookOf(state).statusText;
    changed_ = true;
}

// The conditions in priority order with their states; idle when none holds.
int32_t TrayIndicator::computeState() const {
    const std::array<std::pair<bool, int32_t>, 6> conditions = {{{noSkype_, 0},
                                                                 {noMailServer_, 1},
                                                                 {recording_, 2},
                                                                 {savingCount_ > 0, savingState},
                                                                 {transcribingCount_ > 0, transcribingState},
                                                                 {callActive_, 4}}};
    for (const auto& [holds, state] : conditions) {
        if (holds)
            return state;
    }
    return idleState;
}

} // namespace core
