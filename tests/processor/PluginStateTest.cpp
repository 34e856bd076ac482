// The plug-in state (getStateInformation, setStateInformation): format, round trip, hostile data.
#include "Paths.h"
#include "PluginProcessor.h"
#include "support/TestSupport.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace SN = Constants::StateNodes;

namespace
{
juce::MemoryBlock save (KRVAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::MemoryBlock binaryXml (const juce::String& text)
{
    juce::XmlElement dummy ("x");
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return block;
}

float value (KRVAudioProcessor& p, const juce::String& id) { return p.getValueTreeState().getParameter (id)->getValue(); }
void set (KRVAudioProcessor& p, const juce::String& id, float v) { p.getValueTreeState().getParameter (id)->setValueNotifyingHost (v); }

struct PluginState : ::testing::Test
{
    void TearDown() override { Paths::getPluginPropertiesFile().deleteFile(); }
};
} // namespace

TEST_F (PluginState, SavedBlockIsTheFrameworksBinaryXml)
{
    KRVAudioProcessor p;
    const auto block = save (p);
    ASSERT_GT (block.getSize(), 9u);
    const auto* b = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (b[0], 0x56);
    EXPECT_EQ (b[1], 0x43);
    EXPECT_EQ (b[2], 0x32);
    EXPECT_EQ (b[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (b[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) b + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE>"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.contains ("<metadata")); // no patch is current yet
    EXPECT_TRUE (text.contains ("<parameter_data"));
    EXPECT_TRUE (text.contains ("<macro_data"));
    EXPECT_TRUE (text.contains ("<processor_data"));
    EXPECT_TRUE (Paths::getPluginPropertiesFile().existsAsFile()); // saving rewrites the properties file
}

TEST_F (PluginState, RoundTripRestoresParametersMacrosCurvesAndLocks)
{
    juce::MemoryBlock block;
    {
        KRVAudioProcessor a;
        set (a, "FilterFrequency", 0.3f);
        set (a, "Osc2Waveform", 1.0f);
        set (a, "ReverbMix", 0.8f);
        a.getMacroManager().getMacroParameter ("macro2")->getMappingTree().appendChild (
            juce::ValueTree ("mapping", { { "id", "FilterFrequency" }, { "amount", 0.25 } }), nullptr);
        a.getMidiModCurves().tree.appendChild (juce::ValueTree ("c", { { "id", "FilterFrequency" }, { "curve", 7 } }), nullptr);
        a.getProcessorTree().setProperty (SN::ReverbLock, true, nullptr);
        block = save (a);
    }

    KRVAudioProcessor b;
    b.prepareToPlay (48000.0, 256); // the processor hears patch changes once prepared
    b.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_NEAR (value (b, "FilterFrequency"), 0.3f, 1e-6f);
    EXPECT_EQ (value (b, "Osc2Waveform"), 1.0f);
    EXPECT_NEAR (value (b, "ReverbMix"), 0.8f, 1e-6f);
    EXPECT_EQ (b.getMacroManager().getMacroParameter ("macro2")->getMappingTree().getNumChildren(), 1);
    ASSERT_EQ (b.getMidiModCurves().tree.getNumChildren(), 1);
    EXPECT_EQ ((int) b.getMidiModCurves().tree.getChild (0)["curve"], 7);
    EXPECT_TRUE (vantik::ProcessorParameterBase::isLocked (b.getValueTreeState().getParameter ("ReverbMix")));

    krvtest::drainMessages(); // the patch change reaches the processor on the message thread
    EXPECT_TRUE (b.isPatchCallbackPending());
}

TEST_F (PluginState, CurvesAndTheProcessorTreeAreFoundAsSpecified)
{
    KRVAudioProcessor p;
    p.getMidiModCurves().tree.appendChild (juce::ValueTree ("c", { { "id", "OutputPan" }, { "curve", 3 } }), nullptr);

    // An empty curve element keeps the curves; a differently cased one is not curves; the processor element is found in any case.
    p.setStateInformation (binaryXml ("<state><parameter_data/><curve_data/><Processor_Data DelayLock=\"1\" GlobalTempo=\"120\"/></state>").getData(),
                           (int) binaryXml ("<state><parameter_data/><curve_data/><Processor_Data DelayLock=\"1\" GlobalTempo=\"120\"/></state>").getSize());
    EXPECT_EQ ((int) p.getMidiModCurves().tree.getChild (0)["curve"], 3);
    EXPECT_EQ (p.getProcessorTree()["DelayLock"].toString(), "1");

    const auto curves = binaryXml ("<STATE><Curve_Data><c id=\"X\" curve=\"1\"/></Curve_Data><curve_data><c id=\"Y\" curve=\"2\"/></curve_data></STATE>");
    p.setStateInformation (curves.getData(), (int) curves.getSize());
    ASSERT_EQ (p.getMidiModCurves().tree.getNumChildren(), 1);
    EXPECT_EQ (p.getMidiModCurves().tree.getChild (0)["id"].toString(), "Y");
}

TEST_F (PluginState, HostileOrForeignDataChangesNothing)
{
    KRVAudioProcessor p;
    set (p, "FilterFrequency", 0.42f);
    const auto good = save (p);

    juce::String deep;
    for (int i = 0; i < 100000; ++i)
        deep << "<a>";

    std::vector<juce::MemoryBlock> bad {
        juce::MemoryBlock (good.getData(), 8),
        binaryXml ("<NOTSTATE><parameter_data><PARAM id=\"FilterFrequency\" value=\"0.9\"/></parameter_data></NOTSTATE>"),
        binaryXml ("<STATE><parameter_data><PARAM id=\"FilterFrequency\" value=\"0.9\""),
        binaryXml ("<!DOCTYPE x [<!ENTITY e \"y\">]><STATE><parameter_data><PARAM id=\"FilterFrequency\" value=\"0.9\"/></parameter_data></STATE>"),
        binaryXml ("<STATE>" + deep + "</STATE>"),
    };

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    bad.push_back (wrongMagic);

    auto zeroLength = good;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    bad.push_back (zeroLength);

    for (auto& block : bad)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_NEAR (value (p, "FilterFrequency"), 0.42f, 1e-6f);
    }

    p.setStateInformation (nullptr, 0);

    // Random cuts and bit flips of a real state never crash.
    juce::Random r (5);
    for (int i = 0; i < 200; ++i)
    {
        auto mutated = good;
        auto* d = static_cast<juce::uint8*> (mutated.getData());
        for (int k = 0; k < 4; ++k)
            d[r.nextInt ((int) mutated.getSize())] ^= (juce::uint8) (1 << r.nextInt (8));
        p.setStateInformation (mutated.getData(), r.nextInt ((int) mutated.getSize()) + 1);
    }
    SUCCEED();
}

TEST_F (PluginState, MacroAmountsThatAreNotNumbersAreDroppedAndOthersClamped)
{
    juce::MemoryBlock block;
    {
        KRVAudioProcessor a;
        auto& tree = a.getMacroManager().getMacroParameter ("macro1")->getMappingTree();
        for (auto* id : { "FilterFrequency", "FilterEmphasis", "ReverbMix", "DelayAmount" })
            tree.appendChild (juce::ValueTree ("mapping", { { "id", id }, { "amount", 0.5 } }), nullptr);
        block = save (a);
    }
    // A host's state is outside input: amounts as a damaged or hostile file may carry them.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    auto* macro = xml->getChildByName ("macro_data")->getChildByName ("macro1");
    ASSERT_NE (macro, nullptr);
    const char* amounts[] = { "nan", "1e400", "5", "-0.25" };
    int i = 0;
    for (auto* mapping : macro->getChildIterator())
        mapping->setAttribute ("amount", amounts[i++]);
    block.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, block);

    KRVAudioProcessor b;
    b.setStateInformation (block.getData(), (int) block.getSize());
    krvtest::drainMessages();

    const auto tree = b.getMacroManager().getMacroParameter ("macro1")->getMappingTree();
    std::map<juce::String, double> restored;
    for (const auto& mapping : tree)
        restored[mapping["id"].toString()] = (double) mapping["amount"];
    const std::map<juce::String, double> expected { { "ReverbMix", 1.0 }, { "DelayAmount", -0.25 } }; // "1e400" reads as infinity
    EXPECT_EQ (restored, expected);
}

TEST_F (PluginState, RestoreFromAHostThread)
{
    KRVAudioProcessor a;
    set (a, "FilterEmphasis", 0.66f);
    const auto block = save (a);

    KRVAudioProcessor b;
    b.getProcessorTree().setProperty (SN::DelayLock, false, nullptr);
    auto stateWithLock = save (a);
    {
        // Make the saved state lock the delay, to see when the processor tree arrives.
        auto xml = juce::AudioProcessor::getXmlFromBinary (stateWithLock.getData(), (int) stateWithLock.getSize());
        xml->getChildByName ("processor_data")->setAttribute ("DelayLock", 1);
        stateWithLock.reset();
        juce::AudioProcessor::copyXmlToBinary (*xml, stateWithLock);
    }

    std::thread host ([&] { b.setStateInformation (stateWithLock.getData(), (int) stateWithLock.getSize()); });
    host.join();

    // The values are set at once; the trees follow on the message thread.
    EXPECT_NEAR (value (b, "FilterEmphasis"), 0.66f, 1e-6f);
    EXPECT_FALSE (vantik::ProcessorParameterBase::isLocked (b.getValueTreeState().getParameter ("DelayAmount")));
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return vantik::ProcessorParameterBase::isLocked (b.getValueTreeState().getParameter ("DelayAmount")); }));

    // A processor gone before the message thread runs is not touched.
    auto doomed = std::make_unique<KRVAudioProcessor>();
    std::thread late ([&] { doomed->setStateInformation (stateWithLock.getData(), (int) stateWithLock.getSize()); });
    late.join();
    doomed.reset();
    krvtest::drainMessages();
}

