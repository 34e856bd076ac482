/*
 * Ties the parameter tree, the macro manager and the patch library (mdlManager) together. A save
 * builds a patch tree from a template, the user's metadata, the live parameter values, the macro
 * mappings and the instrument data. It writes that tree to a file and hands the file to the
 * library, which selects it and so loads it back through nodeSelected. A load reads a file and
 * restores it in two halves: parameters after prePatchChange, then macros and the stored copy of
 * the current patch, whose patchChanged is queued as an async update. Browser settings come from a
 * gzipped properties file at construction, with defaults filled in and 128 program-change slots.
 */
#include "VKJuce_UniversalPatchManager.h"
#include "VKJuce_PatchFileIO.h"
#include "VKJuce_UPB_Identifiers.h"
#include "VKJuce_UnfinishedMarks.h"
#include "VK_GzipHandler.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterBase.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const juce::Identifier patchTag { "patch" };
const juce::Identifier slotPathID { "path" };
const juce::Identifier stateID { "state" };
const juce::Identifier sortID { "id" };
const juce::Identifier typeAndFilterID { "typeAndFilterState" };
const juce::Identifier timbreAndFilterID { "timbreAndFilterState" };
const juce::Identifier mappingAmountID { "amount" };
// Label an unassigned program-change slot carries in place of a patch name.
const juce::String emptySlot { "Empty" };

// Child name of macro n in the macro data; 3 gives "macro3". Saves and overwrites use 1 to 4.
juce::String macroName (int number) { return "macro" + juce::String (number); }

/** Different names can make the same file name ("A/B" and "AB"); a save must not replace a
    patch of another name that way. A file that holds the same patch, or no readable patch, may
    be replaced, as may the file being rewritten itself. */
juce::Result checkTargetIsFree (const juce::File& target, const juce::String& patchName, const juce::File& fileBeingRewritten = {})
{
    if (! target.existsAsFile() || target == fileBeingRewritten)
        return juce::Result::ok();

    // A read error is not reported here; the check goes only by whether a name can be found in
    // what was read.
    auto ignored = juce::Result::ok();
    const auto existing = VKJuce_PatchFileIO::readPatchFile (target, ignored);
    const auto metadata = existing.getChildWithName (metaDataID);

    if (! metadata.hasProperty (nameID) || metadata[nameID].toString() == patchName)
        return juce::Result::ok();

    return juce::Result::fail ("The file \"" + target.getFileName() + "\" already holds the patch \""
                               + metadata[nameID].toString() + "\"; choose another name.");
}

// Only fills a missing property, so a value already loaded from the settings file is never
// overwritten by a default.
void setIfAbsent (juce::ValueTree& tree, const juce::Identifier& id, const juce::var& value)
{
    if (! tree.hasProperty (id))
        tree.setProperty (id, value, nullptr);
}

} // namespace

// Works on a copy, so the caller's tree is untouched; an invalid tree gives an invalid tree.
// Mappings with a non-finite amount are dropped, others are clamped to -1..1 (1.7 becomes 1.0, -3
// becomes -1.0), and mappings with no amount stay as they are.
juce::ValueTree VKJuce_UniversalPatchManager::sanitisedMacroData (const juce::ValueTree& macroData)
{
    if (! macroData.isValid())
        return {};

    auto copy = macroData.createCopy();

    // Each macro is a handle into the copy, so removing or changing its children edits the copy
    // that is returned.
    for (auto macro : copy)
    {
        // Walks backwards because removeChild shifts later children down; a forward walk would
        // skip the child after each removed one.
        for (int i = macro.getNumChildren(); --i >= 0;)
        {
            auto mapping = macro.getChild (i);

            if (! mapping.hasProperty (mappingAmountID))
                continue;

            const auto amount = (double) mapping[mappingAmountID];

            if (! std::isfinite (amount))
                macro.removeChild (i, nullptr);
            else if (amount < -1.0 || amount > 1.0)
                mapping.setProperty (mappingAmountID, juce::jlimit (-1.0, 1.0, amount), nullptr);
        }
    }

    return copy;
}

