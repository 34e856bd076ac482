// A minimal host built on JUCE's own plug-in hosting: it loads the built VST3 and LV2 bundles,
// checks their identity and buses, plays them, and round-trips their state as a host would.

#include "synth/AudioMeasure.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <lilv/lilv/lilv.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

/** Makes X errors harmless (XErrors.cpp): without a window manager a window's first property change
    raises one, and a console program has no JUCE handler for it. */
void installNoOpXErrorHandler();

namespace
{
constexpr const char* ourLv2Uri = "urn:vantik:korvalinde2";

juce::String vst3Path, lv2Path;
juce::String decoyLv2Uri; // another LV2 plug-in installed where the hosting looks, when the test is given one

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

/** JUCE's LV2 hosting, searched once for the whole run: the standard folders (read when the format is
    made) and the build's bundle folder. Every plug-in installed there is listed; ours is picked by its URI. */
struct Lv2Hosting
{
    static Lv2Hosting& get()
    {
        static Lv2Hosting hosting;
        return hosting;
    }

    std::unique_ptr<juce::AudioPluginInstance> create (juce::String& error)
    {
        if (ours == nullptr)
        {
            error = juce::String (ourLv2Uri) + " not among " + uris.joinIntoString (", ");
            return {};
        }

        return format.createInstanceFromDescription (*ours, 48000.0, 512, error);
    }

    juce::LV2PluginFormat format;
    juce::StringArray uris;
    std::unique_ptr<juce::PluginDescription> ours;

private:
    Lv2Hosting()
    {
        uris = format.searchPathsForPlugins (juce::FileSearchPath (juce::File (lv2Path).getParentDirectory().getFullPathName()), false);

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, ourLv2Uri);

        if (found.size() == 1)
            ours = std::make_unique<juce::PluginDescription> (*found[0]);
    }
};

/** Finds the plug-in's own state inside a host's saved state (JUCE's VST3 hosting keeps it in an XML
    document, its LV2 hosting in an LV2 state text, both as base 64), lets edit() change its XML, and
    returns the host's state with the changed one in its place; empty when there is none. */
juce::MemoryBlock editPluginState (const juce::MemoryBlock& hostState, const std::function<void (juce::XmlElement&)>& edit)
{
    auto editInner = [&] (const juce::String& base64) -> juce::String
    {
        juce::MemoryBlock inner;
        if (! inner.fromBase64Encoding (base64) || inner.getSize() < 9)
            return {};

        auto xml = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
        if (xml == nullptr || ! xml->hasTagName ("STATE"))
            return {};

        edit (*xml);
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*xml, out);

        // Whatever the plug-in wrapper appended after the plug-in's own block stays.
        const auto ownSize = (size_t) 9 + juce::ByteOrder::littleEndianInt (static_cast<const char*> (inner.getData()) + 4);
        if (inner.getSize() > ownSize)
            out.append (static_cast<const char*> (inner.getData()) + ownSize, inner.getSize() - ownSize);
        return out.toBase64Encoding();
    };

    if (auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        auto* component = host->getChildByName ("IComponent");
        if (component == nullptr)
            return {};
        const auto edited = editInner (component->getAllSubText().trim());
        if (edited.isEmpty())
            return {};
        component->deleteAllTextElements();
        component->addTextElement (edited);
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*host, out);
        return out;
    }

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (hostState.getData()), (int) hostState.getSize());
    const auto key = text.indexOf ("StateString>");
    const auto open = key < 0 ? -1 : text.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');
    if (close < 0)
        return {};

    const auto edited = editInner (text.substring (open + 1, close));
    if (edited.isEmpty())
        return {};
    const auto replaced = text.substring (0, open + 1) + edited + text.substring (close);
    juce::MemoryBlock out (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
    return out;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::String& formatName, juce::String& error)
{
    if (formatName == "VST3")
    {
        static juce::VST3PluginFormat vst3;
        return load (vst3, vst3Path, error);
    }

    return Lv2Hosting::get().create (error);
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
    juce::String error;
    auto instance = Lv2Hosting::get().create (error);
    ASSERT_NE (instance, nullptr) << error;
    checkParameterGroups (*instance, false);
    checkInstance (*instance);
}

TEST (HostLoad, Lv2PicksOursByItsUriAmongOtherPlugins)
{
    const auto& hosting = Lv2Hosting::get();
    ASSERT_TRUE (hosting.uris.contains (ourLv2Uri)) << hosting.uris.joinIntoString (", ");
    ASSERT_NE (hosting.ours, nullptr);
    EXPECT_EQ (hosting.ours->fileOrIdentifier, ourLv2Uri);
    EXPECT_EQ (hosting.ours->name, "Korvalinde2");

    // The other plug-in is really there, and listed ahead of ours: taking the first one found would take it.
    if (decoyLv2Uri.isNotEmpty())
    {
        ASSERT_TRUE (hosting.uris.contains (decoyLv2Uri)) << hosting.uris.joinIntoString (", ");
        EXPECT_LT (hosting.uris.indexOf (decoyLv2Uri), hosting.uris.indexOf (ourLv2Uri));
    }
}

