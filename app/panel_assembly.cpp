#include "panel_assembly.h"

#include <QCoreApplication>

#include "user_settings.h"

namespace stellpult {

PanelAssembly::PanelAssembly(const LineSettings& settings, std::filesystem::path folder, ChainLengthMemory memory)
    : lines_(std::make_unique<PortLineLibrary>(settings)),
      session_(std::make_unique<PanelSession>(*lines_, std::move(folder))) {
    if (memory == ChainLengthMemory::User) {
        chainLengths_ = std::make_unique<StoredChainLengths>();
        session_->UseChainLengths(*chainLengths_);
    }
}

PanelAssembly::~PanelAssembly() {
    sink_.reset();
    while (!faces_.empty()) faces_.pop_back();
    session_.reset();
    chainLengths_.reset();
    lines_.reset();
}

WorkerSink& PanelAssembly::SendOnOwnThread() {
    if (!sink_) {
        sink_ = std::make_unique<WorkerSink>(*lines_, session_->DeliverLatches());
        session_->UseSink(*sink_);
    }
    return *sink_;
}

void PanelAssembly::Settle() {
    if (sink_) sink_->WaitIdle();
    QCoreApplication::processEvents();
}

}  // namespace stellpult