//==============================================================================
VKJuce_UniversalPatchManager::VKJuce_UniversalPatchManager (juce::AudioProcessorValueTreeState& tree,
                                                            juce::Array<juce::File> folders,
                                                            juce::Array<juce::File> defaultFolders,
                                                            juce::File properties,
                                                            juce::File libraryFile)
    : undoManager (tree.undoManager),
      mdlManager (tree.undoManager, libraryFile),
      propertiesFile (std::move (properties)),
      progChangeReceiver (progChangeSlots),
      patchFolders (std::move (folders)),
      defaultPatchFolders (std::move (defaultFolders)),
      parameterTree (tree)
{
    // The qualified call runs this class's version, setting "*.xml" before the library is filled
    // below.
    VKJuce_UniversalPatchManager::setMdlWildCard();
    loadBrowserSettings();

    // Program-change names from the receiver go to selectFromProgramChange, which asks the library
    // to select that patch.
    progChangeReceiver.callback = [this] (const juce::String& name) { selectFromProgramChange (name); };

    // First fill of the library: its file when there is a usable one, else a scan, which writes
    // it. When a job that would have brought its result into the file was cut off, the file may
    // not agree with the patch files: a scan then, which keeps what the file lists outside the
    // folders, and the marks of those jobs go once the file is written anew.
    const bool haveLibraryFile = libraryFile.getFullPathName().isNotEmpty() && libraryFile.existsAsFile();
    auto cutOff = VKJuce_UnfinishedMarks::findCutOff (mdlManager.getLibraryFile());

    if (cutOff.needsRebuild())
    {
        // The marks are cleared only when the rebuild reports success, so a failed rebuild leaves
        // them for the next start.
        if (mdlManager.rebuildAfterCutOffJob (patchFolders, scannedFiles, isLegacyFile))
            cutOff.rebuilt();
    }
    else if (! haveLibraryFile || ! mdlManager.populateVTFromFile())
    {
        mdlManager.rescanFromPatchFiles (nullptr, patchFolders, scannedFiles, isLegacyFile);
    }

    // Registered only after the first fill, so that fill does not reach nodeSelected and load a
    // patch.
    mdlManager.listeners.add (this);
}

// With no folders and an empty library file path, haveLibraryFile is false, so unless a cut-off
// job needs a rebuild the library is filled by scanning no folders.
VKJuce_UniversalPatchManager::VKJuce_UniversalPatchManager (juce::AudioProcessorValueTreeState& tree)
    : VKJuce_UniversalPatchManager (tree, {}, {}, {}, {})
{
}

// One gate is shared by the queued patchChanged update and the program-change receiver.
void VKJuce_UniversalPatchManager::useCallbackGate (std::shared_ptr<vantik::CallbackGate> gate)
{
    patchChangedUpdate.setGate (gate);
    progChangeReceiver.useCallbackGate (gate);
}

VKJuce_UniversalPatchManager::~VKJuce_UniversalPatchManager()
{
    // Library jobs are ended first; then the listener goes and any queued patchChanged is
    // cancelled so it cannot fire for a destroyed manager.
    endLibraryJobs();
    mdlManager.listeners.remove (this);
    patchChangedUpdate.cancelPendingUpdate();
}

void VKJuce_UniversalPatchManager::loadBrowserSettings()
{
    juce::ValueTree stored;

    // With no usable file, stored stays invalid; looking up its children gives invalid trees, so
    // every setting keeps what it holds and then takes the defaults below.
    if (propertiesFile.getFullPathName().isNotEmpty() && propertiesFile.existsAsFile())
        stored = VK_GzipHandler::getValueTreeFromFile (propertiesFile).getChildWithName (UPBPropsID);

    // Each setting is replaced by a copy of the stored child of its own type, so it shares no data
    // with the tree read from the file.
    for (auto* tree : { &andOrStates, &qsConfimationState, &progChangeOverwriteState, &patchSortState, &progChangeSlots })
        if (auto child = stored.getChildWithName (tree->getType()); child.isValid())
            *tree = child.createCopy();

    setIfAbsent (andOrStates, typeAndFilterID, "or");
    setIfAbsent (andOrStates, timbreAndFilterID, "or");
    setIfAbsent (qsConfimationState, stateID, true);
    setIfAbsent (progChangeOverwriteState, stateID, true);
    setIfAbsent (patchSortState, sortID, 4);

    // Always 128 slots, program n using child n: a shorter stored list is filled up with free
    // slots, a longer one cut, and every slot has its two properties.
    juce::ValueTree slots (progChangeSlots.getType());
    // The list's own properties carry over; only the children are rebuilt.
    slots.copyPropertiesFrom (progChangeSlots, nullptr);

    for (int i = 0; i < numProgramSlots; ++i)
    {
        auto slot = i < progChangeSlots.getNumChildren() ? progChangeSlots.getChild (i).createCopy()
                                                          : juce::ValueTree ("Slot" + juce::String (i + 1));
        setIfAbsent (slot, assignedPatchID, emptySlot);
        setIfAbsent (slot, slotPathID, juce::String());
        slots.appendChild (slot, nullptr);
    }

    progChangeSlots = slots;
}