//==============================================================================
class HostedFormat : public ::testing::TestWithParam<const char*>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = createInstance (GetParam(), error);
        EXPECT_NE (instance, nullptr) << error;

        if (instance != nullptr)
        {
            instance->setPlayConfigDetails (0, 2, rate, blockSize);
            instance->prepareToPlay (rate, blockSize);
        }

        return instance;
    }

    /** Renders the seconds given, the events at the start of the first block; returns the left channel
        (and the right one into right, when given). */
    static std::vector<float> render (juce::AudioPluginInstance& instance, double seconds, juce::MidiBuffer events = {},
                                      std::vector<float>* right = nullptr)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int done = 0; done < (int) (seconds * rate); done += blockSize)
        {
            buffer.clear();
            instance.processBlock (buffer, events);
            events.clear();
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            if (right != nullptr)
                right->insert (right->end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
        }

        return out;
    }

    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    /** RMS of the Init sawtooth at full velocity, as this instrument has always played it. */
    static constexpr double initLevelDb = -13.0;
};

TEST_P (HostedFormat, ReportsAnEditor)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->hasEditor());
}

TEST_P (HostedFormat, AHeldNotePlaysAtItsPitchAndLevel)
{
    // A new instance plays the Init sound: one sawtooth through the open filter, centred. Its level
    // does not depend on the key.
    struct Case { int note; double hz; };
    std::vector<double> levels;

    for (const auto c : { Case { 45, 110.0 }, Case { 69, 440.0 }, Case { 81, 880.0 } })
    {
        auto instance = create();
        ASSERT_NE (instance, nullptr);

        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, c.note, (juce::uint8) 127), 0);
        std::vector<float> right;
        const auto left = render (*instance, 1.0, on, &right);
        ASSERT_TRUE (krvtest::allFiniteAndNormal (left.data(), left.size()));
        ASSERT_TRUE (krvtest::allFiniteAndNormal (right.data(), right.size()));

        // The steady part of the held note: past the attack, a third of a second.
        const auto start = (size_t) (0.5 * rate), n = (size_t) (rate / 3.0);
        const auto* steady = left.data() + start;

        double mean = 0.0;
        for (size_t i = 0; i < n; ++i)
            mean += steady[i];
        mean /= (double) n;

        const double hz = krvtest::zeroCrossingFrequency (steady, n, mean) * rate;
        EXPECT_NEAR (hz, c.hz, c.hz * 0.003) << GetParam() << " note " << c.note; // within 5 cents

        const double db = krvtest::toDb (krvtest::rms (steady, n));
        EXPECT_NEAR (db, initLevelDb, 3.0) << GetParam() << " note " << c.note;
        EXPECT_NEAR (krvtest::toDb (krvtest::rms (right.data() + start, n)), db, 0.1) << GetParam() << " note " << c.note;
        levels.push_back (db);

        // Released, the note dies away.
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, c.note), 0);
        const auto tail = render (*instance, 3.0, off);
        EXPECT_LT (krvtest::rms (tail.data() + tail.size() - 4800, 4800), 1.0e-4) << GetParam() << " note " << c.note;
        instance->releaseResources();
    }

    ASSERT_EQ (levels.size(), 3u);
    EXPECT_NEAR (levels[0], levels[1], 1.0) << GetParam();
    EXPECT_NEAR (levels[2], levels[1], 1.0) << GetParam();
}

