#pragma once

#include "ProgramSlot.h"

#include <vector>

namespace vantik::ryn::mppi
{
/** A legacy bank: its programs. */
class BankManager
{
public:
    std::vector<ProgramSlot> slots;
};
} // namespace vantik::ryn::mppi
