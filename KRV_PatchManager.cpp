/*
 * Adds three jobs to the general patch manager. It restores the instrument's MIDI modulation
 * curves when a patch loads and stores them with every saved patch. It repairs stored parameter
 * values before they are applied. It converts the library's legacy program files into patch files
 * as a library job. loadPatch clears the curves tree and rebuilds it from the patch's curve node;
 * addInstrumentDataToPatch copies the tree into a saved patch, except while overwritePatch has set
 * the overwriting flag. prepareLegacyConversion splits its job into a work function that touches
 * only captured copies and a shared state, and a finish function that hands that state to the
 * manager.
 */
#include "KRV_PatchManager.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"
#include "synth/ParameterIDs.h"

#include <map>

namespace
{
// Written into every converted patch's metadata as its collection.
const juce::String legacyCollection { "User Legacy" };
// A parameter identifier whose entry in a patch's parameter data marks the patch as converted.
const juce::String convertedPatchMarker { "PI_GLOB_TEMPO" };
// The type of every node loadPatch appends to the curves tree.
const juce::Identifier curveMappingType { "mapping" };
} // namespace

const juce::StringArray KRV_PatchManager::convertedPatchResetList {
    "ReverbState", "ReverbSize", "ReverbDamping", "ReverbModFreq", "ReverbModDepth", "ReverbPredelay", "ReverbDecay",
    "ReverbMix", "DelayLink", "DelayMode", "Vintage", "macro1", "macro2", "macro3", "macro4", "Osc1PWM", "FilterType",
    "EnvType", "ModWheel", "PanSpread", "PanMode", "GlobalLfoRate", "GlobalLfoWave", "VelocityDestination",
    "AftertouchDestination", "ContourVelAmount", "VCFATAmount", "EmphasisVelAmount", "EmphasisATAmount",
    "FeedbackVelAmount", "FeedbackATAmount", "GainATAmount", "Macro1ATAmount", "Macro3ATAmount", "Macro4ATAmount",
    "Macro2VelAmount", "Macro3VelAmount", "Macro4VelAmount", "ModAmtATAmount", "MidiHold", "XModSync", "GlobalLfoSync",
    "DelaySync", "LegatoPortamento"
};

KRV_PatchManager::KRV_PatchManager (juce::AudioProcessorValueTreeState& tree,
                                    juce::Array<juce::File> folders,
                                    juce::Array<juce::File> defaultFolders,
                                    juce::File properties,
                                    juce::File libraryFile,
                                    KRV_MidiModCurves& curves)
    : VKJuce_UniversalPatchManager (tree, std::move (folders), std::move (defaultFolders), std::move (properties),
                                    std::move (libraryFile)),
      midiModCurves (curves)
{
    // The base constructor's first scan, if it made one, ran without these; the next one uses them.
    setMdlWildCard();
    isLegacyFile = &KRV_LegacyStateConverter::isImportableLegacyFile;
}

KRV_PatchManager::~KRV_PatchManager()
{
    endLibraryJobs();
}

void KRV_PatchManager::setMdlWildCard()
{
    // The list is semicolon-separated, so patch files and legacy files are both scanned.
    mdlManager.wildcard = "*.xml;*.krm";
}

bool KRV_PatchManager::legacyFileTest (const juce::File& file)
{
    return KRV_LegacyStateConverter::isImportableLegacyFile (file);
}

void KRV_PatchManager::nodeSelected (juce::ValueTree& node)
{
    loadPatch (node[pathID].toString());
}

juce::Result KRV_PatchManager::loadPatch (const juce::String& path)
{
    if (auto r = handlePatchLoad (path); r.failed())
        return r;

    auto& curves = midiModCurves.tree;

    // Removing from the back keeps the indices of the children still to go valid; this runs only
    // after the load has succeeded.
    for (int i = curves.getNumChildren(); --i >= 0;)
        curves.removeChild (i, nullptr);

    // While the undo manager replays a selection, parameters are its business.
    if (isConvertedPatch (currentPatch) && ! isUndoingOrRedoing())
        for (const auto& id : convertedPatchResetList)
        {
            // An identifier the parameter tree does not hold is skipped by resetToDefault.
            resetToDefault (id);

            // Only the first suffix decides whether an identifier has sub-parameters; when it
            // does, every suffix is reset, and any that is absent is skipped.
            if (parameterTree.getParameter (id + vantik::XModParameterIDs::allSuffixes[0]) != nullptr)
                for (const auto& suffix : vantik::XModParameterIDs::allSuffixes)
                    resetToDefault (id + suffix);
        }

    // One curve per identifier, the patch's last entry for it; the order is that of those entries.
    const auto stored = currentPatch.getChildWithName (Constants::StateNodes::MidiModCurveStateNode);
    std::map<juce::String, int> last;

    // Example: entries A, B, A give last = {A: 2, B: 1}; the next loop skips index 0 and appends
    // B, then A.
    for (int i = 0; i < stored.getNumChildren(); ++i)
        last[stored.getChild (i)[KRV_MidiModCurves::idProperty].toString()] = i;

    for (int i = 0; i < stored.getNumChildren(); ++i)
    {
        const auto entry = stored.getChild (i);
        const auto id = entry[KRV_MidiModCurves::idProperty].toString();

        // Every identifier is in the map already, so this lookup adds nothing.
        if (last[id] != i)
            continue;

        juce::ValueTree mapping (curveMappingType);
        mapping.setProperty (KRV_MidiModCurves::idProperty, id, nullptr);
        // The stored curve goes through readCurveNumber rather than being copied as it stands.
        mapping.setProperty (KRV_MidiModCurves::curveProperty,
                             KRV_MidiModCurves::readCurveNumber (entry[KRV_MidiModCurves::curveProperty]), nullptr);
        curves.appendChild (mapping, nullptr);
    }

    return juce::Result::ok();
}

