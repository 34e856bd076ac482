// The patch manager: its stored browser settings, the metadata merge, the notifications around a
// restore, saves and overwrites with their failures, and program changes.

#include "PatchTestSupport.h"

using namespace krvtest;

namespace
{
juce::ValueTree upbPropsWith (std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree upb ("UPB_Props");
    for (auto& c : children)
        upb.appendChild (c.createCopy(), nullptr);
    juce::ValueTree props ("props");
    props.appendChild (upb, nullptr);
    return props;
}

// Returns the parameter's getValue(), which the tests compare against normalised numbers such as
// 1.0 or 0.75. The pointer is used without a check, so the id must exist in patchLayout().
float valueOf (TreeHolder& holder, const juce::String& id) { return holder.tree.getParameter (id)->getValue(); }
} // namespace

// No properties file exists here, so every browser setting should take its default and the library
// should come from scanning both folders.
TEST_F (PatchStorageTest, FirstRunTakesDefaultsAndBuildsTheLibraryByScanning)
{
    writePatch (factoryFolder(), "Init.xml", makePatch ("Init", "Init"));
    writePatch (userFolder(), "Mine.xml", makePatch ("Mine"));

    TreeHolder holder { patchLayout() };
    auto manager = makeManager (holder);

    EXPECT_EQ (manager->andOrStates["typeAndFilterState"].toString(), "or");
    EXPECT_EQ (manager->andOrStates["timbreAndFilterState"].toString(), "or");
    EXPECT_TRUE (manager->qsConfimationState["state"].isBool() && (bool) manager->qsConfimationState["state"]);
    EXPECT_TRUE (manager->progChangeOverwriteState["state"].isBool() && (bool) manager->progChangeOverwriteState["state"]);
    EXPECT_TRUE (manager->patchSortState["id"].isInt());
    EXPECT_EQ ((int) manager->patchSortState["id"], 4);

    // The slot list is always 128 long, and child i is named "Slot" + (i + 1): index 0 is Slot1
    // and index 127 is Slot128. Each slot starts as "Empty" and has a path property set to an
    // empty string, not a missing one.
    ASSERT_EQ (manager->progChangeSlots.getNumChildren(), 128);
    for (int i = 0; i < 128; ++i)
    {
        const auto slot = manager->progChangeSlots.getChild (i);
        EXPECT_TRUE (slot.hasType (juce::Identifier ("Slot" + juce::String (i + 1))));
        EXPECT_EQ (slot["assigned_patch"].toString(), "Empty");
        EXPECT_TRUE (slot.hasProperty ("path") && slot["path"].toString().isEmpty());
    }

    // The only factory patch was written with "Init" as its second argument, so the collection
    // order holds that single entry.
    EXPECT_EQ (manager->getFactoryCollectionOrder(), juce::StringArray ("Init"));
    EXPECT_EQ (manager->mdlManager.wildcard, "*.xml");
    EXPECT_EQ (manager->auditionNote, 60);
    EXPECT_EQ (manager->guiProperties, nullptr);
    EXPECT_FALSE (manager->getCurrentPatch().isValid());
    EXPECT_TRUE (manager->currentPatchPath.isEmpty());

    // Factory folder first; the scan wrote the library file.
    ASSERT_EQ (manager->mdlManager.mdLib.getNumChildren(), 2);
    EXPECT_EQ (manager->mdlManager.mdLib.getChild (0)["name"].toString(), "Init");
    EXPECT_EQ (manager->mdlManager.mdLib.getChild (1)["name"].toString(), "Mine");
    // The library file is read back with the same gzip helper the manager uses, to show that the
    // scanned tree on disk matches the tree in memory.
    const auto stored = VK_GzipHandler::getValueTreeFromFile (libraryFile());
    EXPECT_TRUE (stored.isEquivalentTo (manager->mdlManager.mdLib));
}

