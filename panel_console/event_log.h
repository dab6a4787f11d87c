// The log of a panel nobody watches: one line per event on standard error,
// "stellpult: …". A line that comes again within the quiet period (a port
// that keeps failing, an adapter with a loose contact, a phone that keeps
// knocking with a wrong code) is counted instead of written, and the count
// is said once that period has passed: never a flood.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>

namespace stellpult {

class EventLog : public QObject {
    Q_OBJECT
public:
    using Writer = std::function<void(const QString& line)>;
    using Clock = std::function<qint64()>;  // milliseconds, steady
    // By default lines go to standard error, timed by a steady clock.
    explicit EventLog(Writer writer = {}, int quietMs = kQuietMs, Clock clock = {}, QObject* parent = nullptr);
    ~EventLog() override;

    // Summarised when it comes again within the quiet period.
    void Write(const QString& text);
    // Written every time: an event someone asked for, such as a reload.
    void WriteEvery(const QString& text);

    // Says the repeats of every line whose quiet period has passed (a timer
    // calls it while lines are held).
    void Sweep() { SayRepeats(false); }

    static constexpr int kQuietMs = 10000;

private:
    struct Seen {
        qint64 writtenMs = 0;
        int repeats = 0;  // since it was written
    };
    void SayRepeats(bool all);

    Writer writer_;
    int quietMs_;
    QElapsedTimer elapsed_;
    Clock clock_;
    std::map<QString, Seen> seen_;  // lines written within the quiet period
    QTimer sweep_;
};

}  // namespace stellpult
