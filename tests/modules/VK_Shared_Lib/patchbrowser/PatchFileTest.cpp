// Patch files: the exact bytes written, the round trip through the parameter tree, names that try
// to leave their folder, and hostile or damaged files offered for loading.

#include "PatchTestSupport.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"

using namespace krvtest;

namespace
{
// Tests patch saving and loading from end to end. A manager built over a parameter tree writes a
// save request to an XML file whose exact bytes are pinned, and loading that file back must
// restore every normalised value and macro mapping. Further cases pass patch names through the
// file-name rules and check that no file lands outside the target folder. Others offer malformed,
// oversized, truncated and bit-flipped files, which must be refused without touching the current
// patch, the parameters or the listener. The file helpers are also tested directly: the full-path
// rule, the markup structure check, byte-bounded file-name stems and the XML-name check before
// writing, while testRoot climbs three levels above the settings folder so the escape check can
// walk every file the tests could have created.
juce::File testRoot() { return Paths::getSettingsFolder().getParentDirectory().getParentDirectory().getParentDirectory(); }

// Reads the raw bytes and decodes them as UTF-8 without normalising line ends, so a comparison
// sees the CRLF endings and every written digit exactly.
juce::String fileBytes (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return juce::String::fromUTF8 ((const char*) data.getData(), (int) data.getSize());
}

// Maps each ranged parameter's identifier to its normalised value and skips parameters that are
// not RangedAudioParameter; because std::map is ordered, two snapshots compare equal only when all
// ids and values match.
std::map<juce::String, float> parameterValues (TreeHolder& holder)
{
    std::map<juce::String, float> values;
    for (auto* p : holder.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}
} // namespace

TEST_F (PatchStorageTest, SavedFileHasExactlyTheExpectedBytes)
{
    TreeHolder holder { patchLayout() };
    FakeMacros macros;
    // Macro 1 gets two mappings, one with a negative amount, so the expected file shows both signs
    // under macro1.
    macros.addMapping (1, "FilterFrequency", 0.5);
    macros.addMapping (1, "Osc2Detune", -0.25);
    auto manager = makeManager (holder);
    manager->setMacroManager (&macros);

    holder.set ("FilterFrequency", 0.5f);
    holder.set ("Osc2Detune", 0.75f);
    // 3/6 puts the wave selector exactly halfway, which is why the file records 0.5 for it.
    holder.set ("Osc1Wave", 3.0f / 6.0f);
    holder.set ("DelayState", 1.0f);
    holder.set ("VcaRelease", 0.0f);

    // The request mixes fields the file keeps with ones it drops: types1 and types4 join as
    // "Warm,Wide," with a comma after each entry, timbres0 becomes "Bright,", the empty notes
    // stays as an empty attribute, and path never reaches the file, which goes into the folder
    // passed to savePatch instead.
    juce::ValueTree request ("SaveRequest", { { "name", "Golden Pad" }, { "author", "Vantik" }, { "collection", "Factory" },
                                              { "category", "Pad" }, { "types1", "Warm" }, { "types4", "Wide" }, { "timbres0", "Bright" },
                                              { "favourite", true }, { "notes", "" }, { "macro_label1", "Cutoff" }, { "macro_label3", "Drive" },
                                              { "path", "/elsewhere/x.xml" } });
    // This deep copy lets the test prove that savePatch leaves the request it was given
    // unmodified.
    const auto requestBefore = request.createCopy();

    const auto result = manager->savePatch (request, userFolder().getFullPathName());
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    // The expected bytes pin CRLF line ends, the wrapped metadata attributes, PARAM entries sorted
    // by identifier with PitchBend present at 0.5 though never set, values written with full
    // double digits, and all four macro slots, with empty names for the unlabelled slots 2 and 4.
    const char* expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<patch>\r\n"
        "  <metadata name=\"Golden Pad\" author=\"Vantik\" collection=\"Factory\" notes=\"\"\r\n"
        "            category=\"Pad\" types=\"Warm,Wide,\" timbres=\"Bright,\" favourite=\"1\"\r\n"
        "            instrument=\"Korvalinde2\"/>\r\n"
        "  <parameter_data>\r\n"
        "    <PARAM id=\"DelayState\" value=\"1.0\"/>\r\n"
        "    <PARAM id=\"FilterFrequency\" value=\"0.4999999701976776\"/>\r\n"
        "    <PARAM id=\"Osc1Wave\" value=\"0.5\"/>\r\n"
        "    <PARAM id=\"Osc2Detune\" value=\"0.75\"/>\r\n"
        "    <PARAM id=\"PitchBend\" value=\"0.5\"/>\r\n"
        "    <PARAM id=\"VcaRelease\" value=\"0.0\"/>\r\n"
        "  </parameter_data>\r\n"
        "  <macro_data>\r\n"
        "    <macro1 name=\"Cutoff\">\r\n"
        "      <Mapping id=\"FilterFrequency\" amount=\"0.5\"/>\r\n"
        "      <Mapping id=\"Osc2Detune\" amount=\"-0.25\"/>\r\n"
        "    </macro1>\r\n"
        "    <macro2 name=\"\"/>\r\n"
        "    <macro3 name=\"Drive\"/>\r\n"
        "    <macro4 name=\"\"/>\r\n"
        "  </macro_data>\r\n"
        "</patch>\r\n";

    // The file name is the patch name plus .xml inside the folder argument, not the path carried
    // in the request.
    const auto file = userFolder().getChildFile ("Golden Pad.xml");
    EXPECT_EQ (fileBytes (file), juce::String (expected));

    // The caller's request is untouched, the live macros took the labels, and the saved file is
    // now the current patch, loaded straight back through the library.
    EXPECT_TRUE (request.isEquivalentTo (requestBefore));
    // Labels from the request were pushed into the live macros; slot 2 had no label and stays
    // empty.
    EXPECT_EQ (macros.name (1), "Cutoff");
    EXPECT_EQ (macros.name (2), "");
    EXPECT_EQ (macros.name (3), "Drive");
    EXPECT_EQ (manager->currentPatchPath, file.getFullPathName());
    EXPECT_EQ (manager->currentMetadata["name"].toString(), "Golden Pad");
    EXPECT_TRUE (manager->mdlManager.findPatch ("Golden Pad").isValid());
}

TEST_F (PatchStorageTest, SaveAndLoadRoundTripKeepsEveryValueAndMapping)
{
    TreeHolder holder { patchLayout() };
    FakeMacros macros;
    // Macro 2 is stored at index 1 of the macros array, which is the slot cleared and then checked
    // below.
    macros.addMapping (2, "VcaRelease", -0.75);
    auto manager = makeManager (holder);
    manager->setMacroManager (&macros);

    // A fixed seed gives the same values on every run, so a failure reproduces.
    juce::Random random (1234);
    for (auto* p : holder.getParameters())
        p->setValueNotifyingHost (random.nextFloat());

    const auto saved = parameterValues (holder);
    ASSERT_TRUE (manager->savePatch (juce::ValueTree ("r", { { "name", "Round" }, { "collection", "C" } }),
                                     userFolder().getFullPathName()).wasOk());

    // Disturb everything, then load the file again.
    for (auto* p : holder.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());
    // Clearing macro 2's mappings means that the mapping found after loading can only have come
    // from the file.
    macros.macros.getReference (1).removeAllChildren (nullptr);

    const auto result = manager->handlePatchLoad (userFolder().getChildFile ("Round.xml").getFullPathName());
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    for (auto& [id, value] : parameterValues (holder))
    {
        // PitchBend is left out of the comparison; every other value must come back within 1e-6 of
        // what was saved.
        if (id == "PitchBend")
            continue;
        EXPECT_NEAR (value, saved.at (id), 1.0e-6) << id;
    }

    ASSERT_EQ (macros.macros[1].getNumChildren(), 1);
    EXPECT_EQ (macros.macros[1].getChild (0)["id"].toString(), "VcaRelease");
    EXPECT_DOUBLE_EQ ((double) macros.macros[1].getChild (0)["amount"], -0.75);
}

TEST_F (PatchStorageTest, LargeLayoutRoundTripsInIdentifierOrder)
{
    // 609 parameters of every kind with assorted ranges and skews, named so that upper-case,
    // lower-case and macro identifiers all occur.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    juce::Random random (609);
    // 605 generated parameters plus four macros give 609; i % 4 picks int, bool or float, and i %
    // 3 == 0 gives the lower-case prefix to 202 of them, leaving 403 with an upper-case prefix.
    for (int i = 0; i < 605; ++i)
    {
        const auto id = juce::String (i % 3 == 0 ? "param" : "Param") + juce::String (i);
        switch (i % 4)
        {
            case 0: layout.add (std::make_unique<vantik::ProcessorParameterInt> (id, id, -5, 20 + i % 7, 0)); break;
            case 1: layout.add (std::make_unique<vantik::ProcessorParameterBool> (id, id, false)); break;
            default:
            {
                // Float ranges start between -100 and 0, span at least 0.5, use skews from 0.2 to
                // 3.2 and get a 0.01 step when i is a multiple of five, so normalisation must cope
                // with stepped and strongly skewed ranges.
                const auto low = -100.0f + random.nextFloat() * 100.0f;
                const auto high = low + 0.5f + random.nextFloat() * 20000.0f;
                const auto skew = 0.2f + random.nextFloat() * 3.0f;
                const auto step = i % 5 == 0 ? 0.01f : 0.0f;
                layout.add (std::make_unique<vantik::ProcessorParameterFloat> (id, id, juce::NormalisableRange<float> (low, high, step, skew), low));
            }
        }
    }
    for (int m = 1; m <= 4; ++m)
        layout.add (std::make_unique<vantik::ProcessorParameterFloat> ("macro" + juce::String (m), "Macro", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));

    TreeHolder holder { std::move (layout) };
    ASSERT_EQ (holder.getParameters().size(), 609);
    auto manager = makeManager (holder);

    // The generator seeded for the layout keeps running here, so these values are reproducible as
    // well.
    for (auto* p : holder.getParameters())
        p->setValueNotifyingHost (random.nextFloat());
    const auto saved = parameterValues (holder);

    ASSERT_TRUE (manager->savePatch (juce::ValueTree ("r", { { "name", "Big" }, { "collection", "C" } }), userFolder().getFullPathName()).wasOk());
    const auto file = userFolder().getChildFile ("Big.xml");

    // PARAM children in byte order of their identifiers, every value normalised.
    const auto params = juce::ValueTree::fromXml (*juce::parseXML (file)).getChildWithName ("parameter_data");
    ASSERT_EQ (params.getNumChildren(), 609);
    // Strict less-than also proves that no identifier is written twice.
    for (int i = 1; i < params.getNumChildren(); ++i)
        EXPECT_LT (params.getChild (i - 1)["id"].toString().compare (params.getChild (i)["id"].toString()), 0);
    // In byte order 'P' sorts before 'm' and 'm' before 'p'. The 403 upper-case ids fill indices 0
    // to 402, macro1 to macro4 take 403 to 406, and the 202 lower-case ids end at 608. "param99"
    // is last there because no lower-case id exceeds 603, and it outranks every other string
    // starting with "param9".
    EXPECT_EQ (params.getChild (403)["id"].toString(), "macro1"); // after every upper-case identifier
    EXPECT_EQ (params.getChild (608)["id"].toString(), "param99");
    // Every stored value is normalised to 0..1, whatever the parameter's own range.
    for (const auto& param : params)
    {
        const auto v = (double) param["value"];
        EXPECT_TRUE (v >= 0.0 && v <= 1.0) << param["id"].toString();
    }

    for (auto* p : holder.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());

    ASSERT_TRUE (manager->handlePatchLoad (file.getFullPathName()).wasOk());
    for (auto& [id, value] : parameterValues (holder))
        EXPECT_NEAR (value, saved.at (id), 1.0e-6) << id;

    // Messages posted by the load are processed before the test ends.
    drainMessages();
}

//==============================================================================
struct NameCase
{
    const char* name;
    // A null expectedFile means the name must be refused; otherwise it is the file name expected
    // inside the folder once illegal parts are removed.
    const char* expectedFile; // nullptr: the save is refused
};

class PatchNames : public PatchStorageTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P (PatchNames, NeverWriteOutsideTheirFolder)
{
    TreeHolder holder { patchLayout() };
    auto manager = makeManager (holder);
    const auto& c = GetParam();
    // Saving into a subfolder means any file written to the user folder itself, or above it, fails
    // the walk at the end.
    const auto folder = userFolder().getChildFile ("Sub");

