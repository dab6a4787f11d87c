#include "latch_delivery.h"

#include <QMetaObject>

#include "main_window.h"

namespace stellpult {

LatchReporter DeliverLatchesTo(MainWindow& window) {
    return [&window](const LatchReport& report) {
        QMetaObject::invokeMethod(
            &window, [&window, report] { window.Run([&report](Panel& p) { p.ShowLatched(report); }); },
            Qt::QueuedConnection);
    };
}

}  // namespace stellpult
