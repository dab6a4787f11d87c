// The running panel as every program builds it (the window program, the
// program without a window, the GUI tests and the benchmarks): the lines to
// the port, the session on them, its faces, and the thread that sends.
//
// Built in that order; ended in the reverse one, stated here once:
//   1. the sending thread, whose reports go to the session and the faces;
//      the port is closed by then (a face's quit closes it);
//   2. the faces, the last one added first;
//   3. the session;
//   4. the chain lengths and the lines.
#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "chain_lengths.h"
#include "line_settings.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "worker_sink.h"

namespace stellpult {

enum class ChainLengthMemory {
    ThisRun,  // for the session's life only (tests, benchmarks)
    User,     // in the user's settings, as the programs keep them
};

class PanelAssembly {
public:
    PanelAssembly(const LineSettings& settings, std::filesystem::path folder,
                  ChainLengthMemory memory = ChainLengthMemory::ThisRun);
    ~PanelAssembly();
    PanelAssembly(const PanelAssembly&) = delete;
    PanelAssembly& operator=(const PanelAssembly&) = delete;

    PortLineLibrary& lines() const { return *lines_; }
    PanelSession& session() const { return *session_; }

    // A face on the session, made with it as the first argument; it lives
    // until the assembly ends.
    template <typename Face, typename... Arguments>
    Face& AddFace(Arguments&&... arguments) {
        auto face = std::make_unique<Face>(*session_, std::forward<Arguments>(arguments)...);
        Face& added = *face;
        faces_.push_back(std::move(face));
        return added;
    }

    // From here on sends run on a thread of their own, so that the faces
    // stay live during a send and a stop never waits behind a queue. Before
    // Start; without it sends run on the caller's thread.
    WorkerSink& SendOnOwnThread();
    WorkerSink* sink() const { return sink_.get(); }

    // The first load.
    void Start() { session_->Start(); }

    // Every send handed over is out and its report has reached the panel.
    void Settle();

private:
    std::unique_ptr<PortLineLibrary> lines_;
    std::unique_ptr<ChainLengths> chainLengths_;
    std::unique_ptr<PanelSession> session_;
    std::vector<std::unique_ptr<QObject>> faces_;
    std::unique_ptr<WorkerSink> sink_;
};

}  // namespace stellpult
