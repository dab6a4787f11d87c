// Scripted runs on the real window as the program wires it (sends on the
// worker thread), 256 bits at the default delay unit (single throws also at a
// tenth of it), with keys at 28
// repeats a second:
// - Up held 2 s with two turnout throws, released, "-" 800 ms later;
// - Up held 1 s, then "-" held 2 s (auto-repeat);
// - Up held 3 s while the turnout is thrown and thrown back every 300 ms;
// - "+" ("Weichen nochmal stellen") pressed 4 times a second for 3 s;
// - a close of the window in the middle of a key flood;
// - a quit signal (SIGTERM to this process) at three moments of a key flood,
//   and while a throw is sent with a pulse latched.
// Prints, from the simulated chain's trace file: the time from the first "-"
// to the all-clear latch, the speed images latched after a release, the
// longest time a coil stayed latched on, and the time from the close or the
// signal to the port's closing with the images latched after it.
//
//   build/bench/held_key_stop -platform offscreen
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "main_window.h"
#include "panel_assembly.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "quit_signals.h"
#include "send_time.h"
#include "widget_names.h"
#include "worker_sink.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window of the case that runs, for the quit signal.
QPointer<stellpult::MainWindow> currentWindow;

constexpr int kBits = 256;
double delayUnit = stellpult::kDefaultDelayUnitMicroseconds;  // of the case that runs
constexpr int kRepeatMs = 1000 / 28;
constexpr int kCoilBits[] = {9, 10};  // the turnout's two legs
constexpr int kFirstSpeedBit = 2, kLastSpeedBit = 8;

constexpr const char* kLayout =
    "bytes 32\n"
    "freg 1 20 1\n"
    "weiche 10 9 10 5 14 5 14 7 a\n"
    "agleis 11 12 2 2 8 2 b\n";

struct TraceLine {
    double ms;
    std::string bits;  // output 1 first
};

std::vector<TraceLine> ReadTrace(const QString& path) {
    std::vector<TraceLine> lines;
    std::ifstream in(path.toStdString());
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        TraceLine t;
        if (fields >> t.ms >> t.bits) lines.push_back(t);
    }
    return lines;
}

bool Set(const TraceLine& t, int bit) { return t.bits.size() >= std::size_t(bit) && t.bits[bit - 1] == '1'; }

// A speed step: the image differs from the one before it in speed bits only.
bool SpeedStep(const TraceLine& a, const TraceLine& b) {
    bool speed = false;
    for (int k = 1; k <= kBits; ++k) {
        if (Set(a, k) == Set(b, k)) continue;
        if (k < kFirstSpeedBit || k > kLastSpeedBit) return false;
        speed = true;
    }
    return speed;
}

void Key(QWidget* to, int key, const QString& text, bool repeat, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(to, &event);
}

// What a case's script marked, in ms since the port opened.
struct Marks {
    double release = -1;  // a slider key let go
    double stop = -1;     // the first "-"
    double close = -1;    // the window closed
    double closeReturned = -1;  // the close call came back: the window was live again
    double portClosed = -1;
};

struct Outcome {
    double stopMs = -1;  // first "-" to the all-clear latch
    int speedAfterRelease = 0;
    double longestCoilMs = 0;
    int pulses = 0;
    std::vector<double> coilOnMs;  // every pulse, in order
    double closeMs = -1;  // close to the port's closing
    double closeCallMs = -1;  // how long the close held the window's thread
    int latchesAfterClose = 0;
    std::size_t latches = 0;
};

// One step of a script: at `atMs` after the load settled, while `untilMs`
// has not passed, every kRepeatMs.
struct Step {
    int atMs;
    int untilMs;  // == atMs: once
    std::function<void(bool repeat)> act;
};

