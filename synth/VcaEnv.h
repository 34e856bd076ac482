#pragma once

#include "synth/KRV_AdsrRC.h"

/** The amplifier's envelope with the two voice buffers it works on. */
class VcaEnv
{
public:
    virtual ~VcaEnv() = default;

    float* envelopeBuffer = nullptr; // the voice's amplifier envelope buffer (BufAmpEnv)
    float* signalBuffer = nullptr;   // the voice's mono signal (BufVoice)
    KRV_AdsrRC env;
};
