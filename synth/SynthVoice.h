#pragma once

#include "synth/Downsampler2x.h"
#include "synth/VK_SynthesiserVoiceBase.h"
#include "synth/VoviVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

/** One of the instrument's voices as the framework's synthesiser sees it: it starts and releases
    notes on its voice engine, renders the engine at twice the host rate and adds the decimated stereo
    result into the host's buffer. Audio thread only, apart from construction and preparation. */
class SynthVoice : public VK_SynthesiserVoiceBase
{
public:
    /** A host segment is rendered in slices of at most getMaxHostSlice() host samples, which the work
        buffer holds at twice the rate. prepare() makes that the host's block, rounded up to whole
        sub-blocks of the longest size (sliceGrain), and at most longestHostSlice; until then it is
        defaultHostSlice. A slice is always a whole number of sub-blocks of any size, so where a
        segment is cut into slices does not move a sub-block's start: the sound is the same. */
    static constexpr int longestHostSlice = 4096;
    static constexpr int sliceGrain = VoviVoice::maxSubBlock / 2;
    static constexpr int defaultHostSlice = 256;
    int getMaxHostSlice() const noexcept { return maxHostSlice; }

    SynthVoice (vantik::ScratchBank& scratchBank, juce::AudioProcessorValueTreeState& tree, float sampleRate,
                vantik::ryn::mppi::TimeUnit& modulationClock, vantik::ryn::mppi::TimeUnit& globalLfoClock,
                int voiceIndex, vantik::MacroManager& macroManager, KRV_MidiModCurves& curves);
    ~SynthVoice() override;

    bool canPlaySound (juce::SynthesiserSound* sound) override { return sound != nullptr; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int, int) override {}
    void aftertouchChanged (int newAftertouchValue) override;
    void channelPressureChanged (int newChannelPressureValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    //==============================================================================
    // renderNextBlock in steps, for the synthesiser that renders its voices side by side: once per
    // host segment beginHostBlock; for each slice of at most maxHostSlice host samples beginSlice,
    // then for each sub-block of the slice (2 n voice samples in sub-blocks of the voice's size) the
    // voice's sub-block and storeSubBlock right after it is complete, then endSlice.

    void beginHostBlock (int numSamples);
    void beginSlice();
    /** Keeps the voice's finished sub-block (scratch buffers 0 and 1) at voice sample pos of the slice. */
    void storeSubBlock (int pos, int m);
    /** Decimates the slice and adds it to the output (or recovers from non-finite values). */
    void endSlice (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples);

    /** What the processor's preparation does for each voice: the engine's rate, the drift clock and
        the work buffer for the host's longest block (allocates). */
    void prepare (double hostSampleRate, int maxHostBlock = defaultHostSlice);

    VoviVoice& getVoice() noexcept { return voice; }
    const VoviVoice& getVoice() const noexcept { return voice; }

    /** Voice reset with the active flag cleared (a voice leaving the allowed polyphony). */
    void resetAndSilence() override;

    /** Silences the voice within a few milliseconds, with a short fade, and frees it (a transport
        stop without tail-off). Audio thread. A new note cancels the fade. */
    void cut() noexcept override;
    bool isFadingOut() const noexcept { return cutGain < 1.0f; }

    /** Length of the fade of cut(), in seconds. */
    static constexpr double cutFadeSeconds = 0.005;

    // What voice allocation and the voice manager use.
    void setTakenOver() override { voice.takenOver.exchange (true); }
    void setLegato (bool b) override { voice.legato.exchange (b); }
    void releaseModules() override { voice.releaseModules(); }
    void resetAftertouch() override { voice.resetAftertouch(); }
    void setDetuneOffsets (float osc1, float osc2, float osc3) override { voice.setDetuneOffsets (osc1, osc2, osc3); }
    float getDriftFactor() const override { return voice.getDriftFactor(); }
    void setHeldNoteList (const HeldNoteList* list) override { voice.setHeldNotes (list); }
    void setSubBlockSize (int n) override { voice.setSubBlockSize (n); }

    // What the overload figure reads (audio thread).
    float getFeedbackEnergy() const noexcept { return voice.getFeedbackEnergy(); }
    int getSubBlockLength() const noexcept { return voice.getSubBlockLength(); }

    int64_t driftPeriod = 44100;
    int64_t driftCounter = 0;

private:
    /** The fade of cut(): 1 when not fading, falling to 0 by cutStep per host sample. */
    float cutGain = 1.0f;
    float cutStep = 0.0f;
    double hostRate = 44100.0;
    /** Fades the rendered slice and frees the voice once the fade has reached 0. */
    void applyCutFade (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples, float* left, float* right);

    VoviVoice voice;
    int maxHostSlice = 0;
    std::array<std::vector<float>, 2> work;
    void sizeWork (int hostBlock);
    std::unique_ptr<vantik::ryn::dsp::Downsampler2x<8>> leftDecimator, rightDecimator;

    void renderSlice (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples);

    JUCE_DECLARE_NON_COPYABLE (SynthVoice)
};
