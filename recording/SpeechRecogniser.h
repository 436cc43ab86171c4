#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct cmd_ln_s;
struct ps_decoder_s;

namespace recording {

struct PocketSphinxLibrary;

// One stretch of speech between pauses, as recognised.
struct RecognisedPhrase {
    int64_t offsetMs = 0; // from the start of the audio
    std::string text;
};

// PocketSphinx over one channel of 16 kHz mono PCM, fed in blocks; the pauses that its voice detector
// hears end the phrases. Every failure raises an error that names the PocketSphinx call, or says why
// PocketSphinx cannot be loaded.
class SpeechRecogniser {
public:
    static constexpr int32_t sampleRate = 16000;

    // The model folder holds the acoustic model "en-us", the language model "en-us.lm.bin" and the
    // dictionary "cmudict-en-us.dict"; a missing one raises an error that names it.
    explicit SpeechRecogniser(const std::filesystem::path& model);
    ~SpeechRecogniser();
    SpeechRecogniser(const SpeechRecogniser&) = delete;
    SpeechRecogniser& operator=(const SpeechRecogniser&) = delete;

    void process(std::span<const int16_t> samples);
    // Forgets the phrases heard so far and starts the audio's clock again, keeping what the recogniser
    // learnt of the channel's sound.
    void startOver();
    // Ends the phrase in progress and hands out every phrase heard, in order; the last call.
    [[nodiscard]] std::vector<RecognisedPhrase> finish();

private:
    void processStep(std::span<const int16_t> samples);
    void endPhrase();
    void startUtterance();

    const PocketSphinxLibrary& sphinx_;
    cmd_ln_s* config_ = nullptr;
    ps_decoder_s* decoder_ = nullptr;
    int64_t samplesSeen_ = 0;
    int64_t phraseStart_ = -1; // in samples; -1 while no speech is heard
    std::vector<RecognisedPhrase> phrases_;
};

} // namespace recording
