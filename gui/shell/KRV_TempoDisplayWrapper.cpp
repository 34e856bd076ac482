/*
 * Scales the tempo display's text and gives it the patch strip's glow colour, detaching the effect
 * on destruction.
 */
#include "KRV_TempoDisplayWrapper.h"

#include "KRV_Preset_Component.h"

KRV_TempoDisplayWrapper::KRV_TempoDisplayWrapper()
{
    display.fontScale = fontHeightFactor;
    glow.setGlowProperties (1.0f, KRV_Preset_Component::glowColour());
    display.setComponentEffect (&glow);
}

KRV_TempoDisplayWrapper::~KRV_TempoDisplayWrapper()
{
    display.setComponentEffect (nullptr);
}