    // The name goes through CharPointer_UTF8 so multi-byte cases arrive as whole characters rather
    // than single bytes.
    const auto result = manager->savePatch (juce::ValueTree ("r", { { "name", juce::String (juce::CharPointer_UTF8 (c.name)) }, { "collection", "C" } }),
                                            folder.getFullPathName());

    if (c.expectedFile == nullptr)
    {
        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_FALSE (result.getErrorMessage().isEmpty());
        // A refused save leaves no current patch and adds nothing to the library.
        EXPECT_FALSE (manager->getCurrentPatch().isValid());
        EXPECT_EQ (manager->mdlManager.mdLib.getNumChildren(), 0);
    }
    else
    {
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        const juce::File file (folder.getFullPathName() + "/" + juce::String (juce::CharPointer_UTF8 (c.expectedFile)));
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        // The patch keeps the name as entered; only its file name is made legal.
        EXPECT_EQ (manager->currentMetadata["name"].toString(), juce::String (juce::CharPointer_UTF8 (c.name)));
        // The library entry is found by the full entered name and points at the renamed file.
        EXPECT_EQ (manager->mdlManager.findPatch (juce::CharPointer_UTF8 (c.name))["path"].toString(), file.getFullPathName());
    }

    // Whatever the name, no file exists anywhere under the test root but in the patch folder
    // and the settings folder.
    for (const auto& f : testRoot().findChildFiles (juce::File::findFiles, true))
        EXPECT_TRUE (f.isAChildOf (folder) || f.isAChildOf (Paths::getSettingsFolder())) << f.getFullPathName();
}

// Empty, blank or dot-only names and a lone slash are refused. In the other cases separators, the
// dots around them, leading dots, control characters, commas and colons are removed, so
// "../../../../etc/passwd" becomes "etcpasswd.xml" and "Bass, Deep: 2" becomes "Bass Deep 2.xml",
// while the tilde and non-ASCII letters are kept.
INSTANTIATE_TEST_SUITE_P (Hostile, PatchNames, ::testing::Values (
    NameCase { "Plain Name", "Plain Name.xml" },
    NameCase { "", nullptr },
    NameCase { "   ", nullptr },
    NameCase { ".", nullptr },
    NameCase { "..", nullptr },
    NameCase { "...", nullptr },
    NameCase { "/", nullptr },
    NameCase { "../Escape", "Escape.xml" },
    NameCase { "../../../../etc/passwd", "etcpasswd.xml" },
    NameCase { "/abs/path", "abspath.xml" },
    NameCase { "sub/dir", "subdir.xml" },
    NameCase { "..\\win", "win.xml" },
    NameCase { "~", "~.xml" },
    NameCase { "~/home", "~home.xml" },
    NameCase { ".hidden", "hidden.xml" },
    NameCase { "Line\nBreak\t", "LineBreak.xml" },
    NameCase { "Bass, Deep: 2", "Bass Deep 2.xml" },
    NameCase { "\xc3\x9cnic\xc3\xb6" "de Pad", "\xc3\x9cnic\xc3\xb6" "de Pad.xml" }));

TEST_F (PatchStorageTest, NamesSharingAFileNameNeverReplaceEachOther)
{
    TreeHolder holder { patchLayout() };
    auto manager = makeManager (holder);
    const auto folder = userFolder().getFullPathName();
    const auto file = userFolder().getChildFile ("AB.xml");

    // "A/B" loses its slash and is stored as AB.xml, the same file the name "AB" maps to.
    ASSERT_TRUE (manager->savePatch (juce::ValueTree ("r", { { "name", "A/B" }, { "collection", "C" } }), folder).wasOk());
    const auto firstBytes = fileBytes (file);

    // A different name that maps onto an existing patch's file is refused, the message names the
    // patch already there, and the file keeps its bytes.
    const auto clash = manager->savePatch (juce::ValueTree ("r", { { "name", "AB" }, { "collection", "C" } }), folder);
    EXPECT_TRUE (clash.failed());
    EXPECT_TRUE (clash.getErrorMessage().contains ("A/B"));
    EXPECT_EQ (fileBytes (file), firstBytes);
    EXPECT_FALSE (manager->mdlManager.findPatch ("AB").isValid());

    // The same name again replaces its own file.
    holder.set ("Osc1Wave", 1.0f);
    EXPECT_TRUE (manager->savePatch (juce::ValueTree ("r", { { "name", "A/B" }, { "collection", "C" } }), folder).wasOk());
    EXPECT_NE (fileBytes (file), firstBytes);
    drainMessages();
}

TEST (PatchFileIO, FolderMustBeAFullPath)
{
    juce::File f;
    // Empty, relative and tilde folders are all refused; only an absolute path is accepted, and
    // the name plus .xml is joined to it.
    EXPECT_TRUE (VKJuce_PatchFileIO::patchFileFor ("", "Name", f).failed());
    EXPECT_TRUE (VKJuce_PatchFileIO::patchFileFor ("relative/folder", "Name", f).failed());
    EXPECT_TRUE (VKJuce_PatchFileIO::patchFileFor ("~/folder", "Name", f).failed());
    EXPECT_TRUE (VKJuce_PatchFileIO::patchFileFor ("/tmp/folder", "Name", f).wasOk());
    EXPECT_EQ (f.getFullPathName(), "/tmp/folder/Name.xml");
}

//==============================================================================
TEST (PatchFileIO, StructureCheckFollowsTheMarkup)
{
    struct Case
    {
        juce::String text;
        bool ok;
    };

    // Builds a given number of nested <a> elements with nothing else, so nest (maxElementDepth)
    // sits exactly at the depth limit and one more level is refused.
    const auto nest = [] (int levels) {
        juce::String s;
        for (int i = 0; i < levels; ++i)
            s << "<a>";
        for (int i = 0; i < levels; ++i)
            s << "</a>";
        return s;
    };

    // Tags inside comments and CDATA, and a '>' inside a quoted attribute, must not count as
    // markup. Any DOCTYPE, an unclosed comment or attribute, or a tag cut off at the end must fail
    // the check.
    const Case cases[] {
        { "<?xml version=\"1.0\"?><patch><a x=\"1\"/><b/></patch>", true },
        { "<patch><!-- <a><a><a> --><b y='>'/></patch>", true },
        { "<patch><![CDATA[<a><a><a>]]></patch>", true },
        { nest (VKJuce_PatchFileIO::maxElementDepth), true },
        { nest (VKJuce_PatchFileIO::maxElementDepth + 1), false },
        { "<patch><!DOCTYPE x [<!ENTITY a \"b\">]></patch>", false },
        { "<!DOCTYPE patch SYSTEM \"/etc/passwd\"><patch>&a;</patch>", false },
        { "<patch><!-- never closed", false },
        { "<patch><a x=\"unterminated/></patch>", false },
        { "<patch", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VKJuce_PatchFileIO::checkXmlStructure (c.text).wasOk(), c.ok) << c.text.substring (0, 80);
}

class HostilePatchFiles : public PatchStorageTest
{
protected:
    // Order matters here. The manager and listener exist before the good patch loads, and the
    // events from that load are drained and cleared, so expectRefused can require that a refused
    // load records none.
    void SetUp() override
    {
        PatchStorageTest::SetUp();
        manager = makeManager (holder);
        manager->addListener (&listener);

        // A good patch is current, so that a failure can be seen to keep it.
        good = writePatch (userFolder(), "Good.xml", makePatch ("Good", "C", { { "FilterFrequency", 0.25 }, { "Osc1Wave", 0.5 } }));
        ASSERT_TRUE (manager->handlePatchLoad (good.getFullPathName()).wasOk());
        drainMessages();
        listener.events.clear();
    }

    // Members are destroyed in reverse order of declaration, which would end the listener before
    // the manager; removing the listener and resetting the manager here avoids that order.
    void TearDown() override
    {
        manager->removeListener (&listener);
        manager.reset();
        PatchStorageTest::TearDown();
    }

    /** Loads the file and checks that it failed and changed nothing. */
    void expectRefused (const juce::File& file, const juce::String& what)
    {
        // Snapshots of the values and the current patch XML, plus the path, let a refused load be
        // compared exactly against the good patch.
        const auto before = parameterValues (holder);
        const auto patchBefore = manager->getCurrentPatch().toXmlString();

        const auto result = manager->handlePatchLoad (file.getFullPathName());
        // Messages are drained before the checks so that any event the load posted would already
        // be in the listener's list.
        drainMessages();

        EXPECT_TRUE (result.failed()) << what;
        EXPECT_FALSE (result.getErrorMessage().isEmpty()) << what;
        EXPECT_EQ (parameterValues (holder), before) << what;
        EXPECT_EQ (manager->getCurrentPatch().toXmlString(), patchBefore) << what;
        EXPECT_EQ (manager->currentPatchPath, good.getFullPathName()) << what;
        EXPECT_TRUE (listener.events.isEmpty()) << what;
    }

    // holder is declared before manager, so it is built first and destroyed last, outliving the
    // manager made from it.
    TreeHolder holder { patchLayout() };
    std::unique_ptr<VKJuce_UniversalPatchManager> manager;
    RecordingListener listener;
    juce::File good;
};

TEST_F (HostilePatchFiles, AreRefusedWithoutChangingAnything)
{
    // 100,000 levels add 700,000 characters plus the 15 of the patch tags, which the assertion
    // confirms before use.
    const auto deep = "<patch>" + juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000) + "</patch>";
    ASSERT_GT (deep.length(), 700000);

    // Each entity from b to j repeats the previous one ten times, so &j; would expand the
    // ten-character a to 10^10 characters.
    juce::String laughs ("<?xml version=\"1.0\"?>\n<!DOCTYPE patch [\n<!ENTITY a \"aaaaaaaaaa\">\n");
    for (char c = 'b'; c <= 'j'; ++c)
        laughs << "<!ENTITY " << juce::String::charToString (c) << " \"" << juce::String::repeatedString ("&" + juce::String::charToString (c - 1) + ";", 10) << "\">\n";
    laughs << "]>\n<patch><metadata name=\"&j;\"/></patch>";

    // 3 × 1024 × 1024 makes the name attribute alone 3,145,728 characters.
    juce::String huge ("<patch><metadata name=\"");
    huge << juce::String::repeatedString ("x", 3 * 1024 * 1024) << "\"/></patch>";

    // Each case is written over the same scratch file in turn before it is offered for loading.
    const std::pair<const char*, juce::String> cases[] {
        { "deep nesting", deep },
        { "unclosed deep nesting", juce::String::repeatedString ("<a>", 100000) },
        { "entity expansion", laughs },
        { "external entity", "<!DOCTYPE patch [<!ENTITY x SYSTEM \"/etc/passwd\">]><patch><metadata name=\"&x;\"/></patch>" },
        { "empty file", "" },
        { "plain text", "this is not a patch" },
        { "wrong root", "<Patch><metadata name=\"x\"/><parameter_data/></Patch>" },
        { "other XML", "<STATE><parameter_data/></STATE>" },
        { "too large", huge },
    };

    for (auto& [what, text] : cases)
        expectRefused (writeText (scratch(), "hostile.xml", text), what);

    // 4096 bytes come from a seeded generator, so the same binary file is refused on every run.
    juce::MemoryBlock noise (4096);
    juce::Random random (99);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    auto binary = scratch().getChildFile ("binary.xml");
    binary.replaceWithData (noise.getData(), noise.getSize());
    expectRefused (binary, "binary");

    // A path that does not exist and a directory named like a patch must fail in the same way,
    // with a message and no change.
    expectRefused (scratch().getChildFile ("missing.xml"), "missing file");
    scratch().getChildFile ("folder.xml").createDirectory();
    expectRefused (scratch().getChildFile ("folder.xml"), "folder");
}

TEST_F (HostilePatchFiles, TruncatedFilesAreRefused)
{
    // The good patch file written by the fixture is the source for every cut.
    const auto text = fileBytes (good);
    // Cuts step seven bytes from zero and stop while more than ten bytes remain, so every prefix
    // lacks part of the file's end.
    const auto bytes = text.getNumBytesAsUTF8();

    // Every cut that loses the closing root tag; the trailing line end alone is not needed.
    for (size_t cut = 0; cut + 10 < bytes; cut += 7)
        expectRefused (writeText (scratch(), "cut.xml", juce::String::fromUTF8 (text.toRawUTF8(), (int) cut)), "cut at " + juce::String ((int) cut));
}

TEST_F (HostilePatchFiles, BitFlipsNeverSetValuesOutsideTheRange)
{
    juce::MemoryBlock original;
    good.loadFileAsData (original);
    juce::Random random (7);

    // Each of 300 rounds flips one to four random bits of the good file. The load result is
    // ignored because some flipped files still parse; only the resulting parameter values are
    // checked.
    for (int round = 0; round < 300; ++round)
    {
        // Each round starts from an untouched copy, so flips do not accumulate across rounds.
        auto data = original;
        for (int flips = 1 + random.nextInt (4); --flips >= 0;)
            static_cast<juce::uint8*> (data.getData())[random.nextInt ((int) data.getSize())] ^= (juce::uint8) (1 << random.nextInt (8));

        auto file = scratch().getChildFile ("flipped.xml");
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data.getData(), data.getSize());
        manager->handlePatchLoad (file.getFullPathName());

        // Whatever the load did, every normalised value must stay finite and within 0 to 1.
        for (auto& [id, value] : parameterValues (holder))
        {
            EXPECT_TRUE (std::isfinite (value)) << id;
            EXPECT_GE (value, 0.0f) << id;
            EXPECT_LE (value, 1.0f) << id;
        }
    }

