// Latch reports from the worker thread reach the panel on the window's
// thread, through the window's one input path.
#pragma once

#include "worker_sink.h"

namespace stellpult {

class MainWindow;

// The reporter to give a WorkerSink that serves `window`. The window must
// outlive the sink.
LatchReporter DeliverLatchesTo(MainWindow& window);

}  // namespace stellpult
