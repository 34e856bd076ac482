// A minimal host built on JUCE's own plug-in hosting: it loads the built VST3 and LV2 bundles,
// checks their identity and buses, and renders a few blocks offline.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
juce::String vst3Path, lv2Path;

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& path,
                                                 juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);

    if (found.isEmpty())
    {
        error = "no plug-in found in " + path;
        return {};
    }

    return format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
}

/** The instrument's own parameters are the ones in its twelve groups; a wrapper may add others
    (the VST3 wrapper's MIDI-controller parameters) outside them. JUCE's LV2 hosting lists the groups
    sorted by name, so there only the group names and sizes are compared. */
void checkParameterGroups (juce::AudioPluginInstance& instance, bool groupsInLayoutOrder)
{
    static const char* const groupNames[] { "Osc 1", "Osc 2", "Osc 3", "Noise Osc", "Global", "Filter", "VCA",
                                            "Voicing", "Output", "Effects", "Velocity/Aftertouch", "Macros" };
    static const int groupSizes[] { 34, 33, 34, 18, 105, 109, 60, 20, 30, 141, 21, 4 };

    const auto groups = instance.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 12);

    int total = 0;

    for (int i = 0; i < 12; ++i)
    {
        const juce::AudioProcessorParameterGroup* group = nullptr;

        if (groupsInLayoutOrder)
            group = groups[i];
        else
            for (auto* g : groups)
                if (g->getName() == groupNames[i])
                    group = g;

        ASSERT_NE (group, nullptr) << groupNames[i];
        EXPECT_EQ (group->getName(), juce::String (groupNames[i]));
        const auto members = group->getParameters (true);
        EXPECT_EQ (members.size(), groupSizes[i]) << groupNames[i];
        total += members.size();

        // LV2 hosting also reorders the members and has no parameter texts.
        if (groupsInLayoutOrder && i == 0)
        {
            ASSERT_FALSE (members.isEmpty());
            EXPECT_EQ (members.getFirst()->getName (100), "Osc1 Waveform");
            EXPECT_EQ (members.getFirst()->getCurrentValueAsText(), "Saw");
        }

        if (groupsInLayoutOrder && i == 11)
        {
            ASSERT_FALSE (members.isEmpty());
            EXPECT_EQ (members.getLast()->getName (100), "Macro 4");
        }
    }

    EXPECT_EQ (total, 609);
}

void checkInstance (juce::AudioPluginInstance& instance)
{
    EXPECT_EQ (instance.getName(), "Korvalinde2");
    EXPECT_TRUE (instance.acceptsMidi());
    EXPECT_EQ (instance.getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance.getTotalNumOutputChannels(), 2);
    ASSERT_GE (instance.getBusCount (false), 1);
    EXPECT_EQ (instance.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
        midi.clear();

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    instance.releaseResources();
}
} // namespace

TEST (HostLoad, Vst3)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = load (format, vst3Path, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getPluginDescription().manufacturerName, "Vantik");
    checkParameterGroups (*instance, true);
    checkInstance (*instance);
}

TEST (HostLoad, Lv2)
{
    juce::LV2PluginFormat format;
    // JUCE's LV2 hosting looks only in the standard folders; point it at the build's bundle.
    format.searchPathsForPlugins (juce::FileSearchPath (juce::File (lv2Path).getParentDirectory().getFullPathName()), false);

    juce::OwnedArray<juce::PluginDescription> found;
    for (auto& id : format.searchPathsForPlugins (juce::FileSearchPath (juce::File (lv2Path).getParentDirectory().getFullPathName()), false))
        format.findAllTypesForFile (found, id);

    ASSERT_FALSE (found.isEmpty());
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    checkParameterGroups (*instance, false);
    checkInstance (*instance);
}

/** Sixteen held voices for ten seconds at 48 kHz in 256-sample blocks, delay and reverb on,
    through the built VST3 as a host runs it; prints the real-time factor. */
int benchmarkVst3 (const juce::String& path)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = load (format, path, error);
    if (instance == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    // A VST3 host knows the parameters by number and name.
    auto set = [&] (const char* name, float normalised)
    {
        for (auto* p : instance->getParameters())
            if (p->getName (64) == name)
                p->setValueNotifyingHost (normalised);
    };

    set ("Polyphony", 1.0f);
    set ("Keyboard Mode", 0.0f);
    set ("Delay State", 1.0f);
    set ("Reverb State", 1.0f);

    constexpr double rate = 48000.0, seconds = 10.0;
    constexpr int block = 256;
    instance->setPlayConfigDetails (0, 2, rate, block);
    instance->prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer none, notes;
    for (int i = 0; i < 16; ++i)
        notes.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), 0);
    for (int i = 0; i < 8; ++i)
        instance->processBlock (buffer, none);
    instance->processBlock (buffer, notes);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const int blocks = (int) (seconds * rate / block);
    for (int b = 0; b < blocks; ++b)
        instance->processBlock (buffer, none);
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;

    std::printf ("VST3, 16 voices, delay and reverb on: %.1f s of audio in %.3f s, real-time factor %.1f, %.2f %% of a core per voice\n",
                 seconds, elapsed, seconds / elapsed, 100.0 * elapsed / seconds / 16.0);
    instance->releaseResources();
    return 0;
}

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--bench")
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return benchmarkVst3 (argv[2]);
    }

    ::testing::InitGoogleTest (&argc, argv);

    if (argc < 3)
    {
        std::fprintf (stderr, "usage: krv_host_tests VST3_BUNDLE LV2_BUNDLE\n");
        return 2;
    }

    vst3Path = argv[1];
    lv2Path = argv[2];

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