Outcome Analyse(const std::vector<TraceLine>& latches, const Marks& marks) {
    Outcome o;
    o.latches = latches.size();
    for (std::size_t i = 0; i < latches.size(); ++i) {
        const TraceLine& t = latches[i];
        const bool clear = t.bits.substr(0, kBits) == std::string(kBits, '0');
        if (marks.stop >= 0 && t.ms > marks.stop && clear && o.stopMs < 0) o.stopMs = t.ms - marks.stop;
        if (marks.release >= 0 && t.ms > marks.release && !clear && i > 0 && SpeedStep(t, latches[i - 1]))
            ++o.speedAfterRelease;
        if (marks.close >= 0 && t.ms > marks.close) ++o.latchesAfterClose;
    }
    for (int bit : kCoilBits) {
        double onSince = -1;
        for (const TraceLine& t : latches) {
            if (Set(t, bit) && onSince < 0) onSince = t.ms;
            if (!Set(t, bit) && onSince >= 0) {
                o.longestCoilMs = std::max(o.longestCoilMs, t.ms - onSince);
                o.coilOnMs.push_back(t.ms - onSince);
                ++o.pulses;
                onSince = -1;
            }
        }
    }
    if (marks.close >= 0 && marks.portClosed >= 0) o.closeMs = marks.portClosed - marks.close;
    if (marks.close >= 0 && marks.closeReturned >= 0) o.closeCallMs = marks.closeReturned - marks.close;
    return o;
}

Outcome RunCase(
    const std::function<std::vector<Step>(QWidget* slider, Marks& marks, const std::function<double()>& sinceOpen,
                                          stellpult::MainWindow& window)>& script,
    int endMs) {
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("spur.log"));
    std::ofstream(dir.filePath(QStringLiteral("anlage.txt")).toStdString()) << kLayout;
    std::ofstream(dir.filePath(QStringLiteral("paramet.txt")).toStdString()) << " 0 \r\nanlage.txt\r\n";
    auto panel = std::make_unique<stellpult::PanelAssembly>(
        stellpult::LineSettings{.com1Device = "sim:" + trace.toStdString(), .delayUnitMicroseconds = delayUnit},
        dir.path().toStdString());
    stellpult::PortLineLibrary& lines = panel->lines();
    Clock::time_point opened;
    Marks marks;
    const std::function<double()> sinceOpen = [&opened] {
        return std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    };
    lines.SetOpenListener([&](bool open, bool) {
        if (open)
            opened = Clock::now();
        else if (marks.close >= 0 && marks.portClosed < 0)
            marks.portClosed = sinceOpen();
    });
    {
        stellpult::MainWindow& window = panel->AddFace<stellpult::MainWindow>();
        currentWindow = &window;
        panel->SendOnOwnThread();
        panel->Start();
        window.show();
        QWidget* slider = window.findChild<QWidget*>(stellpult::widget_names::Slider(0));
        // After the load's pulse: forward, then the script.
        QTimer::singleShot(1500, &window, [&] {
            Key(slider, Qt::Key_V, QStringLiteral("v"), false);
            auto steps = std::make_shared<std::vector<Step>>(script(slider, marks, sinceOpen, window));
            auto start = std::make_shared<Clock::time_point>(Clock::now());
            auto done = std::make_shared<std::vector<int>>(steps->size(), 0);  // times run
            auto* timer = new QTimer(&window);
            QObject::connect(timer, &QTimer::timeout, &window, [&window, steps, start, done, timer, endMs] {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *start).count();
                for (std::size_t i = 0; i < steps->size(); ++i) {
                    const Step& s = (*steps)[i];
                    const bool once = s.untilMs == s.atMs;
                    if (ms < s.atMs || (once && (*done)[i] > 0) || (!once && ms >= s.untilMs)) continue;
                    s.act((*done)[i]++ > 0);
                }
                if (ms >= endMs) {
                    timer->stop();
                    window.close();
                }
            });
            timer->start(kRepeatMs);
        });
        QApplication::exec();
    }
    panel.reset();  // every send out and the port closed before the trace is read
    return Analyse(ReadTrace(trace), marks);
}