//==============================================================================
juce::StringArray VKJuce_UniversalPatchManager::getFactoryCollectionOrder()
{
    return { InitID.toString() };
}

void VKJuce_UniversalPatchManager::setMdlWildCard()
{
    mdlManager.wildcard = "*.xml";
}

// Runs a prepared job on the calling thread, work first and then finish, skipping either part that
// is empty.
void VKJuce_UniversalPatchManager::convertLegacyPatches (VKJuce_JobProgress* job, const juce::String& folder)
{
    auto conversion = prepareLegacyConversion (folder);

    if (conversion.work)
        conversion.work (job);

    if (conversion.finish)
        conversion.finish();
}

// Returns an empty job, so convertLegacyPatches does nothing unless this is given a body
// elsewhere.
VKJuce_UniversalPatchManager::LibraryJob VKJuce_UniversalPatchManager::prepareLegacyConversion (const juce::String&)
{
    return {};
}

VKJuce_UniversalPatchManager::LibraryJob VKJuce_UniversalPatchManager::prepareRescan()
{
    // The work gets copies of the folders, the file patterns and the legacy test; the library
    // changes only when the finished scan is handed back.
    auto result = std::make_shared<VKJuce_UPB_MDL_Manager::ScanResult>();

    LibraryJob rescan;
    // The lambda holds no pointer to the manager, so the work can run after the manager's state
    // has changed.
    rescan.work = [result, folders = patchFolders, isLegacy = isLegacyFile, wildcard = mdlManager.wildcard] (VKJuce_JobProgress* job)
    {
        // The list of scanned files is discarded; only the ScanResult is kept.
        juce::Array<juce::File> scanned;
        *result = VKJuce_UPB_MDL_Manager::scanFolders (job, folders, scanned, isLegacy, wildcard);
    };
    // The finish is wrapped by the library's job list; an incomplete scan leaves the library as it
    // was.
    rescan.finish = whileAlive ([this, result]
    {
        if (result->completed)
            mdlManager.applyScanResult (std::move (*result));
    });
    return rescan;
}

std::function<void()> VKJuce_UniversalPatchManager::whileAlive (std::function<void()> fn) const
{
    return mdlManager.libraryJobs->whileAlive (std::move (fn));
}

void VKJuce_UniversalPatchManager::endLibraryJobs()
{
    mdlManager.libraryJobs->endJobs();
}

bool VKJuce_UniversalPatchManager::isUndoingOrRedoing() const
{
    // With no undo manager this is always false, so restores always go ahead.
    return undoManager != nullptr && undoManager->isPerformingUndoRedo();
}

//==============================================================================
juce::ValueTree VKJuce_UniversalPatchManager::createPatchTemplate()
{
    // Every text field starts empty; the three children are appended in the order metadata,
    // parameters, macros.
    juce::ValueTree metadata (metaDataID);

    for (const auto* id : { &nameID, &authorID, &collectionID, &notesID, &categoryID, &typesID, &timbresID })
        metadata.setProperty (*id, juce::String(), nullptr);

    metadata.setProperty (favID, "0", nullptr);
    metadata.setProperty (instrumentID, "Korvalinde2", nullptr);

    juce::ValueTree patch (patchTag);
    patch.appendChild (metadata, nullptr);
    patch.appendChild (juce::ValueTree (paramDataID), nullptr);
    patch.appendChild (juce::ValueTree (macroDataID), nullptr);
    return patch;
}