TEST_F (PluginState, EveryPatchParameterSurvivesAHostStateRoundTrip)
{
    juce::MemoryBlock block;
    std::vector<std::pair<juce::String, float>> expected;
    {
        KRVAudioProcessor a;
        int i = 0;
        for (auto* p : dynamic_cast<juce::AudioProcessor&> (a).getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ASSERT_NE (ranged, nullptr);
            ranged->setValueNotifyingHost ((float) ((i++ * 37) % 101) / 100.0f);
            if (ranged->getParameterID() == "EnvType")
                ranged->setValueNotifyingHost (1.0f); // four-stage envelopes: the release times load as saved
            auto* flags = vantik::ProcessorParameterBase::of (ranged);
            if (flags == nullptr || flags->loadsFromPatch.load()) // pitch bend, mod wheel and hold are performance, not state
                expected.emplace_back (ranged->getParameterID(), ranged->getValue());
        }
        block = save (a);
    }

    ASSERT_EQ (expected.size(), 609u - 3u);
    KRVAudioProcessor b;
    b.setStateInformation (block.getData(), (int) block.getSize());
    for (auto& [id, v] : expected)
        EXPECT_NEAR (value (b, id), v, 1e-6f) << id;
}

TEST_F (PluginState, ANewInstanceStartsWithTheFactoryInitPatch)
{
    const juce::File factory (Paths::getPathToPresetsFolder());
    {
        KRVAudioProcessor a;
        set (a, "FilterFrequency", 0.3f);
        const juce::ValueTree request ("r", { { "name", KRVAudioProcessor::firstPatchName }, { "collection", "Factory" } });
        ASSERT_TRUE (a.getPatchManager()->savePatch (request, factory.getFullPathName()).wasOk());
    }
    Paths::getMetadataLibraryFile().deleteFile(); // the next instance scans the folders afresh

    KRVAudioProcessor b;
    krvtest::drainMessages();
    EXPECT_EQ (b.getPatchManager()->currentMetadata["name"].toString(), "Init");
    EXPECT_NEAR (value (b, "FilterFrequency"), 0.3f, 1e-6f);

    factory.deleteRecursively();
    Paths::getMetadataLibraryFile().deleteFile();
}

