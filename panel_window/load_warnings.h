// What the checker warns about in the layout just loaded, for the plan page:
// a line under the plan that opens the warnings, and marks on the turnouts
// and sections they concern. Loading itself is not held up by any of it.
#pragma once

#include <QString>
#include <filesystem>
#include <set>
#include <vector>

#include "finding.h"

namespace stellpult {

struct LoadWarnings {
    std::vector<Finding> warnings;  // no notes: those are for stellpult-check
    std::set<int> turnouts;         // table indices of the elements a warning names by its line
    std::set<int> sections;
};

// The warnings about `file` as it is now; none when it cannot be read.
LoadWarnings WarningsAbout(const std::filesystem::path& file);

// "1 Warnung – Details", "3 Warnungen – Details".
QString WarningsLine(std::size_t count);
// Every warning, one per line, wrapped for reading: the details' text.
QString WarningsText(const std::vector<Finding>& warnings);

}  // namespace stellpult