// Settings written to the properties file before the manager is built should be read back, and the
// slot list should be padded or cut to exactly 128.
TEST_F (PatchStorageTest, StoredSettingsComeBackAndSlotsAreAlways128)
{
    juce::ValueTree slots ("ProgChangeSlots");
    slots.appendChild (juce::ValueTree ("Slot1", { { "assigned_patch", "Bass" }, { "path", "/p/Bass.xml" } }), nullptr);
    // A slot with no properties at all must still come back with "Empty" as its assigned patch.
    slots.appendChild (juce::ValueTree ("Slot2"), nullptr); // lacks both properties
    // A slot with a name but an empty path keeps its name; the path does not decide whether a slot
    // is assigned.
    slots.appendChild (juce::ValueTree ("Slot3", { { "assigned_patch", "Lead" }, { "path", "" } }), nullptr);

    const auto props = upbPropsWith ({ juce::ValueTree ("AndOrStates", { { "typeAndFilterState", "and" }, { "timbreAndFilterState", "or" } }),
                                       juce::ValueTree ("QsConfimationState", { { "state", false } }),
                                       juce::ValueTree ("ProgChangeOverwriteState", { { "state", false } }),
                                       slots });
    // The file has to exist before makeManager, because the manager reads it only when it is
    // constructed.
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (props, propertiesFile()));

    TreeHolder holder { patchLayout() };
    auto manager = makeManager (holder);

    EXPECT_EQ (manager->andOrStates["typeAndFilterState"].toString(), "and");
    EXPECT_FALSE ((bool) manager->qsConfimationState["state"]);
    EXPECT_FALSE ((bool) manager->progChangeOverwriteState["state"]);
    EXPECT_EQ ((int) manager->patchSortState["id"], 4); // missing from the file: its default

    ASSERT_EQ (manager->progChangeSlots.getNumChildren(), 128);
    EXPECT_EQ (manager->progChangeSlots.getChild (0)["assigned_patch"].toString(), "Bass");
    EXPECT_EQ (manager->progChangeSlots.getChild (0)["path"].toString(), "/p/Bass.xml");
    EXPECT_EQ (manager->progChangeSlots.getChild (1)["assigned_patch"].toString(), "Empty");
    EXPECT_EQ (manager->progChangeSlots.getChild (2)["assigned_patch"].toString(), "Lead");
    // Only three slots were stored, so slots 4 to 128 are created with their default names.
    EXPECT_TRUE (manager->progChangeSlots.getChild (127).hasType ("Slot128"));

    // A longer stored list is cut to 128.
    while (slots.getNumChildren() < 200)
        slots.appendChild (juce::ValueTree ("Extra", { { "assigned_patch", "X" } }), nullptr);
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (upbPropsWith ({ slots }), propertiesFile()));
    // Assigning a new manager destroys the old one and builds another, which reads the rewritten
    // file.
    manager = makeManager (holder);
    EXPECT_EQ (manager->progChangeSlots.getNumChildren(), 128);
    EXPECT_EQ (manager->andOrStates["typeAndFilterState"].toString(), "or");
}

// The parent folder is created first so that replaceWithData can write the file. The bytes that
// follow cannot be read as a stored tree, so every setting should fall back to its default instead
// of the constructor failing.
TEST_F (PatchStorageTest, DamagedPropertiesFileGivesDefaults)
{
    propertiesFile().getParentDirectory().createDirectory();
    const char damaged[] = "\x78\x9c not really compressed";
    propertiesFile().replaceWithData (damaged, sizeof (damaged) - 1);

    TreeHolder holder { patchLayout() };
    auto manager = makeManager (holder);
    EXPECT_EQ ((int) manager->patchSortState["id"], 4);
    EXPECT_EQ (manager->progChangeSlots.getNumChildren(), 128);
    EXPECT_EQ (manager->andOrStates["typeAndFilterState"].toString(), "or");
}

