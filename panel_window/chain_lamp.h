// The port lamp's share of the return wire: orange while the chain is
// disturbed ("Kette gestört"), its tooltip naming the first stage that came
// back wrong; a click on it then acknowledges.
#pragma once

#include <QColor>

#include "chain_watch.h"

namespace stellpult {

class Lamp;
class PanelSession;

inline const QColor kChainDisturbedColour{255, 165, 0};

// Over the port's own colour and tooltip, while the port is open.
void ShowChainState(Lamp& lamp, const ChainWatch& chain, bool open);
// A click on the orange lamp acknowledges, through the session's one input path.
void AcknowledgeOnClick(Lamp& lamp, PanelSession& session);

}  // namespace stellpult