TEST_P (HostedFormat, StateRoundTripsIntoAFreshInstance)
{
    auto a = create();
    ASSERT_NE (a, nullptr);

    // A macro mapping cannot be made through host parameters: it comes with a state, edited inside
    // the host's own state format.
    juce::MemoryBlock state;
    a->getStateInformation (state);
    const auto mapped = editPluginState (state, [] (juce::XmlElement& xml)
    {
        auto* macros = xml.getChildByName ("macro_data");
        auto* macro1 = macros != nullptr ? macros->getChildByName ("macro1") : nullptr;
        ASSERT_NE (macro1, nullptr);
        auto* mapping = macro1->createNewChildElement ("Mapping");
        mapping->setAttribute ("id", "FilterFrequency");
        mapping->setAttribute ("amount", 0.25);
    });
    ASSERT_FALSE (mapped.isEmpty()) << "the plug-in's state was not found in the host's";
    a->setStateInformation (mapped.getData(), (int) mapped.getSize());

    // A few dozen of the instrument's parameters across its groups, a third of them choices and
    // switches, each off its default.
    const auto ownParameters = [] (juce::AudioPluginInstance& instance)
    {
        juce::Array<juce::AudioProcessorParameter*> list;
        for (auto* group : instance.getParameterTree().getSubgroups (false))
            list.addArray (group->getParameters (true));
        return list;
    };

    juce::Random random (1234);
    int changed = 0, choices = 0, index = 0;
    for (auto* p : ownParameters (*a))
    {
        const int steps = p->getNumSteps();
        const bool stepped = steps >= 2 && steps <= 64;
        if (++index % (stepped ? 5 : 17) != 0)
            continue;
        auto v = stepped ? (float) random.nextInt (steps) / (float) (steps - 1) : random.nextFloat();
        if (std::abs (v - p->getDefaultValue()) < 1.0e-3f)
            v = p->getDefaultValue() > 0.5f ? 0.0f : 1.0f;
        p->beginChangeGesture();
        p->setValueNotifyingHost (v);
        p->endChangeGesture();
        ++changed;
        choices += stepped ? 1 : 0;
    }
    EXPECT_GE (choices, 10);
    EXPECT_GE (changed, 24);
    render (*a, 0.05); // the host hands the changes to the plug-in with the next blocks

    juce::MemoryBlock saved;
    a->getStateInformation (saved);

    auto b = create();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    render (*b, 0.05);

    const auto pa = ownParameters (*a), pb = ownParameters (*b);
    ASSERT_EQ (pa.size(), pb.size());
    int differentFromDefault = 0;
    for (int i = 0; i < pa.size(); ++i)
    {
        ASSERT_EQ (pa[i]->getName (100), pb[i]->getName (100));
        EXPECT_NEAR (pb[i]->getValue(), pa[i]->getValue(), 1.0e-6f) << GetParam() << " " << pa[i]->getName (100);
        differentFromDefault += std::abs (pb[i]->getValue() - pb[i]->getDefaultValue()) > 1.0e-3f ? 1 : 0;
    }
    EXPECT_GE (differentFromDefault, changed);

    // The mapping came along.
    juce::MemoryBlock again;
    b->getStateInformation (again);
    bool found = false;
    editPluginState (again, [&] (juce::XmlElement& xml)
    {
        if (auto* macros = xml.getChildByName ("macro_data"))
            if (auto* macro1 = macros->getChildByName ("macro1"))
                for (auto* m : macro1->getChildIterator())
                    found = found || (m->getStringAttribute ("id") == "FilterFrequency" && std::abs (m->getDoubleAttribute ("amount") - 0.25) < 1.0e-9);
    });
    EXPECT_TRUE (found) << GetParam();
}

INSTANTIATE_TEST_SUITE_P (HostLoad, HostedFormat, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return std::string (info.param); });

//==============================================================================
// The plug-in's editor in the host's window, on a display: the test HostLoad.EditorOnXvfb runs
// these under xvfb-run; without a display they skip.

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until the condition holds; the time-out is long enough for a machine busy with
    other work, and the wait ends as soon as the condition holds. */
bool pumpUntilTrue (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pumpFor (10);
    }
    return true;
}

/** The plug-in's editor as a host shows it: in a window of the host's own on the desktop. */
struct HostWindow
{
    explicit HostWindow (juce::AudioPluginInstance& instance) : editor (instance.createEditor())
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        // What opening the window posted (the plug-in's own set-up of its view among it) has run.
        drainPostedCallbacks();
    }

    ~HostWindow()
    {
        // JUCE's embedding of a plug-in's window answers the X server's notice of a resize by
        // posting a callback that holds a raw pointer to itself, and the plug-in resizes its window
        // whenever it likes: one still queued when the editor goes would run on a deleted object.
        // So the embedding lets go of the window it embeds first (it then posts nothing more), and
        // every callback posted until then runs before the editor goes.
        if (editor != nullptr)
        {
            letGoOfEmbeddedWindows (*editor);
            drainPostedCallbacks();
            editor->removeFromDesktop();
        }
        editor.reset();
        pumpFor (20);
    }

    static void letGoOfEmbeddedWindows (juce::Component& c)
    {
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&c))
            embedding->removeClient();
        for (auto* child : c.getChildren())
            letGoOfEmbeddedWindows (*child);
    }

    /** Runs the message loop until a callback posted now has run, and with it every one posted
        before it. */
    static void drainPostedCallbacks()
    {
        auto ran = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([ran] { ran->store (true); });
        while (! ran->load())
            pumpFor (5);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class HostedEditor : public HostedFormat
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no display";
    }
};

TEST_P (HostedEditor, OpensResizesKeepingItsAspectAndReopensAtTheStoredSize)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    constexpr double extendedRatio = 2670.0 / 1809.0, normalRatio = 2670.0 / 1448.0;
    auto isViewRatio = [] (juce::Rectangle<int> r)
    {
        const double ratio = (double) r.getWidth() / r.getHeight();
        return std::abs (ratio - extendedRatio) < 0.01 || std::abs (ratio - normalRatio) < 0.01;
    };

    juce::Rectangle<int> opened;
    {
        HostWindow window (*instance);
        ASSERT_NE (window.editor, nullptr);
        opened = window.editor->getLocalBounds();
        EXPECT_TRUE (isViewRatio (opened)) << opened.toString();

        // The window is dragged to a size of another shape.
        window.editor->setSize (opened.getWidth() > 800 ? 700 : 1000, 700);

        // JUCE's VST3 hosting asks the plug-in for the nearest size it allows; its LV2 hosting only
        // tells the plug-in the new size (at once, through the plug-in's resize interface), and the
        // plug-in fits itself into it.
        if (juce::String (GetParam()) == "VST3")
        {
            EXPECT_TRUE (pumpUntilTrue ([&] { return isViewRatio (window.editor->getLocalBounds()); }))
                << window.editor->getLocalBounds().toString();
        }
    }

    // The plug-in stored the size it took: the next editor opens at it, in the view's shape.
    HostWindow again (*instance);
    ASSERT_NE (again.editor, nullptr);
    const auto reopened = again.editor->getLocalBounds();
    EXPECT_NE (reopened, opened);
    EXPECT_TRUE (isViewRatio (reopened)) << reopened.toString();
}