// request is taken by value; callers pass copies. Tags come in numbered properties (the key's name
// followed by 0 to 9) and are joined with a trailing comma, e.g. slots 0 "Bass" and 3 "Lead" give
// "Bass,Lead,".
void VKJuce_UniversalPatchManager::parseUserInputtedMetadata (juce::ValueTree& patch, juce::ValueTree request)
{
    auto metadata = patch.getChildWithName (metaDataID);

    for (const auto* key : { &typesID, &timbresID })
    {
        juce::String joined;

        for (int digit = 0; digit <= 9; ++digit)
        {
            const juce::Identifier slot (key->toString() + juce::String (digit));
            const auto tag = request[slot].toString();

            if (tag.isNotEmpty())
                joined << tag << ",";

            // The numbered property is removed whether or not it was set, so only the joined form
            // reaches the metadata.
            request.removeProperty (slot, nullptr);
        }

        request.setProperty (*key, joined, nullptr);
    }

    // Tag joining runs even when there is no metadata, but it only changes the local request.
    if (! metadata.isValid())
        return;

    for (int i = 0; i < request.getNumProperties(); ++i)
    {
        const auto name = request.getPropertyName (i);

        if (name == pathID)
            continue;

        // Empty values are skipped, so an empty field (or no tags at all) keeps what the metadata
        // already holds; this is what lets an overwrite keep the file's values.
        if (const auto value = request[name].toString(); value.isNotEmpty())
            metadata.setProperty (name, value, nullptr);
    }
}

