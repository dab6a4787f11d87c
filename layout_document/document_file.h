// Opening a layout file for editing and saving it back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "layout_document.h"

namespace stellpult {

// The backup beside a layout file: its name with ".bak" added
// ("norvalde.txt.bak"), so that the panel's list of "*.txt" files never
// offers it as a layout.
std::filesystem::path BackupPathOf(const std::filesystem::path& layoutFile);

// Where unsaved work goes when the editor is ended by a signal:
// "norvalde.txt.ungespeichert", beside the layout, never over it.
std::filesystem::path RecoveryPathOf(const std::filesystem::path& layoutFile);

// Writes `document` as the recovery file of `path`, with the layout's mode
// and group. Returns the reason on failure.
std::string SaveRecoveryFile(const LayoutDocument& document, const std::filesystem::path& path);

// nullopt with `reason` set (German) when the file cannot be read.
std::optional<LayoutDocument> OpenLayoutDocument(const std::filesystem::path& path, std::string* reason = nullptr);

// Keeps what the file holds now as its backup (with the file's mode and
// group), then writes the file as ReplaceFile does (file_io.h: links
// followed, mode, owner, group and hard links kept, a read-only file or
// folder refused before anything is written). A file that does not exist
// yet gets no backup. Returns the empty string on success, else the reason
// (German).
std::string SaveLayoutDocument(const LayoutDocument& document, const std::filesystem::path& path);

}  // namespace stellpult