TEST_P (HostedEditor, OpensAndClosesTwentyTimes)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);

    for (int i = 0; i < 20; ++i)
    {
        HostWindow window (*instance);
        ASSERT_NE (window.editor, nullptr) << "cycle " << i;
        EXPECT_TRUE (window.editor->isShowing());
    }

    // The plug-in still plays after its editor came and went.
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    const auto out = render (*instance, 0.3, note);
    float peak = 0.0f;
    for (auto s : out)
        peak = std::max (peak, std::abs (s));
    EXPECT_GT (peak, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (HostLoad, HostedEditor, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return std::string (info.param); });

//==============================================================================
namespace
{
/** What the bundle's description says of one parameter, read with lilv as an LV2 host reads it. */
struct DescribedParameter
{
    float minimum = 0.0f, maximum = 0.0f;
    std::vector<std::pair<juce::String, float>> points; // label, value
    juce::String unit;
    bool logarithmic = false;
    juce::String range;                       // the value type (rdfs:range), e.g. atom:Float's URI
    std::map<juce::String, juce::String> literalTypes; // "default", "minimum", "maximum": "float", "int", "bool", "other" or "missing"
};

struct BundleDescription
{
    std::map<juce::String, DescribedParameter> parameters; // by name
    juce::String maintainerMailbox;
    juce::StringArray presetLabels;           // of every preset that applies to the plug-in
};

BundleDescription readBundle (const juce::String& bundlePath)
{
    BundleDescription result;
    auto* world = lilv_world_new();
    auto uri = [world] (const char* text) { return lilv_new_uri (world, text); };

    auto* bundle = lilv_new_file_uri (world, nullptr, (bundlePath + "/").toRawUTF8());
    lilv_world_load_bundle (world, bundle);
    auto* plugin = uri (ourLv2Uri);
    lilv_world_load_resource (world, plugin); // the plug-in's description, beyond the manifest

    auto* writable = uri ("http://lv2plug.in/ns/ext/patch#writable");
    auto* label = uri ("http://www.w3.org/2000/01/rdf-schema#label");
    auto* value = uri ("http://www.w3.org/1999/02/22-rdf-syntax-ns#value");
    auto* minimum = uri ("http://lv2plug.in/ns/lv2core#minimum");
    auto* maximum = uri ("http://lv2plug.in/ns/lv2core#maximum");
    auto* scalePoint = uri ("http://lv2plug.in/ns/lv2core#scalePoint");
    auto* unit = uri ("http://lv2plug.in/ns/extensions/units#unit");
    auto* portProperty = uri ("http://lv2plug.in/ns/lv2core#portProperty");
    auto* logarithmic = uri ("http://lv2plug.in/ns/ext/port-props#logarithmic");
    auto* maintainer = uri ("http://usefulinc.com/ns/doap#maintainer");
    auto* mbox = uri ("http://xmlns.com/foaf/0.1/mbox");
    auto* range = uri ("http://www.w3.org/2000/01/rdf-schema#range");
    auto* defaultValue = uri ("http://lv2plug.in/ns/lv2core#default");
    auto* appliesTo = uri ("http://lv2plug.in/ns/lv2core#appliesTo");

    auto text = [world] (const LilvNode* subject, const LilvNode* predicate)
    {
        auto* node = lilv_world_get (world, subject, predicate, nullptr);
        const auto s = node == nullptr ? juce::String() : juce::String::fromUTF8 (lilv_node_as_string (node));
        lilv_node_free (node);
        return s;
    };
    auto number = [world] (const LilvNode* subject, const LilvNode* predicate)
    {
        auto* node = lilv_world_get (world, subject, predicate, nullptr);
        const auto f = node == nullptr ? std::nanf ("") : lilv_node_as_float (node);
        lilv_node_free (node);
        return f;
    };

    auto* properties = lilv_world_find_nodes (world, plugin, writable, nullptr);
    LILV_FOREACH (nodes, i, properties)
    {
        const auto* property = lilv_nodes_get (properties, i);
        DescribedParameter d;
        d.minimum = number (property, minimum);
        d.maximum = number (property, maximum);
        d.unit = text (property, unit);
        d.logarithmic = lilv_world_ask (world, property, portProperty, logarithmic);
        d.range = text (property, range);
        for (const auto& [key, predicate] : { std::pair { "default", defaultValue }, std::pair { "minimum", minimum }, std::pair { "maximum", maximum } })
        {
            auto* node = lilv_world_get (world, property, predicate, nullptr);
            d.literalTypes[key] = node == nullptr ? "missing"
                                : lilv_node_is_float (node) ? "float"
                                : lilv_node_is_int (node) ? "int"
                                : lilv_node_is_bool (node) ? "bool" : "other";
            lilv_node_free (node);
        }

        auto* points = lilv_world_find_nodes (world, property, scalePoint, nullptr);
        LILV_FOREACH (nodes, j, points)
        {
            const auto* point = lilv_nodes_get (points, j);
            d.points.push_back ({ text (point, label), number (point, value) });
        }
        lilv_nodes_free (points);
        std::sort (d.points.begin(), d.points.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });

        result.parameters[text (property, label)] = d;
    }
    lilv_nodes_free (properties);

