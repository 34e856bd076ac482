#pragma once

namespace vantik::ryn::dsp
{
/** Memory the audio thread uses but nobody allocates for it: the code and static data of the binary
    the instrument is linked into, and the audio thread's own stack. A first touch of one of their
    pages is a page fault like a first write to a fresh ring: the thread stops while the system maps
    the page (on Linux under the process's memory-map lock, behind which any thread that maps or
    unmaps memory can hold it). These calls commit them ahead of time. Linux; nothing elsewhere. */
struct ResidentMemory
{
    /** Maps every page of the binary this code is linked into (the plug-in's shared object, or the
        program): its code and constant data are mapped in, its writable data committed. Once per
        process; later calls return at once. Call it while preparing (message or host thread),
        never on the audio thread: the first call takes a few milliseconds. */
    static void mapOwnBinary() noexcept;

    /** Writes every page of the stackBytes below the caller's frame, so that whatever the caller
        runs next on this thread (the deepest block, the system's own helpers) finds its stack
        committed. For the first block on a thread: a few page writes, faults only the first time. */
    static void touchStack() noexcept;

    /** How far below its caller touchStack reaches: several times the deepest a block goes. */
    static constexpr int stackBytes = 32 * 1024;
};
} // namespace vantik::ryn::dsp