namespace
{
/** A saved state of a fresh instance with one parameter, a macro mapping, a curve, the tempo and the
    metadata name set, so that every part of a state tells which state it came from. */
juce::MemoryBlock distinctState (const juce::String& name, float emphasis, double tempo)
{
    KRVAudioProcessor a;
    set (a, "FilterEmphasis", emphasis);
    a.getMacroManager().getMacroParameter ("macro3")->getMappingTree().appendChild (
        juce::ValueTree ("mapping", { { "id", "FilterEmphasis" }, { "amount", (double) emphasis } }), nullptr);
    a.getMidiModCurves().tree.appendChild (juce::ValueTree ("c", { { "id", "FilterEmphasis" }, { "curve", name } }), nullptr);
    a.getProcessorTree().setProperty (SN::GlobalTempo, tempo, nullptr);

    auto block = save (a);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    auto* metadata = xml->getChildByName ("metadata");
    if (metadata == nullptr)
    {
        metadata = new juce::XmlElement ("metadata");
        xml->insertChildElement (metadata, 0);
    }
    metadata->setAttribute ("name", name);
    block.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

/** What a saved state says about where it came from: metadata name, emphasis, macro amount, curve, tempo. */
struct Signature
{
    juce::String name, curve;
    float emphasis = -1.0f;
    double amount = -1.0, tempo = -1.0;

    static Signature of (const juce::MemoryBlock& block)
    {
        Signature s;
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        if (xml == nullptr)
            return s;
        if (auto* m = xml->getChildByName ("metadata"))
            s.name = m->getStringAttribute ("name");
        if (auto* params = xml->getChildByName ("parameter_data"))
            for (auto* p : params->getChildIterator())
                if (p->getStringAttribute ("id") == "FilterEmphasis")
                    s.emphasis = (float) p->getDoubleAttribute ("value");
        if (auto* macros = xml->getChildByName ("macro_data"))
            if (auto* macro = macros->getChildByName ("macro3"))
                if (auto* mapping = macro->getFirstChildElement())
                    s.amount = mapping->getDoubleAttribute ("amount");
        if (auto* curves = xml->getChildByName ("curve_data"))
            if (auto* c = curves->getFirstChildElement())
                s.curve = c->getStringAttribute ("curve");
        if (auto* tree = xml->getChildByName ("processor_data"))
            s.tempo = tree->getDoubleAttribute ("GlobalTempo");
        return s;
    }

    bool sameSourceAs (const Signature& o) const
    {
        return name == o.name && curve == o.curve && std::abs (emphasis - o.emphasis) < 1e-6f && std::abs (amount - o.amount) < 1e-9;
    }
};
} // namespace

TEST_F (PluginState, AStateSavedRightAfterAHostThreadRestoreIsTheRestoredState)
{
    const auto restored = distinctState ("Restored", 0.7f, 97.0);
    const auto expected = Signature::of (restored);
    ASSERT_EQ (expected.name, "Restored");

    KRVAudioProcessor b;
    set (b, "FilterEmphasis", 0.1f);

    // Restore and save on a host thread before the message thread has applied any tree.
    juce::MemoryBlock savedBeforeApplied;
    std::thread host ([&] {
        b.setStateInformation (restored.getData(), (int) restored.getSize());
        b.getStateInformation (savedBeforeApplied);
    });
    host.join();

    const auto early = Signature::of (savedBeforeApplied);
    EXPECT_TRUE (early.sameSourceAs (expected)) << early.name << " " << early.curve << " " << early.emphasis << " " << early.amount;
    EXPECT_EQ (early.tempo, 97.0);

    // Once applied, a save from any thread gives the same.
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return (double) b.getProcessorTree()[SN::GlobalTempo] == 97.0; }));
    juce::MemoryBlock savedLater;
    std::thread again ([&] { b.getStateInformation (savedLater); });
    again.join();
    EXPECT_TRUE (Signature::of (savedLater).sameSourceAs (expected));
    EXPECT_TRUE (Signature::of (save (b)).sameSourceAs (expected));

    // A change made on the message thread reaches saves from other threads after one turn of the loop.
    b.getProcessorTree().setProperty (SN::GlobalTempo, 111.0, nullptr);
    krvtest::pump (20);
    juce::MemoryBlock afterChange;
    std::thread third ([&] { b.getStateInformation (afterChange); });
    third.join();
    EXPECT_EQ (Signature::of (afterChange).tempo, 111.0);
}