void KRV_PatchManager::restoreParameters (juce::ValueTree parameterData)
{
    // During undo or redo neither the repairs nor the base restore run.
    if (isUndoingOrRedoing())
        return;

    namespace SN = Constants::StateNodes;
    using namespace ParameterIDs;

    // A missing identifier gives an invalid tree, whose value then reads as 0, which is why the
    // EnvType and old-gain tests check isValid first.
    auto param = [&parameterData] (const juce::String& id) { return parameterData.getChildWithProperty (SN::ParameterID, id); };
    auto valueOf = [&param] (const juce::String& id) { return (double) param (id)[SN::ParameterValue]; };
    // An identifier not in the tree leaves the tree unchanged.
    auto setValue = [&param] (const juce::String& id, double value)
    {
        // A value tree takes doubles within the machine epsilon for equal, so the old value goes first.
        if (auto p = param (id); p.isValid())
        {
            p.removeProperty (SN::ParameterValue, nullptr);
            p.setProperty (SN::ParameterValue, value, nullptr);
        }
    };

    // Only the exact pair PolyState 0 and UnisonState 1 is changed.
    if (valueOf (PolyState) == 0.0 && valueOf (UnisonState) == 1.0)
        setValue (UnisonState, 0.0);

    if (param (EnvType).isValid() && valueOf (EnvType) == 0.0)
    {
        setValue (VcaRelease, 0.008);
        setValue (FilterRelease, 0.008);
    }

    // A zero old amount leaves GainVelAmount as stored.
    if (const juce::String oldGain ("GainAddVelAmount"); param (oldGain).isValid() && valueOf (oldGain) != 0.0)
        setValue (GainVelAmount, valueOf (oldGain));

    // The repairs are made in the tree before the base reads it.
    VKJuce_UniversalPatchManager::restoreParameters (parameterData);
}

juce::Result KRV_PatchManager::overwritePatch (juce::ValueTree request, const juce::String& folder)
{
    // The flag returns to its earlier value however the overwrite ends, so the save path's curve
    // copy is skipped only during this call.
    const juce::ScopedValueSetter<bool> during (overwriting, true);
    return VKJuce_UniversalPatchManager::overwritePatch (request, folder);
}

void KRV_PatchManager::addInstrumentDataToPatch (juce::ValueTree& patch)
{
    if (overwriting)
        return;

    // Only the first child of that name is removed, so a patch with one curve node ends with
    // exactly one.
    const auto old = patch.getChildWithName (Constants::StateNodes::MidiModCurveStateNode);

    if (old.isValid())
        patch.removeChild (old, nullptr);

    // A deep copy: later curve edits do not change the saved patch.
    patch.appendChild (midiModCurves.tree.createCopy(), nullptr);
}

bool KRV_PatchManager::isConvertedPatch (const juce::ValueTree& patch)
{
    // A patch without parameter data gives an invalid child, whose property search also fails, so
    // the answer is false.
    return patch.getChildWithName (paramDataID).getChildWithProperty (Constants::StateNodes::ParameterID, convertedPatchMarker).isValid();
}

void KRV_PatchManager::resetToDefault (const juce::String& id)
{
    // The host is told of each change.
    if (auto* p = parameterTree.getParameter (id))
        p->setValueNotifyingHost (p->getDefaultValue());
}

