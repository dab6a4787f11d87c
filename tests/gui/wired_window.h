// The window as the program wires it, for the GUI tests: COM1 on the
// simulated chain, the session, the window, and sends on the worker thread,
// made and ended by the program's own assembly.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "gui_test_support.h"
#include "line_settings.h"
#include "main_window.h"
#include "panel_assembly.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "simulated_chain.h"
#include "test_support.h"
#include "worker_sink.h"

namespace stellpult::testing {

class WiredWindow {
public:
    // Writes `layout` as anlage.txt to `folder`, with a paramet.txt that
    // opens COM1 and loads it; `listener` hears every latch on the worker
    // thread. Nothing is loaded before Start.
    WiredWindow(const QString& folder, const std::string& layout, const LineSettings& settings,
                SimulatedChain::LatchListener listener);
    ~WiredWindow();
    WiredWindow(const WiredWindow&) = delete;
    WiredWindow& operator=(const WiredWindow&) = delete;

    // The first load, then the window shown; false when it was never exposed.
    // What the program connects to the window goes before this.
    [[nodiscard]] bool Start();

    PortLineLibrary& lines() const { return panel_->lines(); }
    PanelSession& session() const { return panel_->session(); }
    MainWindow& window() const { return *window_; }
    WorkerSink& sink() const { return *panel_->sink(); }

    // Every send handed over is out and its report has reached the panel.
    void Settle();

    template <typename T>
    T* Find(const QString& name) const {
        return testing::Find<T>(*window_, name);
    }

private:
    std::unique_ptr<PanelAssembly> panel_;
    MainWindow* window_ = nullptr;  // one of the assembly's faces
};

}  // namespace stellpult::testing
