#pragma once

#include "PresetChunk.h"

#include <juce_data_structures/juce_data_structures.h>

/** What BankConverter::convert_prog decodes from a program's chunk area: the routing tree
    "midiVT" (one child "node<i>" per routing entry, with the text properties "param",
    "curve", "level" and "src") and the payloads of the known chunks. The payloads point
    into the program's chunk bytes and stay valid until those bytes are next replaced. */
class PresetChunkPreformated
{
public:
    virtual ~PresetChunkPreformated() = default;

    juce::ValueTree midiVT { "midiVT" };
    vantik::ryn::mppi::PresetChunk misc, krst, lpst, autn, vers;
};
