// Every panel and the XMod editor open while a host thread automates every parameter they show
// and the audio thread runs with a changing host tempo (which the processor publishes in
// "processor_data"): the controls end up showing the last values, delivered on the message thread.
// Run under ThreadSanitizer, it checks that no other thread touches a component or an editor-side
// tree.

#include "PanelWalker.h"

#include <gtest/gtest.h>

#include "harness/TempoHead.h"

#include <atomic>
#include <thread>

namespace
{
using krvgui::TempoHead;

using PanelThreads = krvgui::PanelFixture;
} // namespace

TEST_F (PanelThreads, HostAutomationAndTempoChangesReachOpenPanelsOnTheMessageThread)
{
    juce::StringArray ids;
    for (const auto& entry : krvgui::panelCatalogue())
    {
        add<juce::Component> (entry.make);
        ids.addArray (entry.placedIDs);
    }
    ids.addArray (addXModEditor());

    std::vector<juce::RangedAudioParameter*> params;
    for (const auto& id : ids)
        params.push_back (&param (id));

    TempoHead head;
    processor->setPlayHead (&head);
    processor->prepareToPlay (48000.0, 256);

    constexpr int rounds = 200;
    std::atomic<int> done { 0 };
    std::thread host ([&]
    {
        for (int r = 0; r < rounds; ++r)
            for (auto* p : params)
                p->setValueNotifyingHost ((float) ((r * 7 + 3) % 11) / 10.0f);
        ++done;
    });
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int r = 0; r < rounds; ++r)
        {
            head.bpm = 90.0 + r % 50;
            processor->processBlock (buffer, midi);
        }
        head.bpm = 133.0;
        processor->processBlock (buffer, midi);
        ++done;
    });

    // The message thread keeps serving the panels meanwhile.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return done.load() == 2; }, 60000));
    host.join();
    audio.join();

    // The MIDI panel's knobs carry the amount of the chosen destination: with the destinations back
    // at their defaults they carry the gain amounts the walk knows them by.
    for (auto* id : { "VelocityDestination", "AftertouchDestination" })
        param (id).setValueNotifyingHost (param (id).getDefaultValue());

    // Every control comes to show its parameter's last value; the first one that does not, if any.
    auto firstStale = [&]() -> juce::String
    {
        const auto controls = krvgui::namedControls (section);
        for (auto* p : params)
        {
            const auto found = controls.find (p->paramID);
            if (found == controls.end())
                return p->paramID + " has no control";
            const auto& list = found->second;
            const auto real = p->convertFrom0to1 (p->getValue());
            for (int i = 0; i < list.size(); ++i)
            {
                if (auto* s = dynamic_cast<juce::Slider*> (list[i]))
                {
                    if (std::abs (s->getValue() - real) > 1e-4 * (p->getNormalisableRange().end - p->getNormalisableRange().start))
                        return p->paramID + " shows " + juce::String (s->getValue()) + ", parameter " + juce::String (real);
                }
                else if (auto* b = dynamic_cast<juce::Button*> (list[i]))
                {
                    const bool on = list.size() > 1 ? juce::roundToInt (real) == i : p->getValue() >= 0.5f;
                    if (b->getToggleState() != on)
                        return p->paramID + " switch " + juce::String (i) + (on ? " is off" : " is on");
                }
            }
        }
        return {};
    };
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return firstStale().isEmpty(); }, 10000)) << firstStale();
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return (double) processor->getProcessorTree()["GlobalTempo"] == 133.0; }));

    processor->releaseResources();
    processor->setPlayHead (nullptr);
}
