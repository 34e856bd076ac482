// krv_lv2_ttl BUNDLE [--list]: corrects the turtle files of the built LV2 bundle in place (see Lv2Turtle.h).
// Run by the build right after JUCE writes them; fails (and the build with it) when the description
// does not have the shape it corrects.

#include "Lv2Turtle.h"
#include "PluginProcessor.h"

#include <cstdio>

namespace
{
bool rewrite (const juce::File& file, const std::function<krv::lv2::Result (const juce::String&)>& fix, bool list)
{
    if (! file.existsAsFile())
    {
        std::fprintf (stderr, "krv_lv2_ttl: %s does not exist\n", file.getFullPathName().toRawUTF8());
        return false;
    }

    const auto before = file.loadFileAsString();
    const auto result = fix (before);

    for (const auto& e : result.errors)
        std::fprintf (stderr, "krv_lv2_ttl: %s: %s\n", file.getFileName().toRawUTF8(), e.toRawUTF8());

    if (! result.errors.isEmpty())
        return false;

    if (list)
    {
        for (const auto& f : result.fixedPoints)
            std::printf ("scale point %s\n", f.toRawUTF8());
        for (const auto& h : result.hints)
            std::printf ("hint %s\n", h.toRawUTF8());
    }

    if (result.text != before && ! file.replaceWithText (result.text, false, false, "\n"))
    {
        std::fprintf (stderr, "krv_lv2_ttl: cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }

    std::printf ("krv_lv2_ttl: %s: %d scale points corrected, %d hints added\n", file.getFileName().toRawUTF8(),
                 result.fixedPoints.size(), result.hints.size());
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && juce::String (argv[2]) != "--list"))
    {
        std::fprintf (stderr, "usage: krv_lv2_ttl BUNDLE_FOLDER [--list]\n");
        return 2;
    }

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const bool list = argc == 3;

    juce::ScopedJuceInitialiser_GUI juce;
    KRVAudioProcessor processor;
    const auto& parameters = static_cast<juce::AudioProcessor&> (processor).getParameters();

    const auto dspOk = rewrite (bundle.getChildFile ("dsp.ttl"),
                                [&] (const juce::String& t) { return krv::lv2::fixPluginDescription (t, parameters); }, list);
    const auto manifestOk = rewrite (bundle.getChildFile ("manifest.ttl"),
                                     [&] (const juce::String& t) { return krv::lv2::fixManifest (t, JucePlugin_LV2URI); }, list);
    // The plug-in has an editor, so its bundle describes it.
    const auto uiOk = rewrite (bundle.getChildFile ("ui.ttl"), [] (const juce::String& t) { return krv::lv2::fixUiDescription (t); }, list);
    return dspOk && manifestOk && uiOk ? 0 : 1;
}