    drainMessages();
}

TEST_F (HostilePatchFiles, NonFiniteValuesAreSkippedAndOthersClamped)
{
    // These values, from the good patch, are what the nan and infinite entries must leave in
    // place.
    const auto before = parameterValues (holder);
    auto file = writeText (userFolder(), "Values.xml",
                           "<patch><metadata name=\"Values\"/><parameter_data>"
                           "<PARAM id=\"FilterFrequency\" value=\"nan\"/>"
                           "<PARAM id=\"DelayState\" value=\"inf\"/>"
                           "<PARAM id=\"VcaRelease\" value=\"-inf\"/>"
                           "<PARAM id=\"Osc2Detune\" value=\"5.0\"/>"
                           "<PARAM id=\"Osc1Wave\" value=\"-3\"/>"
                           "<PARAM id=\"Unknown\" value=\"0.5\"/>"
                           "</parameter_data></patch>");

    // The unknown id and the skipped entries do not make the load fail.
    ASSERT_TRUE (manager->handlePatchLoad (file.getFullPathName()).wasOk());
    const auto after = parameterValues (holder);

    EXPECT_EQ (after.at ("FilterFrequency"), before.at ("FilterFrequency"));
    EXPECT_EQ (after.at ("DelayState"), before.at ("DelayState"));
    EXPECT_EQ (after.at ("VcaRelease"), before.at ("VcaRelease"));
    // 5.0 is clamped down to 1 and -3 up to 0.
    EXPECT_EQ (after.at ("Osc2Detune"), 1.0f);
    EXPECT_EQ (after.at ("Osc1Wave"), 0.0f);
    drainMessages();
}