juce::ValueTree VKJuce_UniversalPatchManager::getParameterDataFromTreeState()
{
    // Built from the parameters themselves, whose values are atomics: the tree is not flushed here,
    // since flushing writes it (with undo steps and its listeners) on whatever thread saves. Each
    // value is what the flushed tree would hold, normalised again: snapped to the parameter's steps.
    // The tree keeps its children in the byte order of their identifiers; so does this.
    std::vector<juce::RangedAudioParameter*> ranged;
    for (auto* parameter : parameterTree.processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged.push_back (p);
    std::sort (ranged.begin(), ranged.end(), [] (auto* a, auto* b) { return a->getParameterID().compare (b->getParameterID()) < 0; });

    juce::ValueTree data (parameterTree.state.getType());

    for (auto* p : ranged)
    {
        const auto normalised = p->convertTo0to1 (p->convertFrom0to1 (p->getValue()));
        // Children take the "PARAM" type with the parameter ID and its normalised value as a
        // double.
        data.appendChild (juce::ValueTree ("PARAM", { { Constants::StateNodes::ParameterID, p->getParameterID() },
                                                      { Constants::StateNodes::ParameterValue, (double) normalised } }),
                          nullptr);
    }

    return data;
}

//==============================================================================
juce::Result VKJuce_UniversalPatchManager::savePatch (juce::ValueTree request, const juce::String& folder)
{
    juce::File target;

    if (auto r = VKJuce_PatchFileIO::patchFileFor (folder, request[nameID].toString(), target); r.failed())
        return r;

    // No file is given as the one being rewritten, so an existing file that holds a patch of
    // another name blocks the save.
    if (auto r = checkTargetIsFree (target, request[nameID].toString()); r.failed())
        return r;

    auto patch = createPatchTemplate();
    // A copy is parsed, so the macro labels are still in request for the loop below; parsing also
    // copies them into the metadata, which is why that loop removes them there.
    parseUserInputtedMetadata (patch, request.createCopy());

    auto parameterData = patch.getChildWithName (paramDataID);
    parameterData.copyPropertiesAndChildrenFrom (getParameterDataFromTreeState(), nullptr);

    auto macroData = patch.getChildWithName (macroDataID);

    // Without a macro manager the macro data stays empty until the loop below adds macro1 to
    // macro4.
    if (macroManager != nullptr)
        macroData.copyPropertiesAndChildrenFrom (macroManager->getMappingTree(), nullptr);

    addInstrumentDataToPatch (patch);

    auto metadata = patch.getChildWithName (metaDataID);

    for (int i = 1; i <= 4; ++i)
    {
        auto macro = macroData.getChildWithName (macroName (i));

        if (! macro.isValid())
        {
            macro = juce::ValueTree (macroName (i));
            macroData.appendChild (macro, nullptr);
        }

        // Each of the four macros gets the matching label from the request, or an empty name when
        // the request has none.
        macro.setProperty (nameID, request[macroLabelID[i - 1]].toString(), nullptr);
        metadata.removeProperty (macroLabelID[i - 1], nullptr);
    }

    // createDirectory also succeeds when the folder already exists.
    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("The folder \"" + folder + "\" cannot be created.");

    if (! VKJuce_PatchFileIO::writePatchFile (patch, target))
        return juce::Result::fail ("The patch \"" + target.getFileName() + "\" could not be written to \"" + folder + "\".");

    // Live macro names change only after the file has been written.
    if (macroManager != nullptr)
        macroManager->setMacroNames (macroData);

    const auto writtenPath = target.getFullPathName();
    // Taken before the scan, whose load of the new file changes currentPatchPath.
    const bool replacedCurrentFile = writtenPath == currentPatchPath;

    // Queues a patchChanged for the saved tree before the library reloads it.
    setCurrentPatch (patch);

    // The library takes the file and selects it, which loads it straight back.
    const auto added = mdlManager.scanAndAddPatch (target);
    // Set again after the scan, so it names the written file whatever that load did.
    currentPatchPath = writtenPath;

    // Saving over the current patch's file: listeners hear of it directly. The patchChanged of
    // the reload stays pending, since every prePatchChange is answered by a patchChanged.
    if (replacedCurrentFile)
        listeners.call ([this] (Listener& l) { l.patchOverwritten (this); });

    // The save's result is the library's result for adding the file.
    return added;
}

juce::Result VKJuce_UniversalPatchManager::overwritePatch (juce::ValueTree request, const juce::String& folder)
{
    const auto sourcePath = request[pathID].toString();

    if (! juce::File::isAbsolutePath (sourcePath) || ! juce::File (sourcePath).existsAsFile())
        return juce::Result::fail ("There is no patch file at \"" + sourcePath + "\".");

    juce::File target;

    if (auto r = VKJuce_PatchFileIO::patchFileFor (folder, request[nameID].toString(), target); r.failed())
        return r;

    // The source file itself may be replaced, but renaming onto a file that holds another patch
    // fails.
    if (auto r = checkTargetIsFree (target, request[nameID].toString(), juce::File (sourcePath)); r.failed())
        return r;

    auto error = juce::Result::ok();
    auto patch = VKJuce_PatchFileIO::readPatchFile (juce::File (sourcePath), error);

    if (! patch.isValid())
        return error;

    // The request's non-empty fields are laid over the file's metadata; empty fields keep the
    // file's values.
    parseUserInputtedMetadata (patch, request.createCopy());
    addInstrumentDataToPatch (patch);

    auto metadata = patch.getChildWithName (metaDataID);
    auto macroData = patch.getChildWithName (macroDataID);

    // Unlike a save, missing macro children are not created here; the labels are still removed
    // from the metadata.
    for (int i = 1; i <= 4; ++i)
    {
        if (auto macro = macroData.getChildWithName (macroName (i)); macro.isValid())
            macro.setProperty (nameID, request[macroLabelID[i - 1]].toString(), nullptr);

        metadata.removeProperty (macroLabelID[i - 1], nullptr);
    }

    // When the name changes, the target differs from the source, and the source file is left as it
    // is here; neither the library nor the current patch copy is updated.
    if (! target.getParentDirectory().createDirectory() || ! VKJuce_PatchFileIO::writePatchFile (patch, target))
        return juce::Result::fail ("The patch \"" + target.getFileName() + "\" could not be written to \"" + folder + "\".");

    // The live macros show the names of the loaded patch, so they follow only a rewrite of it.
    const bool isCurrentPatchFile = currentPatchPath.isNotEmpty()
                                    && (sourcePath == currentPatchPath || target.getFullPathName() == currentPatchPath);

    if (macroManager != nullptr && macroData.isValid() && isCurrentPatchFile)
        macroManager->setMacroNames (macroData);

    return juce::Result::ok();
}

//==============================================================================
void VKJuce_UniversalPatchManager::restoreState (juce::ValueTree& state)
{
    restoreStateParameters (state);
    finishStateRestore (state);
}

void VKJuce_UniversalPatchManager::restoreStateParameters (const juce::ValueTree& state)
{
    // A queued patchChanged is cancelled before prePatchChange goes out, so the one queued later
    // by finishStateRestore answers it.
    patchChangedUpdate.cancelPendingUpdate();
    listeners.call ([this] (Listener& l)
    {
        // Listeners in messageThreadOnly are not told at this point.
        if (! messageThreadOnly.contains (&l))
            l.prePatchChange (this);
    });

    // During an undo or redo the parameters are left to the undo manager.
    if (! isUndoingOrRedoing())
        restoreParameters (state.getChildWithName (paramDataID));
}

void VKJuce_UniversalPatchManager::finishStateRestore (const juce::ValueTree& state)
{
    if (! isUndoingOrRedoing() && macroManager != nullptr)
        macroManager->restoreMappings (sanitisedMacroData (state.getChildWithName (macroDataID)));

    // Stored and announced even during undo or redo; only the parameters and macros are skipped
    // then.
    setCurrentPatch (state);
}

void VKJuce_UniversalPatchManager::restoreParameters (juce::ValueTree parameterData)
{
    // Checked again for callers that reach this directly.
    if (isUndoingOrRedoing())
        return;

    for (const auto& child : parameterData)
    {
        auto* p = parameterTree.getParameter (child[Constants::StateNodes::ParameterID].toString());

        // Children for unknown IDs, or without a value, are skipped.
        if (p == nullptr || ! child.hasProperty (Constants::StateNodes::ParameterValue))
            continue;

        // A parameter with these flags is skipped when it does not load from patches or is locked;
        // a parameter without them always loads.
        if (auto* flags = vantik::ProcessorParameterBase::of (p))
            if (! flags->loadsFromPatch.load() || flags->locked.load())
                continue;

        // Non-finite values are skipped and others clamped, so 1.2 is set as 1.0.
        const auto value = (float) (double) child[Constants::StateNodes::ParameterValue];

        if (! std::isfinite (value))
            continue;

        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    }
}

juce::Result VKJuce_UniversalPatchManager::handlePatchLoad (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return juce::Result::fail ("There is no patch file at \"" + path + "\".");

    auto error = juce::Result::ok();
    auto patch = VKJuce_PatchFileIO::readPatchFile (juce::File (path), error);

    if (! patch.isValid())
        return error;

    restoreState (patch);
    // The path is recorded only after the restore, and only for a file that was read.
    currentPatchPath = path;
    return juce::Result::ok();
}

void VKJuce_UniversalPatchManager::nodeSelected (juce::ValueTree& node)
{
    // The load's result is dropped; a missing or unreadable file leaves the current patch as it
    // is.
    handlePatchLoad (node[pathID].toString());
}

void VKJuce_UniversalPatchManager::setCurrentPatch (const juce::ValueTree& tree)
{
    // The template is made once; copyPropertiesAndChildrenFrom then replaces all its properties
    // and children with the tree's.
    if (! currentPatch.isValid())
        currentPatch = createPatchTemplate();

    currentPatch.copyPropertiesAndChildrenFrom (tree, nullptr);
    // A handle into currentPatch, so it follows later copies into it.
    currentMetadata = currentPatch.getChildWithName (metaDataID);
    patchChangedUpdate.triggerAsyncUpdate();
}

void VKJuce_UniversalPatchManager::deliverPatchChanged()
{
    // The queued update is cancelled first so patchChanged is not delivered twice.
    patchChangedUpdate.cancelPendingUpdate();
    listeners.call ([this] (Listener& l) { l.patchChanged (this); });
}

void VKJuce_UniversalPatchManager::selectFromProgramChange (const juce::String& patchName)
{
    // Empty names and the name of the patch already loaded are ignored, so repeated program
    // changes do not reload it.
    if (patchName.isEmpty() || patchName == currentMetadata[nameID].toString())
        return;

    mdlManager.selectPatch (patchName, true);
}