void Print(const char* what, const Outcome& o) {
    std::printf("%s: %zu latches", what, o.latches);
    if (o.stopMs >= 0) std::printf("; \"-\" to the all-clear latch: %.0f ms", o.stopMs);
    std::printf("; speed images latched after the release: %d", o.speedAfterRelease);
    std::printf("; longest coil-on time: %.0f ms (%d pulses)", o.longestCoilMs, o.pulses);
    if (o.closeMs >= 0)
        std::printf("; to port closed: %.0f ms, %d latches after it", o.closeMs, o.latchesAfterClose);
    if (o.closeCallMs >= 0) std::printf("; the window's thread held by the close: %.0f ms", o.closeCallMs);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    stellpult::CatchQuitSignals();
    QApplication app(argc, argv);
    // As the program does it.
    stellpult::OnQuitSignal(&app, [] {
        if (currentWindow) currentWindow->Quit();
    });
    const auto up = [](QWidget* slider) {
        return [slider](bool repeat) { Key(slider, Qt::Key_Up, QString(), repeat); };
    };
    const auto release = [](QWidget* slider, Marks& marks, const std::function<double()>& sinceOpen) {
        return [slider, &marks, sinceOpen](bool) {
            Key(slider, Qt::Key_Up, QString(), true, QEvent::KeyRelease);
            marks.release = sinceOpen();
        };
    };
    const auto minus = [](QWidget* slider, Marks& marks, const std::function<double()>& sinceOpen) {
        return [slider, &marks, sinceOpen](bool repeat) {
            if (marks.stop < 0) marks.stop = sinceOpen();
            Key(slider, Qt::Key_Minus, QStringLiteral("-"), repeat);
        };
    };
    const auto key = [](QWidget* slider, int k, const char* text) {
        return [slider, k, text](bool) { Key(slider, k, QString::fromLatin1(text), false); };
    };

    std::printf("%d bits, default delay unit, keys at 28 repeats a second\n", kBits);
    // One throw at a time on an idle chain, 20 times: how long the coil is on,
    // at the default delay unit (a send takes longer than the pulse) and at
    // one a tenth of it.
    for (const double unit : {stellpult::kDefaultDelayUnitMicroseconds, stellpult::kDefaultDelayUnitMicroseconds / 10}) {
        delayUnit = unit;
        // Idle again before the next press: the pulse and up to three sends
        // (one in flight, the throw, its end) with room to spare.
        const int apartMs = unit < stellpult::kDefaultDelayUnitMicroseconds ? 900 : 2000;
        Outcome idle = RunCase(
            [&](QWidget* s, Marks&, const std::function<double()>&, stellpult::MainWindow&) {
                std::vector<Step> steps;
                for (int at = 0; at < 20 * apartMs; at += apartMs) steps.push_back({at, at, key(s, Qt::Key_A, "a")});
                return steps;
            },
            20 * apartMs + 500);
        std::vector<double> on(idle.coilOnMs.end() - std::min<std::ptrdiff_t>(20, std::ssize(idle.coilOnMs)),
                               idle.coilOnMs.end());  // the load's own pulse goes first
        std::sort(on.begin(), on.end());
        if (!on.empty())
            std::printf("a single throw on an idle chain, %zu times, delay unit %.0f us (send %.0f ms): coil on min "
                        "%.0f ms, median %.0f ms, max %.0f ms (pulse 500 ms)\n",
                        on.size(), unit, stellpult::SendMilliseconds(kBits, unit), on.front(), on[on.size() / 2],
                        on.back());
    }
    delayUnit = stellpult::kDefaultDelayUnitMicroseconds;
    Print("Up held 2 s, two throws, \"-\" 800 ms after the release",
          RunCase(
              [&](QWidget* s, Marks& m, const std::function<double()>& since, stellpult::MainWindow&) {
                  return std::vector<Step>{{0, 2000, up(s)},
                                           {300, 300, key(s, Qt::Key_A, "a")},
                                           {900, 900, key(s, Qt::Key_A, "a")},
                                           {2000, 2000, release(s, m, since)},
                                           {2800, 2800, minus(s, m, since)}};
              },
              5000));
    Print("Up held 1 s, then \"-\" held 2 s",
          RunCase(
              [&](QWidget* s, Marks& m, const std::function<double()>& since, stellpult::MainWindow&) {
                  return std::vector<Step>{{0, 1000, up(s)}, {1000, 3000, minus(s, m, since)}};
              },
              4500));
    Print("Up held 3 s, turnout thrown and back every 300 ms",
          RunCase(
              [&](QWidget* s, Marks&, const std::function<double()>&, stellpult::MainWindow&) {
                  std::vector<Step> steps{{0, 3000, up(s)}};
                  for (int at = 100; at < 3000; at += 300) steps.push_back({at, at, key(s, Qt::Key_A, "a")});
                  return steps;
              },
              4500));
    Print("\"+\" pressed 4 times a second for 3 s",
          RunCase(
              [&](QWidget* s, Marks&, const std::function<double()>&, stellpult::MainWindow&) {
                  std::vector<Step> steps;
                  for (int at = 0; at < 3000; at += 250) steps.push_back({at, at, key(s, Qt::Key_Plus, "+")});
                  return steps;
              },
              4500));
    Print("window closed during a flood of keys, throws and sections",
          RunCase(
              [&](QWidget* s, Marks& m, const std::function<double()>& since, stellpult::MainWindow& w) {
                  std::vector<Step> steps{{0, 1500, up(s)}};
                  for (int at = 50; at < 1500; at += 150) {
                      steps.push_back({at, at, key(s, Qt::Key_A, "a")});
                      steps.push_back({at + 70, at + 70, key(s, Qt::Key_B, "b")});
                  }
                  steps.push_back({1500, 1500, [&m, since, &w](bool) {
                                       m.close = since();
                                       w.close();
                                       m.closeReturned = since();
                                   }});
                  return steps;
              },
              3000));
    // "Ende" while a send runs on a slow unit (a send takes 2 s): the window
    // goes at once; the all-clear's send and the port's closing follow.
    delayUnit = 4000;
    Print("\"Ende\" while a send of 2 s runs (4000 us)",
          RunCase(
              [&](QWidget* s, Marks& m, const std::function<double()>& since, stellpult::MainWindow& w) {
                  return std::vector<Step>{{0, 0, key(s, Qt::Key_A, "a")},
                                           {500, 500, [&m, since, &w](bool) {
                                                m.close = since();
                                                w.findChild<QPushButton*>(stellpult::widget_names::EndeButton())->click();
                                                m.closeReturned = since();
                                            }}};
              },
              1000));
    delayUnit = stellpult::kDefaultDelayUnitMicroseconds;
    // The signal at a few moments of the flood, and once while a throw's
    // send runs with another turnout's pulse latched.
    for (int signalAt : {1500, 1600, 1700}) {
        const std::string what = "quit signal during a flood of keys, throws and sections, at " +
                                 std::to_string(signalAt) + " ms";
        Print(what.c_str(), RunCase(
                                [&](QWidget* s, Marks& m, const std::function<double()>& since, stellpult::MainWindow&) {
                                    std::vector<Step> steps{{0, 1500, up(s)}};
                                    for (int at = 50; at < 1500; at += 150) {
                                        steps.push_back({at, at, key(s, Qt::Key_A, "a")});
                                        steps.push_back({at + 70, at + 70, key(s, Qt::Key_B, "b")});
                                    }
                                    steps.push_back({signalAt, signalAt, [&m, since](bool) {
                                                         m.close = since();
                                                         ::kill(::getpid(), SIGTERM);
                                                     }});
                                    return steps;
                                },
                                3000));
    }
    Print("quit signal while a throw is sent, a pulse latched",
          RunCase(
              [&](QWidget* s, Marks& m, const std::function<double()>& since, stellpult::MainWindow&) {
                  return std::vector<Step>{{0, 0, key(s, Qt::Key_A, "a")},
                                           {600, 600, key(s, Qt::Key_A, "a")},
                                           {700, 700, [&m, since](bool) {
                                                m.close = since();
                                                ::kill(::getpid(), SIGTERM);
                                            }}};
              },
              3000));
    return 0;
}
