#pragma once

// What the filter and amplifier panels share: the envelope-time knob travel and the release
// knob that envelope type 0 switches off. Message thread only.

#include "gui/toolkit/VK_ModdedComponentWrapper.h"

namespace EnvelopeKnobs
{
/** Gives the knob the piecewise-linear envelope-time travel from start to end (seconds). */
void setEnvSliderSkew (VK_ModdedComponentWrapper& wrapper, float start, float end);

/** Envelope type 0 holds the release: true when the envelope-type value v (0 or 1) is below 0.5. */
inline bool releaseIsLocked (float envType) { return envType < 0.5f; }
} // namespace EnvelopeKnobs