TEST_F (PluginState, SavesOnAHostThreadRaceNeitherTheTempoTimerNorRestores)
{
    // Run under the thread sanitizer this shows that saving reads no tree another thread changes;
    // in any build each save must be one whole state, never one state's values with another's trees.
    const auto stateA = distinctState ("A", 0.2f, 90.0), stateB = distinctState ("B", 0.8f, 150.0);
    const auto a = Signature::of (stateA), b = Signature::of (stateB);

    KRVAudioProcessor p;
    p.setStateInformation (stateA.getData(), (int) stateA.getSize());

    // The host tempo moves every block, so the message thread keeps writing "GlobalTempo".
    struct MovingTempo : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (100.0 + (double) (++blocks % 7));
            return info;
        }
        mutable int blocks = 0;
    } head;
    p.setPlayHead (&head);
    p.setPlayConfigDetails (0, 2, 48000.0, 64);
    p.prepareToPlay (48000.0, 64);

    std::atomic<bool> stop { false };
    std::atomic<int> savesDone { 0 }, restoresDone { 0 }, mixed { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            p.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });
    std::thread saver ([&] {
        for (int i = 0; i < 150; ++i)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            const auto s = Signature::of (block);
            if (! s.sameSourceAs (a) && ! s.sameSourceAs (b))
                ++mixed;
            ++savesDone;
        }
    });
    std::thread restorer ([&] {
        for (int i = 0; i < 60; ++i)
        {
            const auto& state = i % 2 == 0 ? stateB : stateA;
            p.setStateInformation (state.getData(), (int) state.getSize());
            ++restoresDone;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // The bound only catches a hang: under ThreadSanitizer on a busy machine the 210 calls have taken
    // up to three minutes.
    const bool finished = krvtest::pumpUntil ([&] { return savesDone.load() == 150 && restoresDone.load() == 60; }, 600000);
    saver.join();
    restorer.join();
    stop.store (true);
    audio.join();
    krvtest::pump (20);
    p.setPlayHead (nullptr);

    EXPECT_TRUE (finished);
    EXPECT_EQ (mixed.load(), 0);
}

TEST_F (PluginState, ASaveOffTheMessageThreadWritesNoTreeOfTheMessageThread)
{
    // The parameter tree (with its undo steps and listeners) and the properties file belong to the
    // message thread: a host thread's save reads the parameters and leaves the file to the message thread.
    KRVAudioProcessor p;
    auto* undo = p.getValueTreeState().undoManager;
    ASSERT_NE (undo, nullptr);
    krvtest::pump (50);
    undo->clearUndoHistory();
    Paths::getPluginPropertiesFile().deleteFile();

    struct Changes : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
        int count = 0;
    } changes;
    p.getValueTreeState().state.addListener (&changes);

    set (p, "FilterEmphasis", 0.42f); // not in the tree yet: the tree follows on the message thread's timer
    juce::MemoryBlock block;
    std::thread host ([&] { p.getStateInformation (block); });
    host.join();

    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (undo->getNumActionsInCurrentTransaction(), 0);
    EXPECT_FALSE (undo->canUndo());
    EXPECT_NEAR (Signature::of (block).emphasis, 0.42f, 1e-6f);
    EXPECT_FALSE (Paths::getPluginPropertiesFile().existsAsFile());
    EXPECT_TRUE (krvtest::pumpUntil ([] { return Paths::getPluginPropertiesFile().existsAsFile(); }));
    p.getValueTreeState().state.removeListener (&changes);
}

TEST_F (PluginState, AHostThatRestoresAndDestroysOnItsOwnThreadLeavesNoCallbackBehind)
{
    // As JUCE's LV2 wrapper does in a host of its own: the processor is made, restored and destroyed
    // on the host's thread while the message thread keeps running the trees' restore. A callback
    // must either finish before the destructor goes on or never touch the processor (the sanitizer
    // build reports a use after free otherwise).
    juce::MemoryBlock state;
    {
        KRVAudioProcessor p;
        set (p, ParameterIDs::FilterFrequency, 0.3f);
        state = save (p);
    }

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 12; ++i)
        {
            auto p = std::make_unique<KRVAudioProcessor>();
            p->setStateInformation (state.getData(), (int) state.getSize());
            if (i % 2 == 0)
                std::this_thread::yield();
            p.reset();
        }
        done = true;
    });
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    host.join();
    EXPECT_TRUE (krvtest::drainMessages());
}