//==============================================================================
TEST (PatchFileIO, FileNamesAreCutInBytesBetweenCharactersAndTheirFilesScan)
{
    const auto ch = [] (juce::juce_wchar c) { return juce::String::charToString (c); };
    const auto rep = [] (const juce::String& s, int n) { return juce::String::repeatedString (s, n); };

    const auto emoji = ch (0x1f3b9), guitar = ch (0x1f3b8); // 4 bytes each
    const auto eAcute = ch (0xe9);                    // 2 bytes
    const auto euro = ch (0x20ac);                    // 3 bytes
    const auto combined = "e" + ch (0x301);           // e and a combining acute: 3 bytes, drawn as one
    const auto thumb = ch (0x1f44d) + ch (0x1f3fd);   // thumb and skin tone: 8 bytes, drawn as one
    const auto family = ch (0x1f468) + ch (0x200d) + ch (0x1f469) + ch (0x200d) + ch (0x1f467); // joined: 18 bytes

    struct Case
    {
        const char* what;
        juce::String name, stem;
    };

    // Each expected stem is the longest prefix of whole drawn characters within 200 bytes and 128
    // characters. 50 emoji are 200 bytes, and 100 two-byte letters are 200. "a" plus 66 euro signs
    // is 199 bytes, where 67 would be 202. "x" plus 49 emoji is 197. 190 bytes of letters leave
    // room for three combined letters (199). "x" plus 24 thumbs is 193. The 18-byte family after
    // 192 bytes would reach 210, so it is dropped whole. After 49 guitars (196) the blank fits but
    // the next guitar does not, so the cut ends on the blank, which is then trimmed.
    const Case cases[] = {
        { "200 emoji: 128 characters are 512 bytes", rep (emoji, 200), rep (emoji, 50) },
        { "plain letters keep 128 characters", rep ("n", 300), rep ("n", 128) },
        { "two-byte letters", rep (eAcute, 150), rep (eAcute, 100) },
        { "three-byte signs", "a" + rep (euro, 100), "a" + rep (euro, 66) },
        { "exactly at the limit", rep (guitar, 50), rep (guitar, 50) },
        { "one byte over", "x" + rep (emoji, 50), "x" + rep (emoji, 49) },
        { "a letter keeps its combining mark or goes with it", rep (eAcute, 95) + rep (combined, 10), rep (eAcute, 95) + rep (combined, 3) },
        { "an emoji keeps its skin tone or goes with it", "x" + rep (thumb, 30), "x" + rep (thumb, 24) },
        { "a joined sequence is never parted", rep (emoji, 48) + family, rep (emoji, 48) },
        { "a blank left at the end goes", rep (guitar, 49) + " " + rep (guitar, 10), rep (guitar, 49) },
    };

    // TemporaryFile supplies an unused path, which is created as a folder here and removed
    // recursively at the end.
    juce::TemporaryFile tempFolder;
    const auto folder = tempFolder.getFile();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto stem = VKJuce_PatchFileIO::legalFileNameStem (c.name);
        EXPECT_EQ (stem, c.stem);
        // The byte limit is checked as well as the exact stem, so the expected values and the
        // constant stay in step.
        EXPECT_LE ((int) stem.getNumBytesAsUTF8(), VKJuce_PatchFileIO::maxFileNameStemBytes);

        juce::File file;
        ASSERT_TRUE (VKJuce_PatchFileIO::patchFileFor (folder.getFullPathName(), c.name, file).wasOk());
        // patchFileFor applies the same stem rule, so the file is the expected stem plus .xml in
        // the folder.
        EXPECT_EQ (file, folder.getChildFile (c.stem + ".xml"));

        // The file and the temporary file it is written through both fit, and it reads back.
        auto patch = VKJuce_UniversalPatchManager::createPatchTemplate();
        patch.getChildWithName ("metadata").setProperty ("name", c.name, nullptr);
        patch.getChildWithName ("metadata").setProperty ("collection", "Long Names", nullptr);
        ASSERT_TRUE (VKJuce_PatchFileIO::writePatchFile (patch, file));
        auto error = juce::Result::ok();
        // readPatchFile reports problems through error, which is printed only when the read tree
        // differs.
        EXPECT_TRUE (VKJuce_PatchFileIO::readPatchFile (file, error).isEquivalentTo (patch)) << error.getErrorMessage();
    }

    // A scan lists every one of them as a patch of its full name.
    VKJuce_UPB_MDL_Manager library (nullptr, juce::File());
    juce::Array<juce::File> scanned;
    const auto scan = library.scanPatchFolders (nullptr, { folder }, scanned, {});
    EXPECT_TRUE (scan.invalidFiles.isEmpty()) << scan.invalidFiles.getFirst().getFileName();
    EXPECT_EQ (scan.library.getNumChildren(), (int) std::size (cases));
    for (const auto& c : cases)
        EXPECT_TRUE (scan.library.getChildWithProperty ("name", c.name).isValid()) << c.what;
    folder.deleteRecursively();
}

