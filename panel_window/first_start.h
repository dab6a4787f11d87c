// The first start from the desktop menu: no folder named, none remembered,
// and not started in a layout folder. Comes before the first load.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>

class QWidget;

namespace stellpult {

// The folder offered: "Stellpult" in the home folder.
std::filesystem::path OfferedFolder(const std::filesystem::path& home);

// Asks whether to create the offered folder with the example layout in it, or
// to pick another folder. The folder to work in, or nothing when the user
// declines.
std::optional<std::filesystem::path> OfferWorkingFolder(const std::filesystem::path& home, QWidget* parent = nullptr);

// Creates `folder` with the example layout and its paramet.txt; files that
// are there already are kept. False with a German reason when it fails.
bool CreateExampleFolder(const std::filesystem::path& folder, QString* reason);

}  // namespace stellpult
