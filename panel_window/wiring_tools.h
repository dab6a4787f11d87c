// The Config page's wiring tools: the wiring test and the wiring sheet of the
// loaded layout.
#pragma once

#include <QString>
#include <functional>

namespace stellpult {

class MainWindow;
class PanelSession;

// Opens the wiring test when the window asks; `delayUnitMicroseconds` tells
// the clock's delay unit in use when it opens. While the test runs, the
// session is busy: a phone's ordinary action is refused, a stop still acts.
void ConnectWiringTools(MainWindow& window, std::function<double()> delayUnitMicroseconds);

// Writes the wiring sheet of the layout the panel has loaded to `path`;
// empty when it worked, else why not, in German.
QString WriteLoadedWiringSheet(const PanelSession& session, const QString& path);

}  // namespace stellpult
