#include "event_log.h"

#include <cstdio>
#include <utility>

namespace stellpult {

EventLog::EventLog(Writer writer, int quietMs, Clock clock, QObject* parent)
    : QObject(parent), writer_(std::move(writer)), quietMs_(quietMs), clock_(std::move(clock)) {
    if (!writer_) {
        writer_ = [](const QString& line) {
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
            std::fflush(stderr);
        };
    }
    if (!clock_) {
        elapsed_.start();
        clock_ = [this] { return elapsed_.elapsed(); };
    }
    sweep_.setInterval(quietMs);
    connect(&sweep_, &QTimer::timeout, this, &EventLog::Sweep);
}

EventLog::~EventLog() { SayRepeats(true); }

void EventLog::Write(const QString& text) {
    const QString line = QStringLiteral("stellpult: ") + text;
    const qint64 now = clock_();
    const auto it = seen_.find(line);
    if (it != seen_.end() && now - it->second.writtenMs < quietMs_) {
        ++it->second.repeats;
        return;
    }
    if (it != seen_.end() && it->second.repeats > 0) writer_(QStringLiteral("%1 (noch %2-mal)").arg(line).arg(it->second.repeats));
    seen_[line] = {now, 0};
    writer_(line);
    if (!sweep_.isActive()) sweep_.start();
}

void EventLog::WriteEvery(const QString& text) { writer_(QStringLiteral("stellpult: ") + text); }

// Once a line's quiet period has passed, its repeats are said and it may be
// written again.
void EventLog::SayRepeats(bool all) {
    const qint64 now = clock_();
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (!all && now - it->second.writtenMs < quietMs_) {
            ++it;
            continue;
        }
        if (it->second.repeats > 0) writer_(QStringLiteral("%1 (noch %2-mal)").arg(it->first).arg(it->second.repeats));
        it = seen_.erase(it);
    }
    if (seen_.empty()) sweep_.stop();
}

}  // namespace stellpult
