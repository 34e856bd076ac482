/*
 * Locates one program record inside a legacy program file and hands its bytes to ProgramSlot for
 * decoding. The file overload loads the whole file into memory and then delegates to the in-memory
 * overload, and validate adds decoding with BankConverter on top.
 */
#include "LegacyProgramFile.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"

using vantik::ryn::mppi::ProgramSlot;

bool LegacyProgramFile::readProgram (const void* fileBytes, size_t numBytes, int programIndex, ProgramSlot& slot)
{
    if (fileBytes == nullptr || programIndex < 0)
        return false;

    // Computed in 64 bits so that a large programIndex cannot wrap; for example, index 2 starts at
    // 16 + 2 × 7084 = 14184.
    const auto start = (juce::uint64) headerSize + (juce::uint64) recordStride * (juce::uint64) programIndex;

    if (start >= numBytes)
        return false;

    const auto* record = static_cast<const uint8_t*> (fileBytes) + start;
    return slot.read_from_memory (record, numBytes - (size_t) start) == ProgramSlot::readOk;
}

bool LegacyProgramFile::readProgram (const juce::File& file, int programIndex, ProgramSlot& slot)
{
    // Only regular files: opening a named pipe or a device could block for good.
    if (! VK_GzipHandler::isRegularFile (file))
        return false;

    const auto size = file.getSize();

    if (size <= (juce::int64) headerSize || size > maxFileBytes)
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    juce::MemoryBlock bytes;

    try
    {
        // Asks for one byte more than the limit, so that a file which grew after the size check is
        // caught below.
        in.readIntoMemoryBlock (bytes, (ssize_t) maxFileBytes + 1);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    if ((juce::int64) bytes.getSize() > maxFileBytes)
        return false;

    return readProgram (bytes.getData(), bytes.getSize(), programIndex, slot);
}

bool LegacyProgramFile::validate (const juce::File& file, int programIndex, ProgramSlot& slot, BankConverter& converter)
{
    if (! readProgram (file, programIndex, slot))
        return false;

    return converter.convert_prog (slot);
}