    if (auto* person = lilv_world_get (world, plugin, maintainer, nullptr))
    {
        result.maintainerMailbox = text (person, mbox);
        lilv_node_free (person);
    }

    auto* presets = lilv_world_find_nodes (world, nullptr, appliesTo, plugin);
    LILV_FOREACH (nodes, i, presets)
        result.presetLabels.add (text (lilv_nodes_get (presets, i), label));
    lilv_nodes_free (presets);

    for (auto* n : { bundle, plugin, writable, label, value, minimum, maximum, scalePoint, unit, portProperty, logarithmic, maintainer, mbox,
                     range, defaultValue, appliesTo })
        lilv_node_free (n);
    lilv_world_free (world);
    return result;
}

juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}
} // namespace

TEST (HostLoad, Lv2ChoiceListsNameWhatThePluginPlaysForEachValue)
{
    const auto bundle = readBundle (lv2Path);
    ASSERT_EQ (bundle.parameters.size(), 609u);

    // The plug-in's own texts, from its VST3, where the host's normalised value is the plug-in's.
    juce::VST3PluginFormat format;
    juce::String error;
    auto vst3 = load (format, vst3Path, error);
    ASSERT_NE (vst3, nullptr) << error;

    int lists = 0, points = 0;
    for (auto* group : vst3->getParameterTree().getSubgroups (false))
    {
        for (auto* p : group->getParameters (true))
        {
            const auto name = p->getName (100);
            const auto found = bundle.parameters.find (name);
            ASSERT_NE (found, bundle.parameters.end()) << name;
            const auto& d = found->second;

            const auto steps = p->getNumSteps();
            if (! p->isDiscrete() || steps < 2 || steps >= 1000)
            {
                EXPECT_TRUE (d.points.empty()) << name;
                continue;
            }

            ASSERT_EQ ((int) d.points.size(), steps) << name;
            ++lists;

            for (size_t i = 0; i < d.points.size(); ++i)
            {
                const auto& [label, v] = d.points[i];
                EXPECT_GE (v, d.minimum) << name << " " << label;
                EXPECT_LE (v, d.maximum) << name << " " << label;
                if (i > 0)
                    EXPECT_GT (v, d.points[i - 1].second) << name << " " << label;

                // The instrument's choices are whole numbers from the minimum up, evenly spaced.
                const auto normalised = (v - d.minimum) / (d.maximum - d.minimum);
                EXPECT_EQ (p->getText (normalised, 100), label) << name << " at " << v;
                ++points;
            }
        }
    }

    EXPECT_EQ (lists, 75);
    EXPECT_GT (points, 400);
}

TEST (HostLoad, Lv2DescriptionHasUnitsAndHintsAndAMailAddress)
{
    const auto bundle = readBundle (lv2Path);
    EXPECT_EQ (bundle.maintainerMailbox, "mailto:support@vantik.example");

    struct Case { const char* name; const char* unit; bool logarithmic; };
    const Case cases[] {
        { "Filter Frequency", "http://lv2plug.in/ns/extensions/units#hz", true },
        { "LFO Rate", "http://lv2plug.in/ns/extensions/units#beat", true },
        { "VCA Attack", "http://lv2plug.in/ns/extensions/units#s", true },
        { "Delay Time L", "http://lv2plug.in/ns/extensions/units#beat", true },
        { "Reverb Mod Freq", "http://lv2plug.in/ns/extensions/units#hz", false },
        { "Output Gain", "", false },
        { "Osc1 Range", "", false },
    };

    for (const auto& c : cases)
    {
        const auto found = bundle.parameters.find (c.name);
        ASSERT_NE (found, bundle.parameters.end()) << c.name;
        EXPECT_EQ (found->second.unit, juce::String (c.unit)) << c.name;
        EXPECT_EQ (found->second.logarithmic, c.logarithmic) << c.name;
    }

    // Every modulator's own LFO rate: a period in beats, on a logarithmic scale.
    int rates = 0;
    for (const auto& [name, d] : bundle.parameters)
        if (name.endsWith ("LFO Rate"))
        {
            ++rates;
            EXPECT_EQ (d.unit, "http://lv2plug.in/ns/extensions/units#beat") << name;
            EXPECT_TRUE (d.logarithmic) << name;
        }
    EXPECT_EQ (rates, 37);
}