//==============================================================================
TEST (PatchMetadataMerge, JoinsTagSlotsAndNeverClearsAField)
{
    // One merge case: a request tree, the metadata property to read afterwards, and the text
    // expected in it.
    struct Case
    {
        const char* what;
        juce::ValueTree request;
        const char* property;
        const char* expected;
    };

    // Tags are joined in slot-number order, with each tag followed by a comma. For example,
    // types1=Bass and types4=Lead give "Bass,Lead,", and timbres9=Dark plus timbres0=Soft give
    // "Soft,Dark,", even though Dark was inserted first. Booleans are stored as "1" and "0", and
    // numbers are stored as their text.
    const Case cases[] {
        { "two type tags in slots 1 and 4", juce::ValueTree ("r", { { "types1", "Bass" }, { "types4", "Lead" } }), "types", "Bass,Lead," },
        { "timbre tags in slot order", juce::ValueTree ("r", { { "timbres9", "Dark" }, { "timbres0", "Soft" } }), "timbres", "Soft,Dark," },
        { "no type tag keeps the old tags", juce::ValueTree ("r", { { "name", "N" } }), "types", "Old," },
        { "an empty notes keeps the old notes", juce::ValueTree ("r", { { "notes", "" } }), "notes", "old notes" },
        { "favourite true", juce::ValueTree ("r", { { "favourite", true } }), "favourite", "1" },
        { "no favourite", juce::ValueTree ("r", { { "name", "N" } }), "favourite", "0" },
        { "numbers become text", juce::ValueTree ("r", { { "alpha", 12 } }), "alpha", "12" },
        { "unknown properties are kept", juce::ValueTree ("r", { { "selected", false } }), "selected", "0" },
    };

    for (const auto& c : cases)
    {
        // A fresh template is made for each case so that no case sees another's result. "Old," and
        // "old notes" are seeded so the test can show that a request lacking those fields, or
        // giving an empty one, keeps them.
        auto patch = VKJuce_UniversalPatchManager::createPatchTemplate();
        auto metadata = patch.getChildWithName ("metadata");
        metadata.setProperty ("types", "Old,", nullptr);
        metadata.setProperty ("notes", "old notes", nullptr);

        // The request is passed as a copy, so whatever the merge does to it, the table's trees
        // stay as declared for the failure message.
        VKJuce_UniversalPatchManager::parseUserInputtedMetadata (patch, c.request.createCopy());
        EXPECT_EQ (metadata[c.property].toString(), juce::String (c.expected)) << c.what;
        // Every merged field ends up as a string, including favourite and the numeric alpha.
        EXPECT_TRUE (metadata[c.property].isString()) << c.what;
        // Neither "path" nor slot-numbered keys such as "types1" are ever copied into the metadata
        // as properties of their own.
        EXPECT_FALSE (metadata.hasProperty ("path")) << c.what;
        EXPECT_FALSE (metadata.hasProperty ("types1")) << c.what;
    }

    // The template: nine fields in file order, "Korvalinde2" and not favourite.
    const auto metadata = VKJuce_UniversalPatchManager::createPatchTemplate().getChildWithName ("metadata");
    // getPropertyName(i) follows insertion order, so this checks both the set of nine fields and
    // their order in the template.
    const char* order[] { "name", "author", "collection", "notes", "category", "types", "timbres", "favourite", "instrument" };
    ASSERT_EQ (metadata.getNumProperties(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (metadata.getPropertyName (i).toString(), order[i]);
    EXPECT_EQ (metadata["instrument"].toString(), "Korvalinde2");

    // A path in the request never reaches the metadata.
    auto patch = VKJuce_UniversalPatchManager::createPatchTemplate();
    // A separate request holding nothing but a path shows that the path is dropped even when no
    // other field comes with it.
    VKJuce_UniversalPatchManager::parseUserInputtedMetadata (patch, juce::ValueTree ("r", { { "path", "/x/y.xml" } }));
    EXPECT_FALSE (patch.getChildWithName ("metadata").hasProperty ("path"));
}

//==============================================================================
TEST_F (PatchStorageTest, AListenerRegisteredForTheMessageThreadOnlyNeverHearsPrePatchChange)
{
    TreeHolder holder { patchLayout() };
    auto manager = makeManager (holder);
    RecordingListener everything, messageThreadOnly;
    manager->addListener (&everything);
    // Passing false registers this listener for the message thread only, while the listener above
    // takes the default registration.
    manager->addListener (&messageThreadOnly, false);

    // The restore runs on a thread other than the message thread, as a host would call it. The
    // "pre" notice fires on that thread and so must skip the message-thread-only listener.
    std::thread host ([&] {
        auto p = makePatch ("Two");
        manager->restoreState (p);
    });
    host.join();
    // This pumps the message thread so that the queued patchChanged notice is delivered.
    drainMessages();

    EXPECT_EQ (everything.events, juce::StringArray ("pre", "changed"));
    EXPECT_EQ (messageThreadOnly.events, juce::StringArray ("changed"));
    // offMessageThread records any notice received away from the message thread. It stays empty
    // here, which proves this listener was never called from the host thread.
    EXPECT_TRUE (messageThreadOnly.offMessageThread.isEmpty());

    // Once removed and registered again as an ordinary listener, it hears both.
    manager->removeListener (&messageThreadOnly);
    manager->addListener (&messageThreadOnly);
    messageThreadOnly.events.clear();
    auto p = makePatch ("Three");
    manager->restoreState (p);
    drainMessages();
    EXPECT_EQ (messageThreadOnly.events, juce::StringArray ("pre", "changed"));
}

TEST_F (PatchStorageTest, ListenersHearPrePatchChangeAtOnceAndPatchChangedOnTheMessageThread)
{
    TreeHolder holder { patchLayout() };
    auto manager = makeManager (holder);
    RecordingListener listener;
    manager->addListener (&listener);
    // The listener is added twice, yet the events below hold a single "pre", so a duplicate
    // registration does not duplicate notices.
    manager->addListener (&listener);

    auto patch = makePatch ("One", "C", { { "Osc1Wave", 1.0 } });
    manager->restoreState (patch);
    // Right after restoreState only "pre" has arrived, but the parameter is already set. This
    // shows the values are applied at once, while "changed" waits for the message thread.
    EXPECT_EQ (listener.events, juce::StringArray ("pre"));
    EXPECT_EQ (valueOf (holder, "Osc1Wave"), 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return listener.events.size() == 2; }));
    EXPECT_EQ (listener.events, juce::StringArray ("pre", "changed"));
    EXPECT_EQ (manager->currentMetadata["name"].toString(), "One");

    // From a host thread: prePatchChange there, patchChanged on the message thread.
    listener.events.clear();
    std::thread host ([&] {
        auto p = makePatch ("Two");
        manager->restoreState (p);
        // setCurrentPatch is also called from the host thread; only one "changed" is expected
        // after draining.
        manager->setCurrentPatch (p);
    });
    host.join();
    // The "pre" notice was received on the host thread itself.
    EXPECT_EQ (listener.offMessageThread, juce::StringArray ("pre"));
    drainMessages();
    EXPECT_EQ (listener.events, juce::StringArray ("pre", "changed"));

    // A state tree keeps the current patch a "patch" tree with every child.
    juce::ValueTree state ("STATE");
    for (auto* child : { "metadata", "parameter_data", "macro_data", "processor_data", "curve_data" })
        state.appendChild (juce::ValueTree (child), nullptr);
    state.getChild (0).setProperty ("name", "From State", nullptr);
    auto currentBefore = manager->getCurrentPatch();
    manager->restoreState (state);
    EXPECT_TRUE (manager->getCurrentPatch().hasType ("patch"));
    // ValueTree's == compares the shared object, not its contents, so this shows the tree was
    // refilled and not replaced.
    EXPECT_EQ (manager->getCurrentPatch(), currentBefore); // the same long-lived tree
    EXPECT_EQ (manager->getCurrentPatch().getNumChildren(), 5);
    EXPECT_EQ (manager->currentMetadata["name"].toString(), "From State");

    // The listener is removed and the queue drained before the listener goes out of scope, so no
    // queued notice can reach it afterwards.
    manager->removeListener (&listener);
    drainMessages();
}

