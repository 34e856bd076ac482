// Instances made, restored and destroyed on a host thread of their own while the message thread is
// busy with an editor, as JUCE's LV2 wrapper and hosts that load plug-ins off their UI thread do.
// Run it for longer, under the thread and address sanitizers, with KRV_HOST_THREAD_SECONDS.
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/gui/seams/VK_ScreenArea.h"
#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"
#include "support/InstalledArchive.h"
#include "support/TestSupport.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>

namespace
{
/** How long the host thread keeps going: KRV_HOST_THREAD_SECONDS, else two seconds. */
double hostThreadSeconds()
{
    if (const char* text = std::getenv ("KRV_HOST_THREAD_SECONDS"))
        if (const auto seconds = std::atof (text); seconds > 0.0)
            return seconds;
    return 2.0;
}

struct FixedScreen final : vantik::gui::ScreenArea
{
    juce::Rectangle<int> getUserArea (juce::Point<int>) override { return { 0, 0, 2560, 1600 }; }
    vantik::gui::Seam<vantik::gui::ScreenArea>::ScopedOverride install { *this };
};

void map (KRVAudioProcessor& p, const juce::String& macroID, const juce::String& destination, double amount)
{
    p.getMacroManager().getMacroParameter (macroID)->getMappingTree().appendChild (
        juce::ValueTree (vantik::MacroProcessorParameter::mappingType,
                         { { vantik::MacroProcessorParameter::idProperty, destination },
                           { vantik::MacroProcessorParameter::amountProperty, amount } }),
        nullptr);
}

/** A state whose macros (knobs, names, mappings), parameters and locks differ from the defaults and
    from the other state's. */
juce::MemoryBlock makeState (bool first)
{
    KRVAudioProcessor p;
    auto& macros = p.getMacroManager();
    p.getValueTreeState().getParameter ("macro1")->setValueNotifyingHost (first ? 0.7f : 0.2f);
    p.getValueTreeState().getParameter (ParameterIDs::FilterFrequency)->setValueNotifyingHost (first ? 0.3f : 0.8f);
    macros.getMacroParameter ("macro1")->getMappingTree().setProperty (vantik::MacroProcessorParameter::nameProperty,
                                                                      first ? "Bright" : "Dark", nullptr);
    if (first)
    {
        map (p, "macro1", ParameterIDs::FilterFrequency, 0.25);
        map (p, "macro2", ParameterIDs::ReverbMix, -0.4);
    }
    else
    {
        map (p, "macro1", ParameterIDs::Osc2Detune, 0.5);
        map (p, "macro3", ParameterIDs::FilterContour, 0.3);
        map (p, "macro4", ParameterIDs::ReverbMix, 0.2);
    }
    p.getProcessorTree().setProperty (Constants::StateNodes::ReverbLock, first, nullptr);

    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** An instance made the way JUCE's LV2 wrapper makes one. */
std::unique_ptr<KRVAudioProcessor> makeLv2Instance()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto p = std::make_unique<KRVAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

/** Listens to an instance as JUCE's LV2 wrapper does: keeps each parameter's last value in flags of
    its own, and stops listening (and is destroyed) on the host's thread, before the instance goes. */
struct WrapperLike final : juce::AudioProcessorListener
{
    explicit WrapperLike (juce::AudioProcessor& p)
        : processor (p), told ((size_t) p.getParameters().size()), host (std::this_thread::get_id())
    {
        processor.addListener (this);
    }

    ~WrapperLike() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (std::this_thread::get_id() != host)
            ++toldElsewhere;
        if (index >= 0 && (size_t) index < told.size())
            told[(size_t) index].store (true);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int numberTold() const
    {
        return (int) std::count_if (told.begin(), told.end(), [] (const auto& t) { return t.load(); });
    }

    juce::AudioProcessor& processor;
    std::vector<std::atomic<bool>> told;
    std::atomic<int> toldElsewhere { 0 };
    const std::thread::id host;
};

TEST (ProcessorLifetime, AnLv2InstancePreparedOnAHostThreadTellsTheWrapperEveryValueThereBeforePrepareReturns)
{
    int parameters = 0, toldByPrepare = 0, toldElsewhere = 0;

    std::thread host ([&]
    {
        auto p = makeLv2Instance();
        {
            WrapperLike wrapper (*p);
            p->prepareToPlay (48000.0, 256);
            parameters = p->juce::AudioProcessor::getParameters().size();
            toldByPrepare = wrapper.numberTold();
            toldElsewhere = wrapper.toldElsewhere.load();
        }
        p.reset();
    });
    host.join();

    EXPECT_GT (parameters, 600);
    EXPECT_EQ (toldByPrepare, parameters);
    EXPECT_EQ (toldElsewhere, 0);
    EXPECT_TRUE (krvtest::drainMessages());
}

TEST (ProcessorLifetime, AHostThreadCreatesRestoresAndDestroysInstancesWhileTheEditorIsOpen)
{
    const juce::Array<juce::MemoryBlock> states { makeState (true), makeState (false) };
    const FixedScreen screen;
    const krvtest::InstalledArchive archive { juce::File (KRV_RESOURCE_ARCHIVE) };

    KRVAudioProcessor shown;
    std::unique_ptr<juce::AudioProcessorEditor> editor (shown.createEditor());
    ASSERT_NE (editor, nullptr);

    const auto seconds = hostThreadSeconds();
    std::atomic<bool> done { false };
    std::atomic<int> instances { 0 };

    std::thread host ([&]
    {
        std::mt19937 random (36);
        const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

        for (int i = 0; instances.load() < 4 || juce::Time::getMillisecondCounterHiRes() < end; ++i)
        {
            // Every other instance is made and listened to as JUCE's LV2 wrapper does it.
            auto p = i % 2 == 0 ? makeLv2Instance() : std::make_unique<KRVAudioProcessor>();
            auto wrapper = i % 2 == 0 ? std::make_unique<WrapperLike> (*p) : nullptr;
            const auto& state = states.getReference (i % 2);
            p->setStateInformation (state.getData(), (int) state.getSize());

            if (i % 3 == 0)
            {
                // Played for a block with a note and a program change, as a host would.
                p->prepareToPlay (48000.0, 256);
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
                midi.addEvent (juce::MidiMessage::programChange (1, 3), 10);
                p->processBlock (buffer, midi);
            }

            if (i % 2 == 1)
            {
                // A second restore, which the message thread may apply while the first one's is pending.
                const auto& other = states.getReference ((i + 1) % 2);
                p->setStateInformation (other.getData(), (int) other.getSize());
            }

            if (i % 4 == 1)
            {
                juce::MemoryBlock saved;
                p->getStateInformation (saved);
            }

            std::this_thread::sleep_for (std::chrono::microseconds (random() % 4000));
            wrapper.reset();
            p.reset();
            ++instances;
        }

        done = true;
    });

    // The message thread: the editor painted, a knob and a mapping of its instance changed, and
    // whatever the host thread's instances post or time.
    for (int turn = 0; ! done.load(); ++turn)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        shown.getValueTreeState().getParameter (ParameterIDs::FilterFrequency)->setValueNotifyingHost ((float) (turn % 10) / 10.0f);
        if (turn % 10 == 0)
        {
            map (shown, "macro2", ParameterIDs::Osc2Detune, 0.1 * (turn % 7));
            juce::ignoreUnused (editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.25f));
        }
    }

