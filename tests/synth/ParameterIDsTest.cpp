// The shared vocabularies: parameter identifiers, modulation suffixes, state-tree and browser names, the editor's colours.
#include "synth/ParameterIDs.h"
#include "gui/KRV_StyleSheet.h"

#include <gtest/gtest.h>

TEST (ParameterIDs, BaseIdentifiersInOrderWithTheirExceptions)
{
    // The size is asserted first so the indexed reads below stay in bounds. Indices 0, 19, 62, 97
    // and 104 pin the order, so inserting or moving any identifier shifts them and fails here.
    ASSERT_EQ (ParameterIDs::all.size(), 105);
    EXPECT_EQ (ParameterIDs::all[0], "Osc1Waveform");
    EXPECT_EQ (ParameterIDs::all[19], "FilterFrequency");
    EXPECT_EQ (ParameterIDs::all[62], "ReverbPredelay");
    EXPECT_EQ (ParameterIDs::all[97], "MidiHold");
    EXPECT_EQ (ParameterIDs::all[104], "macro4");

    EXPECT_EQ (ParameterIDs::Macro1, "macro1");
    EXPECT_NE (ParameterIDs::Macro1, "Macro1"); // exact, case-sensitive
    // The constant's name and its string differ in case ("PreDelay" against "Predelay"). The
    // string is what is compared and stored, so it keeps its lower-case d.
    EXPECT_EQ (ParameterIDs::ReverbPreDelay, "ReverbPredelay");
    EXPECT_EQ (ParameterIDs::Osc3ControlState, "Osc3ControlState");

    // No two identifiers are the same.
    juce::StringArray unique (ParameterIDs::all);
    // The false argument makes the comparison case-sensitive, so identifiers differing only in
    // case stay distinct. A size still of 105 means no two are exactly equal.
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), 105);
}

TEST (ParameterIDs, ModulationSuffixesInTheirFixedOrder)
{
    // StringArray equality compares element by element, so the suffixes' order is checked as well
    // as their contents.
    const juce::StringArray expected { "LfoRate", "LfoDepth", "LfoShape", "LfoSnH", "LfoSmooth", "LfoResync", "LfoFadeIn",
                                       "EnvAttack", "EnvDecay", "EnvSusTime", "EnvSusLvl", "EnvRelease", "EnvAmp", "EnvVelo" };
    EXPECT_EQ (vantik::XModParameterIDs::allSuffixes, expected);

    // Both copies of the suffixes give the same sub-parameter identifiers.
    EXPECT_EQ (ParameterIDs::FilterFrequency + vantik::XModParameterIDs::EnvVelocity, "FilterFrequencyEnvVelo");
    // A sub-parameter identifier is the base identifier with a suffix appended, for example
    // "FilterFrequency" + "EnvVelo".
    EXPECT_EQ (ParameterIDs::FilterFrequency + ParameterIDs::EnvVelocity, "FilterFrequencyEnvVelo");
    EXPECT_EQ (ParameterIDs::LfoSampleHold, vantik::XModParameterIDs::LfoSampleHold);
    EXPECT_EQ (ParameterIDs::EnvSustainLevel, "EnvSusLvl");
}

TEST (ParameterIDs, StateNamesAndHelpers)
{
    EXPECT_EQ (Constants::StateNodes::EntireStateNode.toString(), "STATE");
    EXPECT_EQ (Constants::StateNodes::TailOffOnTransportStop.toString(), "allowTailOffOnTransportStop");
    EXPECT_EQ (Constants::StateNodes::CurrentReverbPreset.toString(), "ReverbPreset");
    EXPECT_EQ (paramDataID, Constants::StateNodes::ParameterStateNode);
    EXPECT_EQ (macroDataID, Constants::StateNodes::MacroStateNode);
    // The label identifiers are indexed from zero and named from one, so index 3 gives
    // "macro_label4".
    EXPECT_EQ (macroLabelID[3].toString(), "macro_label4");

    EXPECT_EQ (ParameterIDs::getReleaseParamIDs(), juce::StringArray ({ "VcaRelease", "FilterRelease" }));
    // ARGB puts alpha in the top byte, so 0xff there is fully opaque.
    EXPECT_EQ (StyleSheet::displayBlue.getARGB(), 0xff88ccccu);
}
