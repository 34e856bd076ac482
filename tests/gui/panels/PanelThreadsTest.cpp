// Open panels while a host thread automates every parameter they show and another thread hands
// the processor new tempos: the controls end up showing the last values, delivered on the message
// thread (run under the thread sanitizer to check that nothing else is touched off it).

#include "PanelWalker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using PanelThreads = krvgui::PanelFixture;

TEST_F (PanelThreads, HostAutomationAndTempoChangesReachOpenPanelsOnTheMessageThread)
{
    juce::StringArray ids;
    for (const auto& entry : krvgui::panelCatalogue())
    {
        add<juce::Component> (entry.make);
        ids.addArray (entry.placedIDs);
    }

    std::vector<juce::RangedAudioParameter*> params;
    for (const auto& id : ids)
        params.push_back (&param (id));

    constexpr int rounds = 200;
    std::atomic<int> done { 0 };
    std::thread host ([&]
    {
        for (int r = 0; r < rounds; ++r)
            for (auto* p : params)
                p->setValueNotifyingHost ((float) ((r * 7 + 3) % 11) / 10.0f);
        ++done;
    });
    std::thread tempo ([&]
    {
        for (int r = 0; r < rounds; ++r)
            processor->storeTempo (90.0 + r % 50);
        ++done;
    });

    ASSERT_TRUE (krvgui::pumpUntil ([&] { return done.load() == 2; }, 60000));
    host.join();
    tempo.join();

    // Every control comes to show its parameter's last value.
    const auto controls = krvgui::namedControls (section);
    auto allShown = [&]
    {
        for (auto* p : params)
        {
            const auto& list = controls.at (p->paramID);
            const auto real = p->convertFrom0to1 (p->getValue());
            for (int i = 0; i < list.size(); ++i)
            {
                if (auto* s = dynamic_cast<juce::Slider*> (list[i]))
                {
                    if (std::abs (s->getValue() - real) > 1e-4 * (p->getNormalisableRange().end - p->getNormalisableRange().start))
                        return false;
                }
                else if (auto* b = dynamic_cast<juce::Button*> (list[i]))
                {
                    const bool on = list.size() > 1 ? juce::roundToInt (real) == i : p->getValue() >= 0.5f;
                    if (b->getToggleState() != on)
                        return false;
                }
            }
        }
        return true;
    };
    EXPECT_TRUE (krvgui::pumpUntil (allShown, 10000));
}