TEST (HostLoad, Lv2ParameterDefaultsAndRangesAreLiteralsOfTheParametersType)
{
    const auto bundle = readBundle (lv2Path);
    ASSERT_EQ (bundle.parameters.size(), 609u);

    const std::map<juce::String, juce::String> literalOfType {
        { "http://lv2plug.in/ns/ext/atom#Float", "float" },
        { "http://lv2plug.in/ns/ext/atom#Double", "float" },
        { "http://lv2plug.in/ns/ext/atom#Int", "int" },
        { "http://lv2plug.in/ns/ext/atom#Long", "int" },
        { "http://lv2plug.in/ns/ext/atom#Bool", "bool" },
    };

    int floats = 0;
    for (const auto& [name, d] : bundle.parameters)
    {
        const auto expected = literalOfType.find (d.range);
        ASSERT_NE (expected, literalOfType.end()) << name << ": range " << d.range;
        floats += expected->second == "float" ? 1 : 0;

        for (const auto& [key, type] : d.literalTypes)
            EXPECT_EQ (type, expected->second) << name << ": lv2:" << key;
    }
    EXPECT_EQ (floats, 609);
}

TEST (HostLoad, Lv2BundleListsNoNamelessPreset)
{
    // The plug-in's one program selects nothing, so the bundle describes no preset for it; any
    // preset it did describe would need a name for hosts to list.
    const auto bundle = readBundle (lv2Path);
    EXPECT_TRUE (bundle.presetLabels.isEmpty()) << "presets: \"" << bundle.presetLabels.joinIntoString ("\", \"") << "\"";

    // JUCE's LV2 hosting offers the bundle's presets as the instance's programs.
    juce::String error;
    auto instance = Lv2Hosting::get().create (error);
    ASSERT_NE (instance, nullptr) << error;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        EXPECT_TRUE (instance->getProgramName (i).isNotEmpty()) << "program " << i;
}

TEST (HostLoad, Lv2ChoicesSetFromTheirListsPlayWhatTheyName)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    using Choices = std::vector<std::pair<const char*, const char*>>; // parameter name, choice
    const auto play = [&] (const Choices& choices, std::initializer_list<int> notes, double seconds)
    {
        juce::String error;
        auto instance = Lv2Hosting::get().create (error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance == nullptr)
            return std::vector<float>();

        instance->setPlayConfigDetails (0, 2, rate, blockSize);
        instance->prepareToPlay (rate, blockSize);

        // As a host's generic control does: the list entry's value, sent to the plug-in.
        for (const auto& [parameterName, choice] : choices)
        {
            auto* p = findByName (*instance, parameterName);
            EXPECT_NE (p, nullptr) << parameterName;
            if (p == nullptr)
                return std::vector<float>();
            EXPECT_TRUE (p->getAllValueStrings().contains (choice)) << parameterName << ": " << p->getAllValueStrings().joinIntoString (", ");
            p->setValueNotifyingHost (p->getValueForText (choice));
        }

        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        const int total = (int) (seconds * rate);
        auto next = notes.begin();
        for (int done = 0; done < total; done += blockSize)
        {
            // One block to hand the choice over, then a note every 100 ms.
            juce::MidiBuffer midi;
            if (next != notes.end() && done >= blockSize + (int) (next - notes.begin()) * 4800)
                midi.addEvent (juce::MidiMessage::noteOn (1, *next++, (juce::uint8) 100), 0);
            buffer.clear();
            instance->processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        instance->releaseResources();
        return out;
    };

    // Osc1 Range: the only oscillator that sounds in a new instance, note 48 (130.8 Hz in "8").
    struct RangeCase { const char* choice; double hz; };
    for (const auto c : { RangeCase { "2", 523.25 }, RangeCase { "32", 32.70 }, RangeCase { "16", 65.41 } })
    {
        const auto out = play ({ { "Osc1 Range", c.choice } }, { 48 }, 1.5);
        ASSERT_FALSE (out.empty());
        const auto start = (size_t) (0.5 * rate), n = (size_t) rate;
        double mean = 0.0;
        for (size_t i = 0; i < n; ++i)
            mean += out[start + i];
        mean /= (double) n;
        EXPECT_NEAR (krvtest::zeroCrossingFrequency (out.data() + start, n, mean) * rate, c.hz, c.hz * 0.01) << "Osc1 Range " << c.choice;
    }

    // Polyphony, with Keyboard Mode "Poly" (a new instance plays legato): four notes within an octave,
    // 100 ms apart; the ones still sounding are the voices.
    struct VoicesCase { const char* choice; int sounding; };
    for (const auto c : { VoicesCase { "2", 2 }, VoicesCase { "16", 4 }, VoicesCase { "1", 1 } })
    {
        const int notes[] { 60, 62, 64, 66 };
        const auto out = play ({ { "Keyboard Mode", "Poly" }, { "Polyphony", c.choice } }, { notes[0], notes[1], notes[2], notes[3] }, 1.5);
        ASSERT_FALSE (out.empty());
        const auto start = (size_t) (1.0 * rate), n = (size_t) (rate / 3.0);

        std::vector<double> amplitudes;
        for (const auto note : notes)
            amplitudes.push_back (krvtest::sineAmplitude (out.data() + start, n, 440.0 * std::pow (2.0, (note - 69) / 12.0) / rate));
        const auto loudest = *std::max_element (amplitudes.begin(), amplitudes.end());
        ASSERT_GT (loudest, 0.01) << "Polyphony " << c.choice;

        int sounding = 0;
        for (const auto a : amplitudes)
            sounding += a > 0.3 * loudest ? 1 : 0;
        EXPECT_EQ (sounding, c.sounding) << "Polyphony " << c.choice;
        EXPECT_GT (amplitudes.back(), 0.3 * loudest) << "Polyphony " << c.choice << ": the last note played sounds";
    }
}

