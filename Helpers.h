#pragma once

// Value mappings of the host parameter ranges. Each pair has the form of a juce::NormalisableRange
// conversion function: (range start, range end, position or value) -> value or position.

namespace Helpers::Scaling
{
    /** start + (end - start) * x, single precision. */
    float denormaliseLinear (float start, float end, float x);
    float normaliseLinear (float start, float end, float v);

    /** (2^x - 1) * end: a gentle volume curve from 0 to end; start is ignored. */
    float denormaliseVolumeSoft (float start, float end, float x);
    float normaliseVolumeSoft (float start, float end, float v);

    /** (16^x - 1) / 15 * end; start is ignored. */
    float denormaliseVolume (float start, float end, float x);
    float normaliseVolume (float start, float end, float v);

    /** (64^x - 1) / 63 * end; start is ignored. */
    float denormaliseVolumeExt (float start, float end, float x);
    float normaliseVolumeExt (float start, float end, float v);

    /** (256^x - 1) / 255 * end; start is ignored. */
    float denormaliseGlideAmount (float start, float end, float x);
    float normaliseGlideAmount (float start, float end, float v);

    /** start * 2048^x: eleven octaves upwards from start; end is ignored, so a range on this pair ends at 2048 * start. */
    float denormaliseFilterCutoff (float start, float end, float x);
    float normaliseFilterCutoff (float start, float end, float v);

    /** Exponential sweep from start to end; positions outside 0..1 give exactly start or end. */
    float denormaliseTimeBase (float start, float end, float x);
    float normaliseTimeBase (float start, float end, float v);

    /** 2x - 1: a bipolar range from -1 to 1; start and end are ignored. */
    float denormaliseSigned (float start, float end, float x);
    float normaliseSigned (float start, float end, float v);

    /** Piecewise-linear envelope-time knob through (0, start), (0.1, 0.01), (0.2, 0.2), (0.4, 0.6),
        (0.6, 1), (0.7, 5), (0.9, 10), (1, end). Neither direction clamps. */
    double denormaliseEnvSlider (double start, double end, double x);
    double normaliseEnvSlider (double start, double end, double v);

    /** The global-tune knob's own travel (slider only, not a parameter range): (x - 0.5) * 30
        semitones, so with the knob limited to -12..12 the outer tenths of its travel hold the
        limits. start and end are ignored. */
    double denormaliseGlobalTune (double start, double end, double position);
    /** v / 30 + 0.5, limited to 0..1. */
    double normaliseGlobalTune (double start, double end, double value);

    /** The oscillator tuning knobs' travel (slider only): (x - 0.5) * 16, from -8 to +8
        semitones. start and end are ignored. */
    double denormaliseOscTune (double start, double end, double position);
    /** v / 16 + 0.5, limited to 0..1. */
    double normaliseOscTune (double start, double end, double value);
} // namespace Helpers::Scaling
