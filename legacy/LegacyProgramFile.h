#pragma once

#include "BankConverter.h"
#include "ProgramSlot.h"

#include <juce_core/juce_core.h>

/** Legacy program files (".krm"): a 16-byte header that is not interpreted, then program
    records (ProgramSlot) every 7084 bytes. A record may be shorter than that stride; it may
    also run on into the following ones, so everything from the record's start to the end
    of the file is handed to the record's reader, which checks its lengths against it. */
class LegacyProgramFile
{
public:
    static constexpr size_t headerSize = 16;
    static constexpr size_t recordStride = 7084;
    /** Larger files are not legacy program files and are not read at all. */
    static constexpr juce::int64 maxFileBytes = 2 * 1024 * 1024;

    /** Reads record programIndex of the file into slot. False, with the slot unchanged, when
        the file cannot be read, is too large, or does not hold that record whole and sound. */
    static bool readProgram (const juce::File& file, int programIndex, vantik::ryn::mppi::ProgramSlot& slot);

    /** The same for a file's bytes already in memory. */
    static bool readProgram (const void* fileBytes, size_t numBytes, int programIndex,
                             vantik::ryn::mppi::ProgramSlot& slot);

    /** Reads record programIndex into slot and decodes its chunks with converter: true when the
        file holds a program of this product that can be imported. */
    static bool validate (const juce::File& file, int programIndex, vantik::ryn::mppi::ProgramSlot& slot,
                          BankConverter& converter);

private:
    LegacyProgramFile() = delete;
};