//==============================================================================
// "Set the voicing, then play a chord" as an offline bounce runs a new instance: faster than real
// time with no pause anywhere, Polyphony 16 and Keyboard Mode "Poly" (a new instance plays legato on
// 8 voices) with the first block, a sixteen-note chord eight blocks later. Each render runs in a
// process of its own (krv_host_tests --render-voicing), as a bounce does: instances made one after
// another in one process get fresh drift seeds each, so only renders of fresh processes can match.
namespace
{
constexpr int voicingChordBlock = 8, voicingBlocks = voicingChordBlock + 48, voicingBlockSize = 512;
constexpr double voicingRate = 48000.0;

std::vector<int> voicingChord()
{
    // Rising: the notes that are stolen or cut short in legato are the lower ones, whose fundamentals
    // no other note's harmonics reach.
    std::vector<int> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back (36 + 3 * i);
    return notes;
}

/** Renders "set the voicing, then the chord" through the format's hosting; the left channel. */
std::vector<float> renderVoicingThenChord (const juce::String& formatName, juce::String& error)
{
    auto instance = createInstance (formatName, error);
    if (instance == nullptr)
        return {};

    instance->setPlayConfigDetails (0, 2, voicingRate, voicingBlockSize);
    instance->prepareToPlay (voicingRate, voicingBlockSize);

    auto* polyphony = findByName (*instance, "Polyphony");
    auto* mode = findByName (*instance, "Keyboard Mode");
    if (polyphony == nullptr || mode == nullptr)
    {
        error = "no Polyphony or Keyboard Mode parameter";
        return {};
    }
    polyphony->setValueNotifyingHost (polyphony->getValueForText ("16"));
    mode->setValueNotifyingHost (mode->getValueForText ("Poly"));

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, voicingBlockSize);
    for (int b = 0; b < voicingBlocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == voicingChordBlock)
            for (const auto note : voicingChord())
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        buffer.clear();
        instance->processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + voicingBlockSize);
    }
    instance->releaseResources();
    return out;
}

/** The child's side: renders and writes the samples into the file, raw. */
int renderVoicingIntoFile (const juce::String& formatName, const juce::File& file)
{
    juce::String error;
    const auto out = renderVoicingThenChord (formatName, error);
    if (out.empty())
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }
    return file.replaceWithData (out.data(), out.size() * sizeof (float)) ? 0 : 1;
}
} // namespace