TEST_F (PatchStorageTest, RestoreDuringUndoNotifiesButLeavesParametersAndMacros)
{
    TreeHolder holder { patchLayout() };
    FakeMacros macros;
    auto manager = makeManager (holder);
    manager->setMacroManager (&macros);
    RecordingListener listener;
    manager->addListener (&listener);

    // perform does nothing, and undo calls restoreState, so the restore runs while the UndoManager
    // is in the middle of an undo.
    struct RestoreOnUndo : juce::UndoableAction
    {
        RestoreOnUndo (VKJuce_UniversalPatchManager& m, juce::ValueTree p) : manager (m), patch (p) {}
        bool perform() override { return true; }
        bool undo() override { manager.restoreState (patch); return true; }
        VKJuce_UniversalPatchManager& manager;
        juce::ValueTree patch;
    };

    // A new transaction makes this action its own step, so undo() reverses exactly this action.
    holder.undo.beginNewTransaction();
    holder.undo.perform (new RestoreOnUndo (*manager, makePatch ("Undone", "C", { { "Osc1Wave", 1.0 } })));
    holder.undo.undo();

    // Osc1Wave keeps its earlier value instead of taking the patch's 1.0, and no macro restore
    // happens. Metadata and both notices are still updated, as the lines below check.
    EXPECT_EQ (valueOf (holder, "Osc1Wave"), 2.0f / 6.0f);
    EXPECT_EQ (macros.restores, 0);
    EXPECT_EQ (manager->currentMetadata["name"].toString(), "Undone");
    ASSERT_TRUE (pumpUntil ([&] { return listener.events.size() == 2; }));
    EXPECT_EQ (listener.events, juce::StringArray ("pre", "changed"));
    manager->removeListener (&listener);
}