    host.join();
    EXPECT_TRUE (krvtest::drainMessages());
    EXPECT_GE (instances.load(), 4);

    // The shown instance is untouched by the others: it still takes a state and gives it back.
    shown.setStateInformation (states.getReference (0).getData(), (int) states.getReference (0).getSize());
    EXPECT_EQ (shown.getMacroManager().getMacroParameter ("macro1")->getMappingAmount (ParameterIDs::FilterFrequency), 0.25f);
    editor.reset();
}

/** Announces patch changes on the thread that changes the parameter it listens to, a hundred
    each time, all the while holding that parameter's listener lock: whoever attaches to the
    parameter meanwhile (an editor's knob being built) waits there, in the middle of its owner's
    construction, while the restores reach every listener registered so far. */
struct RestoresWhileAttaching final : juce::AudioProcessorParameter::Listener
{
    explicit RestoresWhileAttaching (VKJuce_UniversalPatchManager& m) : manager (m) {}

    void parameterValueChanged (int, float) override
    {
        // The restoring thread's half of a restore with nothing to set: every listener hears
        // prePatchChange.
        for (int i = 0; i < 100; ++i)
            manager.restoreStateParameters (juce::ValueTree ("STATE"));
    }

    void parameterGestureChanged (int, bool) override {}

    VKJuce_UniversalPatchManager& manager;
};

TEST (ProcessorLifetime, AHostThreadRestoresWhileTheEditorIsBuiltAndTornDown)
{
    // A host restoring on its own thread may reach the editor's listeners at any moment of the
    // editor's construction and destruction: each must take the call from the moment it is
    // registered until it is unregistered.
    const juce::Array<juce::MemoryBlock> states { makeState (true), makeState (false) };
    const FixedScreen screen;
    const krvtest::InstalledArchive archive { juce::File (KRV_RESOURCE_ARCHIVE) };

    KRVAudioProcessor p;
    RestoresWhileAttaching restorer { *p.getPatchManager() };
    std::vector<juce::RangedAudioParameter*> held;
    for (const auto& id : { ParameterIDs::DelayTimeL, ParameterIDs::DelayTimeR, ParameterIDs::FilterFrequency })
        held.push_back (p.getValueTreeState().getParameter (id));
    for (auto* parameter : held)
        parameter->addListener (&restorer);

    std::atomic<bool> done { false };
    std::atomic<int> restores { 0 };

    std::thread host ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            if (i % 50 == 0)
            {
                const auto& state = states.getReference ((i / 50) % 2);
                p.setStateInformation (state.getData(), (int) state.getSize());
            }
            else
            {
                held[(size_t) i % held.size()]->setValueNotifyingHost (i % 2 == 0 ? 0.3f : 0.6f);
            }
            ++restores;
        }
    });

    const auto end = juce::Time::getMillisecondCounterHiRes() + hostThreadSeconds() * 1000.0;
    for (int built = 0; built < 2 || juce::Time::getMillisecondCounterHiRes() < end; ++built)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor";
            break;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        editor.reset();
    }

    done = true;
    host.join();
    for (auto* parameter : held)
        parameter->removeListener (&restorer);

    EXPECT_GT (restores.load(), 0);
    EXPECT_TRUE (krvtest::drainMessages());
}
} // namespace
