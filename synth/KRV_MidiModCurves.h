#pragma once

#include "synth/ParameterIDs.h"

#include <juce_data_structures/juce_data_structures.h>

/** The processor's response curves: which of the 26 curves shapes the macro offsets sent to each
    destination parameter. Its tree "curve_data" holds children of any type with "id" (a destination
    parameter identifier) and "curve" (0 to 25); it is saved with patches and the plug-in state and
    read, on the message thread, by every voice's macro stage. */
class KRV_MidiModCurves
{
public:
    static constexpr int numCurves = 26;

    juce::ValueTree tree { Constants::StateNodes::MidiModCurveStateNode };

    static inline const juce::Identifier idProperty { "id" };
    static inline const juce::Identifier curveProperty { "curve" };

    /** Curve k at x (0..1). Curves 0 to 12 run from 0, their bipolar counterparts 13 to 25 from -1.
        A negative k gives 0; callers map numbers of 26 or more to curve 0. */
    static double evaluate (int k, double x) noexcept;

    /** A stored curve number as an integer; values no integer holds (text, NaN, huge numbers) are
        brought to something the curve choice treats alike (curve 0 or "no offset"). */
    static int readCurveNumber (const juce::var& stored) noexcept;
};