TEST_F (PatchStorageTest, PatchLoadLeavesLockedAndUnnamedParametersAlone)
{
    TreeHolder holder { patchLayout() };
    auto manager = makeManager (holder);
    // One parameter is locked and another is marked as not loading from patches. Both are given
    // known values first, so the load can be shown to leave them alone.
    vantik::ProcessorParameterBase::of (holder.tree.getParameter ("VcaRelease"))->locked = true;
    vantik::ProcessorParameterBase::of (holder.tree.getParameter ("PitchBend"))->loadsFromPatch = false;
    holder.set ("PitchBend", 0.9f);
    holder.set ("Osc2Detune", 0.3f);
    // The value is taken before the load so that the locked parameter can be compared exactly
    // afterwards.
    const auto release = valueOf (holder, "VcaRelease");

    const auto file = writePatch (userFolder(), "Partial.xml",
                                  makePatch ("Partial", "C", { { "VcaRelease", 1.0 }, { "PitchBend", 0.1 }, { "FilterFrequency", 0.75 } }));
    ASSERT_TRUE (manager->handlePatchLoad (file.getFullPathName()).wasOk());

    EXPECT_EQ (valueOf (holder, "VcaRelease"), release);
    EXPECT_FLOAT_EQ (valueOf (holder, "PitchBend"), 0.9f);
    // A parameter absent from the patch keeps its value rather than being reset.
    EXPECT_FLOAT_EQ (valueOf (holder, "Osc2Detune"), 0.3f); // not in the patch
    EXPECT_FLOAT_EQ (valueOf (holder, "FilterFrequency"), 0.75f);
    drainMessages();
}

TEST_F (PatchStorageTest, MacroAmountsFromAPatchAreFiniteAndInRange)
{
    TreeHolder holder { patchLayout() };
    FakeMacros macros;
    auto manager = makeManager (holder);
    manager->setMacroManager (&macros);

    // The macro mappings are written as raw XML so that non-numeric amounts such as "nan" and
    // "-inf" reach the loader unchanged.
    const auto file = writeText (userFolder(), "Macros.xml",
                                 "<patch><metadata name=\"Macros\"/><macro_data><macro1 name=\"One\">"
                                 "<Mapping id=\"FilterFrequency\" amount=\"nan\"/>"
                                 "<Mapping id=\"Osc2Detune\" amount=\"3.5\"/>"
                                 "<Mapping id=\"VcaRelease\" amount=\"-0.5\"/>"
                                 "<Mapping id=\"Osc1Wave\" amount=\"-inf\"/>"
                                 "</macro1></macro_data></patch>");
    ASSERT_TRUE (manager->handlePatchLoad (file.getFullPathName()).wasOk());

    const auto macro1 = macros.macros[0];
    // The nan and -inf mappings are dropped, which leaves two of the four. 3.5 is clamped to 1.0,
    // and -0.5 is kept unchanged, so the order is Osc2Detune, then VcaRelease.
    ASSERT_EQ (macro1.getNumChildren(), 2);
    EXPECT_EQ (macro1.getChild (0)["id"].toString(), "Osc2Detune");
    EXPECT_EQ ((double) macro1.getChild (0)["amount"], 1.0);
    EXPECT_EQ ((double) macro1.getChild (1)["amount"], -0.5);
    EXPECT_EQ (macro1["name"].toString(), "One");
    // The patch has no macro2 child, so macro 2 keeps its earlier name.
    EXPECT_EQ (macros.name (2), "Macro 2"); // no child for it: kept
    drainMessages();
}