TEST_F (PluginState, ARestoreOnAHostThreadAnnouncesNoMacroBackToTheHostFromTheMessageThread)
{
    // The host is still inside its restore (JUCE's VST3 wrapper flags it on the host's thread) while
    // the message thread applies the restored mappings: telling the host about the macros from
    // there races with it, and the host set those values itself.
    juce::MemoryBlock state;
    {
        KRVAudioProcessor source;
        for (auto [macro, destination] : { std::pair { "macro1", "FilterFrequency" }, std::pair { "macro3", "ReverbMix" } })
            source.getMacroManager().getMacroParameter (macro)->getMappingTree().appendChild (
                juce::ValueTree (vantik::MacroProcessorParameter::mappingType,
                                 { { vantik::MacroProcessorParameter::idProperty, destination },
                                   { vantik::MacroProcessorParameter::amountProperty, 0.3 } }),
                nullptr);
        source.getMacroManager().getMacroParameter ("macro2")->getMappingTree().setProperty ("name", "Air", nullptr);
        state = save (source);
    }

    KRVAudioProcessor p;
    struct Announcements : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            if (macros.contains (index) && juce::MessageManager::existsAndIsCurrentThread())
                ++fromMessageThread;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        juce::Array<int> macros;
        std::atomic<int> fromMessageThread { 0 };
    } host;
    for (auto& id : p.getMacroManager().getMacroIDs())
        host.macros.add (p.getMacroManager().getMacroParameter (id)->getParameterIndex());
    p.addListener (&host);

    std::thread restore ([&] { p.setStateInformation (state.getData(), (int) state.getSize()); });
    restore.join();
    auto& macro3 = *p.getMacroManager().getMacroParameter ("macro3");
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return macro3.getMappingAmount ("ReverbMix") == 0.3f; }));
    EXPECT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (host.fromMessageThread.load(), 0);
    EXPECT_EQ (p.getMacroManager().getMacroParameter ("macro2")->getMappingTree()["name"].toString(), "Air");

    // A mapping edited on the message thread (the editor) still announces its macro.
    macro3.setMappingAmount ("ReverbMix", 0.5f);
    EXPECT_GT (host.fromMessageThread.load(), 0);
    p.removeListener (&host);
}
