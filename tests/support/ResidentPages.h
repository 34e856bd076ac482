// Resident pages: how much of a block of memory the system has really committed (mincore on Linux).
#pragma once

#include <cstddef>

namespace krvtest
{
/** True where residentPages can tell (Linux). */
bool residentPagesKnown() noexcept;

/** How many of the pages [p, p + bytes) touches are resident; -1 where that cannot be told (not
    Linux, or part of the range is not mapped). An upper bound on the memory committed there: a
    page of an anonymous mapping that was only read is the system's shared zero page, which counts
    as resident here though it is nobody's memory. */
long residentPages (const void* p, std::size_t bytes) noexcept;

/** True when [p, p + bytes) is mapped at all (on Linux; true elsewhere). */
bool isMapped (const void* p, std::size_t bytes) noexcept;
} // namespace krvtest
