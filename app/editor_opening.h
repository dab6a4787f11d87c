// Opening the plan editor: alone (stellpult --bearbeiten DATEI) or from the
// panel's Config page, where a save of the loaded layout reloads it.
#pragma once

#include <filesystem>

namespace stellpult {

class MainWindow;

// The editor alone: no port, no outputs, no lock against a second copy.
int RunEditorAlone(const std::filesystem::path& file);

// Every open editor with unsaved edits writes them to its recovery file
// beside its layout (a quit signal ends the program); the next opening
// offers them.
void SaveEditorRecoveries();

// "Bearbeiten…" and "Neu…" of `window` open editors; a second one on a file
// brings the first to the front.
void ConnectEditorButtons(MainWindow& window);

}  // namespace stellpult
