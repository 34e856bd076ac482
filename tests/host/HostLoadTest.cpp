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
    checkInstance (*instance);
}

int main (int argc, char** argv)
{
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