VKJuce_UniversalPatchManager::LibraryJob KRV_PatchManager::prepareLegacyConversion (const juce::String& folder)
{
    if (folder.isEmpty())
        return {};

    struct Conversion
    {
        LegacyConversionReport report;
        juce::Array<juce::File> written;
        VKJuce_UPB_MDL_Manager::ScanResult scan;
    };

    // Shared by both functions, so the counts and scan made on the worker are there for the finish
    // step.
    auto state = std::make_shared<Conversion>();
    LibraryJob conversion;

    // Everything is captured by value, ranges included, taken now from the live parameter tree, so
    // the work never reaches this manager.
    conversion.work = [state, folder, files = mdlManager.legacyFiles, folders = patchFolders, isLegacy = isLegacyFile,
                       wildcard = mdlManager.wildcard, ranges = KRV_LegacyStateConverter::targetRangesOf (parameterTree)] (VKJuce_JobProgress* job)
    {
        KRV_LegacyStateConverter converter (ranges);
        auto& report = state->report;

        // Without a job object the batch runs to the end with no progress and no stop check.
        for (int i = 0; i < files.size(); ++i)
        {
            if (job != nullptr)
            {
                if (job->shouldStop())
                {
                    report.stopped = true;
                    break;
                }

                // Progress counts the file about to be converted: the third of four files shows
                // 0.75.
                job->setProgress ((double) (i + 1) / (double) files.size());
            }

            auto patch = converter.convert_KRM_File (files.getReference (i));
            auto metadata = patch.getChildWithName (metaDataID);

            // A file that yields no metadata counts as failed.
            if (! metadata.isValid())
            {
                ++report.failed;
                continue;
            }

            metadata.setProperty (collectionID, legacyCollection, nullptr);

            bool renamed = false;
            juce::File written;

            if (writeConvertedPatch (patch, folder, renamed, &written).wasOk())
            {
                ++report.converted;
                report.renamed += renamed ? 1 : 0;
                state->written.add (written);
            }
            else
            {
                ++report.failed;
            }
        }

        // The legacy files stay where they are, so the rescan lists them again.
        if (! report.stopped)
        {
            juce::Array<juce::File> scanned;
            // The list of scanned files is not used.
            state->scan = VKJuce_UPB_MDL_Manager::scanFolders (job, folders, scanned, isLegacy, wildcard);
        }
    };

    conversion.finish = whileAlive ([this, state]
    {
        lastLegacyConversion = state->report;

        // A finished rescan replaces the library's contents in one step.
        if (state->scan.completed)
        {
            mdlManager.applyScanResult (std::move (state->scan));
            return;
        }

        // Stopped before the rescan: the files it wrote join the library as they are.
        bool added = false;

        for (const auto& file : state->written)
        {
            auto error = juce::Result::ok();
            const auto patch = VKJuce_PatchFileIO::readPatchFile (file, error);

            if (VKJuce_UPB_MDL_Manager::testForInvalidPatch (patch, file))
                continue;

            auto node = VKJuce_UPB_MDL_Manager::parsePatchMetadata (patch, file.getFullPathName());

            // Lookup is by name only, so a written patch whose name is already listed is not added
            // twice.
            if (! mdlManager.findPatch (node[nameID].toString()).isValid())
            {
                mdlManager.mdLib.appendChild (node, nullptr);
                added = true;
            }
        }

        // The library file is written once, and only when something was added.
        if (added)
            mdlManager.writeToFile();
    });

    return conversion;
}

juce::Result KRV_PatchManager::writeConvertedPatch (juce::ValueTree patch, const juce::String& folder, bool& renamed,
                                                    juce::File* written)
{
    // Cleared first, so each early failure reports no rename.
    renamed = false;

    auto metadata = patch.getChildWithName (metaDataID);
    const auto name = metadata[nameID].toString();

    juce::File target;

    if (auto r = VKJuce_PatchFileIO::patchFileFor (folder, name, target); r.failed())
        return r;

    if (target.exists())
    {
        bool found = false;

        // Example: when "Bass" and "Bass (2)" exist, "Bass (3)" is taken and the loop stops.
        for (int n = 2; n <= maxNameSuffix && ! found; ++n)
        {
            const auto candidate = name + " (" + juce::String (n) + ")";

            if (auto r = VKJuce_PatchFileIO::patchFileFor (folder, candidate, target); r.failed())
                return r;

            if (! target.exists())
            {
                // metadata shares its data with patch, so the new name is in the file written
                // below.
                metadata.setProperty (nameID, candidate, nullptr);
                found = true;
            }
        }

        // Every candidate from 2 to maxNameSuffix is taken.
        if (! found)
            return juce::Result::fail ("There is no free file name for the patch \"" + name + "\".");

        renamed = true;
    }

    // Succeeds when the folder exists already.
    if (auto r = target.getParentDirectory().createDirectory(); r.failed())
        return r;

    if (! VKJuce_PatchFileIO::writePatchFile (patch, target))
        return juce::Result::fail ("The patch \"" + metadata[nameID].toString() + "\" could not be written.");

    // Set only on success, so a failed write leaves the caller's file as it was.
    if (written != nullptr)
        *written = target;

    return juce::Result::ok();
}