//==============================================================================
TEST_F (PatchStorageTest, SavingOverTheCurrentFileIsAnnouncedAsAnOverwrite)
{
    TreeHolder holder { patchLayout() };
    FakeMacros macros;
    auto manager = makeManager (holder);
    manager->setMacroManager (&macros);
    RecordingListener listener;
    manager->addListener (&listener);
    const juce::ValueTree request ("r", { { "name", "Lead" }, { "collection", "C" } });

    // The first save creates Lead.xml, a name taken from the request's name. No file existed
    // before, so no overwrite notice is sent, and the saved file becomes the current path.
    ASSERT_TRUE (manager->savePatch (request, userFolder().getFullPathName()).wasOk());
    drainMessages();
    EXPECT_EQ (listener.count ("overwritten"), 0);
    EXPECT_EQ (manager->currentPatchPath, userFolder().getChildFile ("Lead.xml").getFullPathName());

    listener.events.clear();
    // A parameter is changed and the same request is saved to the same folder. This targets the
    // current file, so exactly one "overwritten" notice is sent, and the reload that follows sends
    // as many "pre" notices as "changed".
    holder.set ("Osc1Wave", 1.0f);
    ASSERT_TRUE (manager->savePatch (request, userFolder().getFullPathName()).wasOk());
    drainMessages();
    EXPECT_EQ (listener.count ("overwritten"), 1);
    EXPECT_EQ (listener.count ("pre"), listener.count ("changed")); // the reload is announced in full

    // Under the same name in another folder: a second file; the library keeps only the newest node.
    listener.events.clear();
    // The same name in the factory folder writes a second file. The user copy stays on disk, but
    // the library keeps one "Lead" node, now pointing at the factory path.
    ASSERT_TRUE (manager->savePatch (request, factoryFolder().getFullPathName()).wasOk());
    drainMessages();
    EXPECT_EQ (listener.count ("overwritten"), 0);
    EXPECT_TRUE (userFolder().getChildFile ("Lead.xml").existsAsFile());
    EXPECT_EQ (manager->mdlManager.mdLib.getNumChildren(), 1);
    EXPECT_EQ (manager->mdlManager.findPatch ("Lead")["path"].toString(), factoryFolder().getChildFile ("Lead.xml").getFullPathName());
    EXPECT_EQ (manager->currentPatchPath, factoryFolder().getChildFile ("Lead.xml").getFullPathName());

    manager->removeListener (&listener);
}

TEST_F (PatchStorageTest, FailedSaveReportsAndChangesNothing)
{
    TreeHolder holder { patchLayout() };
    FakeMacros macros;
    auto manager = makeManager (holder);
    manager->setMacroManager (&macros);
    // A successful save first makes Kept.xml current, giving each failure below a state to compare
    // against.
    ASSERT_TRUE (manager->savePatch (juce::ValueTree ("r", { { "name", "Kept" }, { "collection", "C" } }), userFolder().getFullPathName()).wasOk());
    drainMessages();

    RecordingListener listener;
    manager->addListener (&listener);
    // A plain file is used as a destination folder, and a directory named Taken.xml blocks the
    // target file name.
    const auto blockingFile = writeText (scratch(), "not a folder", "x");
    userFolder().getChildFile ("Taken.xml").createDirectory();

    const std::pair<const char*, juce::String> folders[] {
        { "folder is a file", blockingFile.getFullPathName() },
        { "file name taken by a folder", userFolder().getFullPathName() },
        { "relative folder", "relative/folder" },
        { "no folder", "" },
    };

    for (auto& [what, folder] : folders)
    {
        // The patch, the library and the macro name-set count are captured before each attempt, so
        // the checks below can show that a failure changes none of them.
        const auto patchBefore = manager->getCurrentPatch().toXmlString();
        const auto libraryBefore = manager->mdlManager.mdLib.toXmlString();
        const auto nameSets = macros.nameSets;

        // macro_label1 would rename macro 1 if the save went through, so the unchanged nameSets
        // count below shows that it did not.
        const auto result = manager->savePatch (juce::ValueTree ("r", { { "name", "Taken" }, { "collection", "C" }, { "macro_label1", "New" } }), folder);
        drainMessages();

        // Each failure must carry an error message and send no notice at all, not even "pre".
        EXPECT_TRUE (result.failed()) << what;
        EXPECT_FALSE (result.getErrorMessage().isEmpty()) << what;
        EXPECT_EQ (manager->getCurrentPatch().toXmlString(), patchBefore) << what;
        EXPECT_EQ (manager->mdlManager.mdLib.toXmlString(), libraryBefore) << what;
        EXPECT_EQ (manager->currentPatchPath, userFolder().getChildFile ("Kept.xml").getFullPathName()) << what;
        EXPECT_EQ (macros.nameSets, nameSets) << what;
        EXPECT_TRUE (listener.events.isEmpty()) << what;
    }

    manager->removeListener (&listener);
}

