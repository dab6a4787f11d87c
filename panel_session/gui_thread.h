// The one way to hop onto the GUI thread (or whichever thread an object
// lives on): the call is queued to `target`'s thread and dropped when
// `target` is gone by then. Latch reports and the simulated chain's latches
// come from the send worker and reach their objects this way.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace stellpult {

template <typename Call>
void QueueOnObject(QObject* target, Call&& call) {
    QMetaObject::invokeMethod(target, std::forward<Call>(call), Qt::QueuedConnection);
}

}  // namespace stellpult
