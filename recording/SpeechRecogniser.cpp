#include "recording/SpeechRecogniser.h"

#include "recording/PocketSphinxLibrary.h"
#include "runtime/pruntime_error.h"

#include <algorithm>

namespace recording {

namespace {

// A tenth of a second, so that a phrase's time is that exact.
constexpr size_t stepSamples = SpeechRecogniser::sampleRate / 10;

void check(int result, const char* function) {
    if (result < 0)
        throw runtime::pruntime_error(function);
}

std::filesystem::path modelPart(const std::filesystem::path& model, const char* name) {
    std::filesystem::path part = model / name;
    if (!std::filesystem::exists(part))
        throw runtime::pruntime_error(runtime::formatText("speech model '%s' not found", part.c_str()));
    return part;
}

} // namespace

SpeechRecogniser::SpeechRecogniser(const std::filesystem::path& model)
    : sphinx_(PocketSphinxLibrary::instance()) {
    const std::string acoustic = modelPart(model, "en-us").string();
    const std::string language = modelPart(model, "en-us.lm.bin").string();
    const std::string dictionary = modelPart(model, "cmudict-en-us.dict").string();
    // PocketSphinx reports at length on its own; the caller logs what matters.
    config_ =
        sphinx_.cmdLnInit(nullptr, sphinx_.args(), TRUE, "-hmm", acoustic.c_str(), "-lm", language.c_str(),
                          "-dict", dictionary.c_str(), "-logfn", "/dev/null", nullptr);
    if (!config_)
        throw runtime::pruntime_error("cmd_ln_init");
    decoder_ = sphinx_.init(config_);
    if (!decoder_) {
        sphinx_.cmdLnFree(config_);
        throw runtime::pruntime_error("ps_init");
    }
    startUtterance();
}

SpeechRecogniser::~SpeechRecogniser() {
    sphinx_.free(decoder_);
    sphinx_.cmdLnFree(config_);
}

void SpeechRecogniser::startUtterance() {
    check(sphinx_.startUtt(decoder_), "ps_start_utt");
}

void SpeechRecogniser::process(std::span<const int16_t> samples) {
    while (!samples.empty()) {
        const size_t length = std::min(samples.size(), stepSamples);
        processStep(samples.first(length));
        samples = samples.subspan(length);
    }
}

// A phrase is dated from the step in which the voice detector first heard speech.
void SpeechRecogniser::processStep(std::span<const int16_t> samples) {
    check(sphinx_.processRaw(decoder_, samples.data(), samples.size(), FALSE, FALSE), "ps_process_raw");
    const bool speaking = sphinx_.getInSpeech(decoder_) != 0;
    if (speaking && phraseStart_ < 0)
        phraseStart_ = samplesSeen_;
    samplesSeen_ += static_cast<int64_t>(samples.size());
    if (!speaking && phraseStart_ >= 0) {
        endPhrase();
        startUtterance();
    }
}

void SpeechRecogniser::endPhrase() {
    check(sphinx_.endUtt(decoder_), "ps_end_utt");
    int32 score = 0;
    const char* hypothesis = sphinx_.getHyp(decoder_, &score);
    if (hypothesis && *hypothesis)
        phrases_.push_back({std::max<int64_t>(phraseStart_, 0) * 1000 / sampleRate, hypothesis});
    phraseStart_ = -1;
}

void SpeechRecogniser::startOver() {
    check(sphinx_.endUtt(decoder_), "ps_end_utt");
    startUtterance();
    phrases_.clear();
    samplesSeen_ = 0;
    phraseStart_ = -1;
}

std::vector<RecognisedPhrase> SpeechRecogniser::finish() {
    endPhrase();
    return std::move(phrases_);
}

} // namespace recording