TEST_F (PatchStorageTest, OverwriteRewritesMetadataOnly)
{
    TreeHolder holder { patchLayout() };
    FakeMacros macros;
    auto manager = makeManager (holder);
    manager->setMacroManager (&macros);

    auto original = makePatch ("Old", "C", { { "Osc1Wave", 0.5 } });
    original.getChildWithName ("metadata").setProperty ("notes", "keep me", nullptr);
    original.getChildWithName ("metadata").setProperty ("author", "Someone", nullptr);
    const auto oldFile = writePatch (userFolder(), "Old.xml", original);

    // The node has the shape of a library entry. Its path points at the file, its empty notes must
    // keep "keep me", and its author and collection replace the old ones. macro_label2 must land
    // in macro_data as macro2's name, not in the metadata.
    juce::ValueTree node ("Patch", { { "name", "Old" }, { "path", oldFile.getFullPathName() }, { "notes", "" }, { "author", "Another" },
                                     { "collection", "Renamed" }, { "macro_label2", "Wobble" }, { "selected", true } });

    ASSERT_TRUE (manager->overwritePatch (node, userFolder().getFullPathName()).wasOk());
    // The file is read back from disk, since an overwrite changes only the file and leaves the
    // instance alone.
    auto rewritten = juce::ValueTree::fromXml (*juce::parseXML (oldFile));
    auto metadata = rewritten.getChildWithName ("metadata");
    EXPECT_EQ (metadata["notes"].toString(), "keep me");
    EXPECT_EQ (metadata["author"].toString(), "Another");
    EXPECT_EQ (metadata["collection"].toString(), "Renamed");
    EXPECT_EQ (metadata["selected"].toString(), "1");
    EXPECT_FALSE (metadata.hasProperty ("macro_label2"));
    EXPECT_FALSE (metadata.hasProperty ("path"));
    EXPECT_EQ (rewritten.getChildWithName ("macro_data").getChildWithName ("macro2")["name"].toString(), "Wobble");
    // No label was given for macro 1, so its name is written as an empty string.
    EXPECT_EQ (rewritten.getChildWithName ("macro_data").getChildWithName ("macro1")["name"].toString(), "");
    // The parameter data is carried over from the old file unchanged; it is not taken from the
    // live parameters.
    EXPECT_TRUE (rewritten.getChildWithName ("parameter_data").isEquivalentTo (original.getChildWithName ("parameter_data")));

    // Nothing of the instance changed: not the current patch, the library or the live macro names.
    EXPECT_FALSE (manager->getCurrentPatch().isValid());
    EXPECT_EQ (manager->mdlManager.mdLib.getNumChildren(), 0); // the file was written after the first scan
    EXPECT_EQ (macros.nameSets, 0);

    // A new name writes a new file and leaves the old one.
    const auto before = snapshot (userFolder());
    node.setProperty ("name", "New", nullptr);
    ASSERT_TRUE (manager->overwritePatch (node, userFolder().getFullPathName()).wasOk());
    EXPECT_TRUE (userFolder().getChildFile ("New.xml").existsAsFile());
    EXPECT_EQ (snapshot (userFolder()).at (oldFile.getFullPathName()), before.at (oldFile.getFullPathName()));

    // Rewriting the current patch's file renames the live macros.
    ASSERT_TRUE (manager->handlePatchLoad (oldFile.getFullPathName()).wasOk());
    node.setProperty ("name", "Old", nullptr);
    ASSERT_TRUE (manager->overwritePatch (node, userFolder().getFullPathName()).wasOk());
    EXPECT_EQ (macros.nameSets, 1);
    EXPECT_EQ (macros.name (2), "Wobble");

    // No file, a folder, or a file that is not a patch: refused, nothing written.
    const auto notAPatch = writeText (scratch(), "other.xml", "<other/>");
    // The paths tried are empty, a file that does not exist, a folder, and an XML file that is not
    // a patch. Each must fail with the folder left exactly as it was.
    for (const auto& path : { juce::String(), userFolder().getChildFile ("Missing.xml").getFullPathName(), userFolder().getFullPathName(),
                              notAPatch.getFullPathName() })
    {
        const auto files = snapshot (userFolder());
        node.setProperty ("path", path, nullptr);
        EXPECT_TRUE (manager->overwritePatch (node, userFolder().getFullPathName()).failed()) << path;
        EXPECT_EQ (snapshot (userFolder()), files) << path;
    }

    drainMessages();
}

//==============================================================================
class ProgramChanges : public PatchStorageTest
{
protected:
    // Both patches are written before makeManager, so its first scan puts A and B in the library.
    // Slots 0 and 127 are then assigned directly, and slot 6 gets a name that no library node has.
    void SetUp() override
    {
        PatchStorageTest::SetUp();
        writePatch (userFolder(), "A.xml", makePatch ("A", "C", { { "Osc1Wave", 0.0 } }));
        writePatch (userFolder(), "B.xml", makePatch ("B", "C", { { "Osc1Wave", 1.0 } }));
        manager = makeManager (holder);
        manager->addListener (&listener);

        manager->progChangeSlots.getChild (0).setProperty ("assigned_patch", "A", nullptr);
        manager->progChangeSlots.getChild (127).setProperty ("assigned_patch", "B", nullptr);
        manager->progChangeSlots.getChild (6).setProperty ("assigned_patch", "Not In The Library", nullptr);
    }