TEST (PatchFileIO, TreesWithNamesThatAreNotXmlNamesAreNeverWritten)
{
    juce::TemporaryFile tempFile (".xml");
    const auto file = tempFile.getFile();

    // Each candidate breaks the XML-name rules: a blank, markup characters, quotes, a leading
    // digit, or text that would add attribute and element markup if written raw.
    for (auto* name : { "a b", "a<b", "a>b", "a\"b", "a'b", "a&b", "1abc", "metadata name=\"x\"/><junk" })
    {
        SCOPED_TRACE (name);
        auto asType = VKJuce_UniversalPatchManager::createPatchTemplate();
        asType.appendChild (juce::ValueTree (name), nullptr);
        auto asProperty = VKJuce_UniversalPatchManager::createPatchTemplate();
        asProperty.getChildWithName ("metadata").setProperty (name, "1", nullptr);

        // Each bad name is tried both as a child tree's type and as a metadata property name, and
        // writePatchFile must refuse both without creating the file.
        for (const auto& tree : { asType, asProperty })
        {
            EXPECT_FALSE (VKJuce_PatchFileIO::hasOnlyXmlNames (tree));
            EXPECT_FALSE (VKJuce_PatchFileIO::writePatchFile (tree, file));
            EXPECT_FALSE (file.exists());
        }
    }

    // Markup in values is escaped and stays a value.
    auto patch = VKJuce_UniversalPatchManager::createPatchTemplate();
    // Quotes, angle brackets, an ampersand and an apostrophe in a value are legal; they must be
    // escaped on write so that reading back yields the same string.
    patch.getChildWithName ("metadata").setProperty ("notes", "a \"b\" <c> & 'd'", nullptr);
    EXPECT_TRUE (VKJuce_PatchFileIO::hasOnlyXmlNames (patch));
    ASSERT_TRUE (VKJuce_PatchFileIO::writePatchFile (patch, file));
    auto error = juce::Result::ok();
    EXPECT_TRUE (VKJuce_PatchFileIO::readPatchFile (file, error).isEquivalentTo (patch));
}
