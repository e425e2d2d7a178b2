// What the tests that play every shipped level share: the levels' numbers
// and a window link whose string table the test fills.
#pragma once

#include <vector>

#include "core/StringTable.h"
#include "ui/WindowAppLink.h"

namespace levelstest
{

class TStringsLink : public TWindowAppLink
{
public:
    TStringTable* GetStringTable() const override { return const_cast<TStringTable*>(&strings); }
    TStringTable strings;
};

// The shipped levels, 1 to 60.
inline std::vector<int> AllLevels()
{
    std::vector<int> levels;
    for (int n = 1; n <= 60; ++n) levels.push_back(n);
    return levels;
}

}  // namespace levelstest
