#include "chain_lamp.h"

#include <QEvent>
#include <QMouseEvent>

#include "lamp.h"
#include "panel_session.h"
#include "qt_text.h"

namespace stellpult {
namespace {

class AcknowledgeClick : public QObject {
public:
    AcknowledgeClick(Lamp& lamp, PanelSession& session) : QObject(&lamp), session_(session) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && session_.state().chain.Disturbed()) {
            session_.Run([](Panel& panel) { panel.AcknowledgeChainFault(); });
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    PanelSession& session_;
};

}  // namespace

void ShowChainState(Lamp& lamp, const ChainWatch& chain, bool open) {
    if (!open || !chain.Disturbed()) return;
    lamp.SetColour(kChainDisturbedColour);
    QString tip = lamp.toolTip() + QStringLiteral("\n") + QString::fromUtf8(kChainDisturbed) + QStringLiteral(": ") +
                  FromUtf8(chain.fault) + QStringLiteral(" (%1-mal seit dem Start)").arg(chain.faults);
    if (chain.halted) tip += QStringLiteral("\nAlles ist aus; nur \u201EAlles aus\u201C wird noch gesendet.");
    tip += QStringLiteral("\nKlicken best\u00E4tigt.");
    lamp.setToolTip(tip);
}

void AcknowledgeOnClick(Lamp& lamp, PanelSession& session) {
    lamp.installEventFilter(new AcknowledgeClick(lamp, session));
}

}  // namespace stellpult