TEST_P (HostedFormat, VoicingSetJustBeforeAChordIsInForceForItInEveryRender)
{
    constexpr int renders = 20, atOnce = 4;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    std::vector<std::vector<float>> outs;
    for (int first = 0; first < renders; first += atOnce)
    {
        // A few processes at a time; each waited for until it ends, whatever it takes.
        std::vector<std::unique_ptr<juce::ChildProcess>> children;
        for (int r = first; r < std::min (renders, first + atOnce); ++r)
        {
            children.push_back (std::make_unique<juce::ChildProcess>());
            const auto file = folder.getFile().getChildFile ("render" + juce::String (r));
            ASSERT_TRUE (children.back()->start (juce::StringArray { self.getFullPathName(), "--render-voicing", GetParam(),
                                                                     file.getFullPathName(), vst3Path, lv2Path }))
                << "render " << r;
        }
        for (size_t i = 0; i < children.size(); ++i)
        {
            const auto output = children[i]->readAllProcessOutput(); // returns once the process has ended
            const int r = first + (int) i;
            ASSERT_EQ (children[i]->getExitCode(), 0u) << "render " << r << ": " << output;

            juce::MemoryBlock data;
            ASSERT_TRUE (folder.getFile().getChildFile ("render" + juce::String (r)).loadFileAsData (data));
            const auto* samples = static_cast<const float*> (data.getData());
            outs.emplace_back (samples, samples + data.getSize() / sizeof (float));
        }
    }
    folder.getFile().deleteRecursively();
    ASSERT_EQ (outs.size(), (size_t) renders);

    // The held chord, past the attack.
    const auto notes = voicingChord();
    const auto start = (size_t) (voicingChordBlock * voicingBlockSize) + (size_t) (0.25 * voicingRate);
    const auto n = (size_t) (0.25 * voicingRate);
    int incomplete = 0, different = 0;
    for (int r = 0; r < renders; ++r)
    {
        const auto& out = outs[(size_t) r];
        ASSERT_EQ (out.size(), (size_t) (voicingBlocks * voicingBlockSize)) << "render " << r;

        std::vector<double> amplitudes;
        for (const auto note : notes)
            amplitudes.push_back (krvtest::sineAmplitude (out.data() + start, n, 440.0 * std::pow (2.0, (note - 69) / 12.0) / voicingRate));
        const auto loudest = *std::max_element (amplitudes.begin(), amplitudes.end());
        int sounding = 0;
        for (const auto a : amplitudes)
            sounding += a > 0.1 * loudest ? 1 : 0;
        if (sounding != (int) notes.size())
        {
            ++incomplete;
            ADD_FAILURE() << GetParam() << " render " << r << ": " << sounding << " of " << notes.size() << " notes sound, RMS "
                          << krvtest::rms (out.data() + start, n);
        }

        // Within the golden renders' tolerance, a millionth of the peak: a voice that rests adds
        // nothing, one that is awake adds its denormal guard (about 4e-20), and a value the host's
        // message thread announces wakes the voices whenever it comes. A voicing that missed the chord
        // changes the render by a large part of its peak.
        float largest = 0.0f, peak = 0.0f;
        size_t firstDifference = out.size();
        for (size_t i = 0; i < out.size(); ++i)
        {
            largest = std::max (largest, std::abs (out[i] - outs[0][i]));
            peak = std::max (peak, std::abs (outs[0][i]));
            if (out[i] != outs[0][i])
                firstDifference = std::min (firstDifference, i);
        }
        if (largest > 1.0e-6f * peak)
        {
            ++different;
            ADD_FAILURE() << GetParam() << " render " << r << " differs from the first by up to " << largest << " from sample "
                          << firstDifference << " (the chord starts at " << voicingChordBlock * voicingBlockSize << ")";
        }
    }
    EXPECT_EQ (incomplete, 0) << GetParam();
    EXPECT_EQ (different, 0) << GetParam();
}

TEST (HostLoad, Lv2HostHearsEveryValueOfANewInstance)
{
    // A host that asks a new instance for its values (as Ardour does) must get them all, and the
    // right ones: the plug-in sends every value with its first block.
    juce::String error;
    auto instance = Lv2Hosting::get().create (error);
    ASSERT_NE (instance, nullptr) << error;

    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float value) override { values[index] = value; }
        void parameterGestureChanged (int, bool) override {}
        std::map<int, float> values;
    } heard;

    juce::Array<juce::AudioProcessorParameter*> own;
    for (auto* group : instance->getParameterTree().getSubgroups (false))
        own.addArray (group->getParameters (true));
    ASSERT_EQ (own.size(), 609);

    // Listening from the first block on: what the hosting itself sets while preparing is not heard.
    instance->setPlayConfigDetails (0, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);
    for (auto* p : own)
        p->addListener (&heard);
    // The plug-in tells them from its own message thread: blocks run until every value is heard (or
    // for a minute at the most).
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (heard.values.size() < (size_t) own.size() && juce::Time::getMillisecondCounterHiRes() < giveUp)
    {
        instance->processBlock (buffer, midi);
        juce::Thread::sleep (5);
    }

    int missing = 0;
    for (auto* p : own)
    {
        const auto found = heard.values.find (p->getParameterIndex());
        if (found == heard.values.end())
        {
            ADD_FAILURE() << "not heard: " << p->getName (100);
            ++missing;
            continue;
        }
        EXPECT_NEAR (found->second, p->getDefaultValue(), 1.0e-4f) << p->getName (100); // the default as written in the description
    }
    EXPECT_EQ (missing, 0);

    for (auto* p : own)
        p->removeListener (&heard);
    instance->releaseResources();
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

    // One render of VoicingSetJustBeforeAChordIsInForceForItInEveryRender: FORMAT OUT_FILE VST3 LV2.
    if (argc == 6 && juce::String (argv[1]) == "--render-voicing")
    {
        vst3Path = argv[4];
        lv2Path = argv[5];
        juce::ScopedJuceInitialiser_GUI juce;
        return renderVoicingIntoFile (argv[2], juce::File (argv[3]));
    }

    ::testing::InitGoogleTest (&argc, argv);

    if (argc < 3 || argc > 4)
    {
        std::fprintf (stderr, "usage: krv_host_tests VST3_BUNDLE LV2_BUNDLE [URI_OF_ANOTHER_INSTALLED_LV2]\n");
        return 2;
    }

    installNoOpXErrorHandler();
    vst3Path = argv[1];
    lv2Path = argv[2];
    if (argc == 4)
        decoyLv2Uri = argv[3];

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