    void TearDown() override
    {
        // The listener is removed before the manager is reset, because the listener member is
        // destroyed first. Without this, the manager would hold a dangling pointer to it.
        manager->removeListener (&listener);
        manager.reset();
        PatchStorageTest::TearDown();
    }

    /** Sends the program changes as the audio thread would, from another thread, then lets the message thread run. */
    void sendFromAudioThread (std::initializer_list<std::pair<int, int>> channelAndProgram)
    {
        // A note-on at time 0 comes first, and then each program change at the next time, so
        // program changes are picked out from other events and kept in the order they were given.
        juce::MidiBuffer midi;
        int time = 0;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), time++);
        for (auto& [channel, program] : channelAndProgram)
            midi.addEvent (juce::MidiMessage::programChange (channel, program), time++);

        // processMidi runs on its own thread, standing in for the audio thread. Capturing by
        // reference is fine because the thread is joined before the buffer goes out of scope.
        std::thread audio ([&] { manager->progChangeReceiver.processMidi (midi); });
        audio.join();
        // The message thread takes the program over at its next look, then the load's notice follows.
        ASSERT_TRUE (krvtest::pumpUntil ([this] { return ! manager->progChangeReceiver.isProgramPending(); }));
        drainMessages();
    }

    // The name of the loaded patch, read from the manager's current metadata.
    juce::String current() const { return manager->currentMetadata["name"].toString(); }

    // holder is declared before manager, so it is built before SetUp creates the manager and is
    // destroyed after it.
    TreeHolder holder { patchLayout() };
    std::unique_ptr<VKJuce_UniversalPatchManager> manager;
    RecordingListener listener;
};

TEST_F (ProgramChanges, SelectTheAssignedPatchOnTheMessageThread)
{
    // Program 0 on channel 1 selects slot index 0, which holds "A". The load and both notices
    // happen on the message thread.
    sendFromAudioThread ({ { 1, 0 } });
    EXPECT_EQ (current(), "A");
    EXPECT_EQ (manager->currentPatchPath, userFolder().getChildFile ("A.xml").getFullPathName());
    EXPECT_TRUE ((bool) manager->mdlManager.findPatch ("A")["selected"]);
    EXPECT_EQ (listener.events, juce::StringArray ("pre", "changed"));
    EXPECT_TRUE (listener.offMessageThread.isEmpty());

    // Program 127 picks slot index 127, "B", and the channel does not matter. B's patch sets
    // Osc1Wave to 1.0.
    sendFromAudioThread ({ { 16, 127 } }); // any channel
    EXPECT_EQ (current(), "B");
    EXPECT_EQ (valueOf (holder, "Osc1Wave"), 1.0f);
}

TEST_F (ProgramChanges, EmptySlotsUnknownNamesAndTheCurrentPatchLoadNothing)
{
    // A is made current first so that the later "already current" case has something to match.
    sendFromAudioThread ({ { 1, 0 } });
    listener.events.clear();

    // Slot 5 was never assigned, so it still reads "Empty" and nothing is loaded.
    sendFromAudioThread ({ { 1, 5 } }); // "Empty"
    sendFromAudioThread ({ { 1, 0 } }); // already current
    EXPECT_TRUE (listener.events.isEmpty());
    EXPECT_EQ (current(), "A");

    // Slot 6 names a patch that is not in the library, so it is ignored without a notice.
    sendFromAudioThread ({ { 1, 6 } }); // a name no node has
    EXPECT_TRUE (listener.events.isEmpty());
    EXPECT_EQ (current(), "A");
}

TEST_F (ProgramChanges, SeveralInOneBlockLoadOnlyTheLastOnce)
{
    // Programs 0, 5 and 127 arrive in one block. Only the last one, slot 127 ("B"), is loaded, and
    // it is announced once.
    sendFromAudioThread ({ { 1, 0 }, { 2, 5 }, { 3, 127 } });
    EXPECT_EQ (current(), "B");
    EXPECT_EQ (listener.count ("pre"), 1);
}
