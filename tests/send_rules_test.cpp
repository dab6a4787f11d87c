// The send rules under every order and timing of inputs: the real panel on
// the worker, on lines whose time the test hands out in pauses. Seeded runs
// of short random sequences of keys, clicks, route presses, pulse ticks, layout switches
// and quits; every latched sequence and every final state is checked.
//
// With a coil limit (spulen) in the short layout, at most that many coils
// are on in any of its latches, and after a stop's all-clear no coil comes
// on until a new throw, reset or load asks for one.
//
// Time is counted in pauses of the lines (two to a bit, two to a latch);
// the pulse timer ticks every kTick pauses, about 100 ms at the default unit,
// pulses end by the clock (a pause is a millisecond) when they are due, and
// the port is looked after at every tick, as the session does. The
// adapter is unplugged and plugged in again at random moments too.
//
// Every send is checked through the return wire, and in half the sequences
// a read of it now and then comes back flipped: every send whose check read
// a flipped bit of a stage it knew reports a wrong stage, and no send
// reports one without a flipped read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "panel_fixture.h"
#include "wiring_steps.h"
#include "withrottle_actions.h"
#include "worker_sink.h"

namespace stellpult::testing {
namespace {

constexpr int kTick = 100;
// Long enough for the test's thread to hand an image over.
constexpr auto kHandOver = std::chrono::milliseconds(2);

// Both layouts drive the same bits; only the chain length differs, so that
// every switch between them is a switch of length.
constexpr const char* kBody =
    "freg 1 20 1\n"
    "freg 9 20 120\n"
    "weiche 18 17 10 5 14 5 14 7 a\n"
    "weiche 20 19 20 5 24 5 24 7 b\n"
    "agleis 21 22 2 2 8 2 c\n"
    "agleis 23 0 2 4 8 4 d\n"
    "fahrstrasse x 2 8 w1=2 w2=2 a1=0 a2=0\n"
    "fahrstrasse y 4 8 w2=1 a1=1\n";
constexpr int kCoilBits[] = {17, 18, 19, 20};
constexpr int kShortBits = 24;  // kurz.txt's chain
constexpr int kLongBits = 40;   // lang.txt's chain
// The boards on the port: as many stages as the long layout has bits. A
// shorter image pushes what they hold further down, as real registers do.
constexpr int kStages = kLongBits;
constexpr bool kInverted = true;  // the return line, as through an RS-232 level shifter
constexpr const char* kDevice = "";  // what the lines name as the port's device
struct ThrottleAt {
    int direction, firstSpeed;
};
constexpr ThrottleAt kThrottles[] = {{1, 2}, {9, 10}};

// Lines that run only while the test hands out pauses, on an adapter that
// can be unplugged, and a chain of kStages registers behind them.
class SteppedLines : public LineLibrary {
public:
    int OpenPort(std::string_view) override {
        if (unplugged_) return 0;
        known_.assign(kStages, false);
        dead_ = false;
        return 1;
    }
    void ClosePort() override {}
    bool SetData(int level) override {
        data_ = level == 1;
        return Alive();
    }
    bool SetClock(int level) override {
        if (!Alive()) return false;
        if (level == 1) {
            chain_.insert(chain_.begin(), data_);
            chain_.resize(kStages);
            known_.insert(known_.begin(), !dead_);
            known_.resize(kStages);
            ++clocked_;
        }
        return true;
    }
    // The last stage, through an inverting adapter; with faults, a read now
    // and then comes back flipped. The worker's thread only.
    std::optional<int> ReadReturn() override {
        if (!Alive()) return std::nullopt;
        const bool flip = faultChance_ > 0 && std::uniform_int_distribution<int>(1, faultChance_)(faults_) == 1;
        if (flip) {
            ++flips_;
            if (known_.back()) ++knownFlips_;
        }
        return (chain_.back() != flip) != kInverted ? 1 : 0;
    }
    // Reads flipped since the last call, and those of them whose stage the
    // panel knew: shifted in since the port opened, with no failed call since.
    std::pair<int, int> TakeFlips() { return {std::exchange(flips_, 0), std::exchange(knownFlips_, 0)}; }
    // One read in `chance` comes back flipped; 0: none.
    void FlipReads(int chance, unsigned seed) {
        const std::lock_guard lock(mutex_);  // the worker reads them after its next pause
        faultChance_ = chance;
        faults_.seed(seed);
    }
    bool SetLatch(int level) override {
        if (!Alive()) return false;
        if (level == 1) {
            outputs_ = chain_;
            clocked_ = 0;
        }
        return true;
    }
    // The worker's thread only: what the boards' outputs hold.
    const std::vector<bool>& outputs() const { return outputs_; }
    // Bits clocked in since the last latch.
    int Clocked() const { return clocked_; }
    std::string DeviceGone(std::string_view) const override { return unplugged_ ? "weg" : ""; }
    void Unplug(bool unplugged) { unplugged_ = unplugged; }
    bool unplugged() const { return unplugged_; }
    void Wait(double) override {
        std::unique_lock lock(mutex_);
        while (!free_ && granted_ == 0) {
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock);
        }
        held_ = false;
        if (!free_) --granted_;
        ++now_;
    }
    std::string LastReason() const override { return {}; }
    std::string DeviceFor(std::string_view) const override { return {}; }

    // Lets the worker run `pauses` pauses from `now`, and returns once it
    // used them all or has nothing to do.
    void Run(long now, int pauses, const WorkerSink& sink) {
        std::unique_lock lock(mutex_);
        now_ = now;
        granted_ = pauses;
        changed_.notify_all();
        // The sink does not tell these lines when it falls idle: look again.
        while (!(held_ && granted_ == 0) && !sink.Idle()) changed_.wait_for(lock, std::chrono::microseconds(50));
        granted_ = 0;
    }
    void RunFree() {
        const std::lock_guard lock(mutex_);
        free_ = true;
        changed_.notify_all();
    }
    long Now() {
        const std::lock_guard lock(mutex_);
        return now_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool free_ = false;
    bool held_ = false;
    int granted_ = 0;
    long now_ = 0;
    bool data_ = false;
    std::vector<bool> chain_ = std::vector<bool>(kStages);
    std::vector<bool> outputs_ = std::vector<bool>(kStages);
    std::atomic<int> clocked_ = 0;
    std::atomic<bool> unplugged_ = false;
    // A failed call leaves the chain unknown until the port opens again.
    bool Alive() {
        dead_ = dead_ || unplugged_;
        if (unplugged_) known_.assign(kStages, false);
        return !unplugged_;
    }
    std::vector<bool> known_ = std::vector<bool>(kStages);
    bool dead_ = false;
    int faultChance_ = 0;
    std::mt19937 faults_;
    int flips_ = 0;
    int knownFlips_ = 0;
};

struct Latch {
    LatchReport report;
    long at = 0;
    std::vector<bool> outputs;  // what the boards hold after it
    bool Set(int bit) const { return bit <= report.bitCount && report.image.IsSet(bit); }
    bool Clear() const {
        for (int k = 1; k <= report.bitCount; ++k) {
            if (report.image.IsSet(k)) return false;
        }
        return true;
    }
    int Speed(const ThrottleAt& t) const {
        int speed = 0;
        for (int m = 0; m < kSpeedBits; ++m) speed |= Set(t.firstSpeed + m) ? 1 << m : 0;
        return speed;
    }
};

long SendPauses(int bits) { return 2L * bits + 2; }

// The clock the panel times pulses by: one pause is a millisecond.
SendClock::time_point At(long pauses) { return SendClock::time_point(std::chrono::milliseconds(pauses)); }
long Pauses(SendClock::time_point at) {
    return static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

// One sequence: a fresh panel on the worker, with the short layout loaded.
class Sequence {
public:
    // `shortLimit`: the short layout's spulen value, 0 for none.
    Sequence(const std::filesystem::path& directory, int shortLimit, bool remembered)
        : panel{lines, host, directory}, shortLimit_(shortLimit) {
        panel.UseSink(sink);
        panel.UseChainLengths(chainLengths);
        panel.TimePulsesByClock([this] { return At(lines.Now()); });
        chainLengths.RememberWire(kDevice, ReturnWire{kStages, kInverted, true});
        panel.ChoosePort(0);
        // The boards' length is remembered from an earlier run, or learnt
        // from the long layout first.
        if (remembered)
            chainLengths.Remember(kDevice, kStages);
        else
            panel.ChooseLayoutFile("lang.txt");
        panel.ChooseLayoutFile("kurz.txt");
    }
    ~Sequence() { lines.RunFree(); }  // the worker may be held in a pause
    void FlipReads(int chance, unsigned seed) { lines.FlipReads(chance, seed); }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    void Deliver() {
        std::vector<LatchReport> reports;
        {
            const std::lock_guard lock(mutex);
            reports.swap(undelivered);
        }
        for (const LatchReport& r : reports) panel.ShowLatched(r);
    }

    // Time passes: the worker sends, the panel sees the latches, the timer ticks.
    void Advance(long pauses) {
        while (pauses > 0) {
            // Pulse ends are timed by the clock, as in the session: the panel
            // is woken when the next one is due, beside the ticks.
            const std::optional<SendClock::time_point> due = panel.NextPulseDue();
            const long dueAt = due ? std::max(now + 1, Pauses(*due)) : LONG_MAX;
            const long step = std::min({pauses, nextTick - now, dueAt - now});
            lines.Run(now, static_cast<int>(step), sink);
            now += step;
            pauses -= step;
            Deliver();
            if (now == dueAt && now != nextTick) panel.PulseTick();
            if (now == nextTick) {
                panel.PulseTick();
                if (wiring) LatchTest(wiring->Tick());  // the test dialog's own timer
                // The port is opened only between sends; nothing is sent
                // while it is lost, so the worker falls idle by itself.
                const bool lost = panel.state().port == PortStatus::Lost;
                if (sink.Idle()) panel.WatchPort();
                if (lost && panel.state().port == PortStatus::Open) reopened.push_back(now);
                nextTick += kTick;
            }
        }
    }

    // From one send after a wiring test begins (the send running then may
    // end a coil, and is never broken off) until it ends, only the test's
    // images latch; after it, no train moves until a speed is asked for
    // again (the test's own images may hold a speed bit, one at a time).
    std::string CheckWiringTests(const std::vector<Latch>& l) const {
        std::ostringstream broken;
        for (const WiringRun& run : wiringRuns) {
            const long settled = run.begun + SendPauses(kStages) + 2;
            for (const Latch& latch : l) {
                if (latch.at <= settled || latch.at >= run.speedAsked) continue;
                const bool testImage = latch.Clear() || std::find(testImages.begin(), testImages.end(),
                                                                  latch.report.image) != testImages.end();
                if (testImage) continue;
                if (latch.at <= run.ended) {
                    broken << "the panel's image latched at " << latch.at << " in the wiring test begun at "
                           << run.begun << "; ";
                    continue;
                }
                for (const ThrottleAt& t : kThrottles) {
                    if (latch.Speed(t) != 0)
                        broken << "train moved at " << latch.at << " after the wiring test ended at " << run.ended
                               << "; ";
                }
            }
        }
        return broken.str();
    }

    // A quit whose images go out after it hands them over (or while it
    // waits): time passes beside it, from a moment after its first images
    // are handed over, until the port is closed.
    void QuitWithTimePassing(const std::function<void()>& quit) {
        std::atomic<bool> ended = false;
        std::thread clock([&] {
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < kHandOver) {
            }
            while (!ended) {
                lines.Run(now, 1, sink);
                now = lines.Now();
            }
        });
        quit();
        while (!sink.Idle()) std::this_thread::yield();
        ended = true;
        clock.join();
        Deliver();
    }

    // The wiring test as its dialog drives it: one step per bit of the
    // loaded layout, its coils pulsed, the rest held.
    void BeginWiringTest() {
        std::vector<WiringStep> steps;
        for (int bit = 1; bit <= panel.state().layout.bitCount; ++bit) {
            const bool coil = std::find(std::begin(kCoilBits), std::end(kCoilBits), bit) != std::end(kCoilBits);
            steps.push_back({.bit = bit, .free = false, .pulsed = coil, .role = {}});
        }
        panel.BeginWiringTest();
        wiringRuns.push_back({.begun = now});
        wiring.emplace(std::move(steps));
        LatchTest(wiring->First());
    }
    void LatchTest(std::optional<OutputImage> image) {
        if (!image) return;
        testImages.push_back(*image);
        panel.LatchTestImage(*image);
    }
    void EndWiringTest() {
        panel.EndWiringTest();
        wiring.reset();
        wiringRuns.back().ended = now;
    }
    void SpeedAsked() {
        for (WiringRun& run : wiringRuns) {
            if (run.ended != LONG_MAX && run.speedAsked == LONG_MAX) run.speedAsked = now;
        }
    }
    // "Speichern" in the plan editor: the shown file's text changes (a
    // section's key), and the panel loads it again under the same name.
    void SaveInEditor() {
        const std::filesystem::path file = panel.workingDirectory() / panel.state().layoutFile;
        std::ifstream in(file, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        const std::size_t key = text.find(" 2 c\n") != std::string::npos ? text.find(" 2 c\n") : text.find(" 2 e\n");
        if (key != std::string::npos) text[key + 3] = text[key + 3] == 'c' ? 'e' : 'c';
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        panel.ChooseLayoutFile(panel.state().layoutFile);
        starts.push_back(now);
    }

    // Time passes until the running send is `bitsBefore` bits before its
    // latch (0: at the latch, between the last bit and the latch line).
    void AdvanceIntoLatch(int bitsBefore) {
        for (long i = 0; i < SendPauses(kStages) && !sink.Idle(); ++i) {
            if (lines.Clocked() >= panel.ChainLength() - bitsBefore) return;
            Advance(1);
        }
    }

    // Three sends in a row came back wrong: the user has seen it.
    void AcknowledgeHalt() {
        if (panel.state().chain.halted) panel.AcknowledgeChainFault();
    }
    void Settle() {
        lines.Unplug(false);
        AcknowledgeHalt();
        const auto lost = [this] { return panel.state().port == PortStatus::Lost; };
        for (int i = 0; i < 100 && (!sink.Idle() || AnyPulse() || lost()); ++i) Advance(kTick);
        Deliver();
    }
    bool AnyPulse() const {
        for (const TurnoutState& t : panel.state().turnouts) {
            if (t.Pulsing() || t.waiting) return true;
        }
        for (const RouteState& r : panel.state().routes) {
            if (r.running || r.waiting) return true;
        }
        return false;
    }
    std::vector<Latch> Latches() {
        const std::lock_guard lock(mutex);
        return latches;
    }

public:
    // One random sequence; returns the rules it broke, or "".
    std::string RunSequence(std::mt19937& random) {
        std::vector<long> stops;
        long quitAt = -1;
        bool runningAtQuit = false;
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const int actions = 5 + pick(25);
        std::ostringstream trace;
        for (int a = 0; a < actions && quitAt < 0; ++a) {
            const int what = pick(23);
            trace << " " << now << ":" << what;  // time:action, for a failure
            AcknowledgeHalt();
            switch (what) {
                case 0:
                case 1:
                    panel.ThrowTurnout(pick(2));
                    starts.push_back(now);
                    break;
                case 2:
                    panel.ResetTurnouts();
                    starts.push_back(now);
                    break;
                case 3:
                    panel.CycleSection(pick(2));
                    break;
                case 4: {
                    // A direction, often followed at once by a speed step.
                    const int t = pick(2);
                    panel.ChooseDirection(t, kDirections[pick(3)]);
                    if (pick(2) == 0) panel.SetStep(t, 1 + pick(kSpeedSteps));
                    SpeedAsked();
                    break;
                }
                case 5:
                case 6:
                    panel.SetStep(pick(2), pick(kSpeedSteps + 1));
                    SpeedAsked();
                    break;
                case 7:
                    panel.AllOff();
                    stops.push_back(now);
                    break;
                case 8:
                    panel.ChooseLayoutFile(pick(2) == 0 ? "kurz.txt" : "lang.txt");
                    starts.push_back(now);
                    break;
                case 9:
                    if (pick(8) == 0) {
                        // "Ende": everything off, within one send.
                        quitAt = now;
                        runningAtQuit = !sink.Idle();
                        endeOnOpenPort = panel.state().port == PortStatus::Open && !lines.unplugged();
                        QuitWithTimePassing([this] { panel.Ende(); });
                    } else if (pick(8) == 0) {
                        quitAt = now;
                        runningAtQuit = !sink.Idle();
                        if (wiring) {
                            // During the wiring test the close hands the
                            // test's all-clear over first and waits for it.
                            QuitWithTimePassing([this] { panel.WindowClosing(); });
                        } else {
                            // The close drops what waits before the worker may
                            // run on: its first step, taken here while the
                            // lines still hold.
                            sink.Quit();
                            lines.RunFree();
                            panel.WindowClosing();
                            sink.WaitIdle();
                        }
                    }
                    break;
                case 10:
                    if (!lines.unplugged()) unplugged.push_back({now, LONG_MAX});
                    lines.Unplug(true);
                    break;
                case 11:
                    if (lines.unplugged()) unplugged.back().second = now;
                    lines.Unplug(false);
                    break;
                case 12:
                    AdvanceIntoLatch(pick(4));
                    break;
                case 13:
                    // Throws in a chain, each within a send of the one before.
                    for (int n = 2 + pick(8); n > 0; --n) {
                        panel.ThrowTurnout(pick(2));
                        starts.push_back(now);
                        Advance(pick(2 * kLongBits));
                    }
                    break;
                case 16: {
                    // A throttle app's line, as its server runs it.
                    const int t = pick(2);
                    SpeedAsked();
                    switch (pick(4)) {
                        case 0:
                            withrottle::SpeedAction(t, pick(kSpeedSteps + 1), kDirections[2 * pick(2)])(panel);
                            break;
                        case 1:
                            withrottle::DirectionAction(t, pick(2) == 0)(panel);
                            break;
                        case 2:
                            withrottle::EmergencyStopAction(t)(panel);
                            break;
                        default:
                            withrottle::TurnoutAction(pick(2), static_cast<withrottle::TurnoutVerb>(pick(3)))(panel);
                            starts.push_back(now);
                    }
                    break;
                }
                case 17:
                    withrottle::PowerOffAction()(panel);  // an app's PPA0
                    stops.push_back(now);
                    break;
                case 18:
                    // Routes share turnout 2 and section 1: the second waits.
                    panel.SetRoute(pick(2));
                    starts.push_back(now);
                    break;
                case 19:
                case 20:
                    // "Verdrahtung prüfen": begun, stepped through with its
                    // keys, a coil pulsed again, left.
                    if (!wiring) {
                        BeginWiringTest();
                        starts.push_back(now);
                        break;
                    }
                    switch (pick(6)) {
                        case 0: LatchTest(wiring->Next()); break;
                        case 1: LatchTest(wiring->Previous()); break;
                        case 2: LatchTest(wiring->Last()); break;
                        case 3: LatchTest(wiring->Repeat()); break;
                        default: EndWiringTest(); break;
                    }
                    break;
                case 21:
                    SaveInEditor();
                    break;
                case 22:
                    // The phone page's own actions: a section straight to a
                    // feed, a turnout to a leg (a throw only when it is not there).
                    if (pick(2) == 0) {
                        panel.SetSectionFeed(pick(2), static_cast<SectionFeed>(pick(3)));
                    } else {
                        const int turnout = pick(2);
                        const TurnoutLeg leg = pick(2) == 0 ? TurnoutLeg::Leg1 : TurnoutLeg::Leg2;
                        if (panel.state().Turnout(turnout).leg != leg) panel.ThrowTurnout(turnout);
                        starts.push_back(now);
                    }
                    break;
                default:
                    Advance(pick(3) == 0 ? pick(3 * kTick) : pick(12));
                    break;
            }
        }
        if (quitAt < 0) {
            if (lines.unplugged()) unplugged.back().second = now;
            if (wiring) EndWiringTest();  // the outputs are the screen's again
            Settle();
        }
        std::string broken = Check(Latches(), stops, quitAt, runningAtQuit);
        {
            const std::lock_guard lock(mutex);
            broken += checks;
        }
        broken += CheckCoilGroups(Latches(), stops, quitAt);
        broken += CheckWiringTests(Latches());
        if (broken.empty()) return broken;
        // The latches, for a failure: time, length, kind and the bits set.
        trace << "\nlatches:";
        for (const Latch& latch : Latches()) {
            trace << "\n  " << latch.at << " " << latch.report.bitCount << " k" << static_cast<int>(latch.report.kind)
                  << " #" << latch.report.sequence << ":";
            for (int k = 1; k <= latch.report.bitCount; ++k) {
                if (latch.Set(k)) trace << " " << k;
            }
        }
        return broken + trace.str();
    }

private:
    std::string CheckCoilGroups(const std::vector<Latch>& l, const std::vector<long>& stops, long quitAt) {
        std::ostringstream broken;
        for (const Latch& latch : l) {
            if (shortLimit_ == 0 || latch.report.bitCount != kShortBits) continue;
            const auto on =
                std::count_if(std::begin(kCoilBits), std::end(kCoilBits), [&](int b) { return latch.Set(b); });
            if (on > shortLimit_) broken << on << " coils on at " << latch.at << "; ";
        }
        for (long s : stops) {
            const auto next = std::upper_bound(starts.begin(), starts.end(), s - 1);
            const long until = next == starts.end() ? (quitAt >= 0 ? quitAt : now + 1) : *next;
            bool cleared = false;
            for (const Latch& latch : l) {
                if (latch.at < s || latch.at >= until) continue;
                if (!cleared) {
                    cleared = latch.Clear() && latch.report.kind == FrameKind::AllClear;
                    continue;
                }
                for (int bit : kCoilBits) {
                    if (latch.Set(bit))
                        broken << "coil " << bit << " on at " << latch.at << " after the stop at " << s << "; ";
                }
            }
        }
        if (quitAt < 0) {
            for (std::size_t i = 0; i < panel.state().layout.turnoutCount; ++i) {
                if (panel.state().Turnout(static_cast<int>(i)).waiting) broken << "turnout " << i << " still waits; ";
            }
            for (std::size_t i = 0; i < panel.state().layout.routes().size(); ++i) {
                if (panel.state().RouteShown(static_cast<int>(i)) == RouteStatus::Running)
                    broken << "route " << i << " still runs; ";
            }
        }
        return broken.str();
    }

    // The adapter was out at some moment from `from` to `to`: a coil or a
    // stop cannot reach the layout then.
    bool UnpluggedDuring(long from, long to) const {
        for (const auto& [out, in] : unplugged) {
            if (out <= to && in >= from) return true;
        }
        return false;
    }

    std::string Check(const std::vector<Latch>& l, const std::vector<long>& stops, long quitAt, bool runningAtQuit) {
        std::ostringstream broken;
        // Return: the first latch after the port opened again is the all-clear.
        for (long at : reopened) {
            for (const Latch& latch : l) {
                if (latch.at <= at) continue;  // reported before the reopening at that moment
                if (!latch.Clear())
                    broken << "latch at " << latch.at << " after the return at " << at << " not clear; ";
                break;
            }
        }
        // Far stages: nothing beyond the latched layout's bits.
        for (const Latch& latch : l) {
            for (int stage = latch.report.bitCount + 1; stage <= kStages; ++stage) {
                if (latch.outputs[static_cast<std::size_t>(stage - 1)])
                    broken << "far stage " << stage << " on at " << latch.at << "; ";
            }
        }
        for (std::size_t i = 1; i < l.size(); ++i) {
            const Latch& before = l[i - 1];
            const Latch& after = l[i];
            if (after.report.bitCount != before.report.bitCount) {
                if (!before.Clear() && !after.Clear())
                    broken << "length changed at " << after.at << " without a clear first; ";
                continue;
            }
            for (const ThrottleAt& t : kThrottles) {
                if (before.Speed(t) > 0 && after.Speed(t) > 0 && before.Set(t.direction) != after.Set(t.direction))
                    broken << "direction flipped under speed at " << after.at << "; ";
            }
        }
        // Coil: from the first latch that sets it to the first that clears it,
        // at most its pulse and one send. Its end is handed over one send
        // before the pulse is over, so even behind a send that ends another
        // coil it latches within one send of the pulse's end.
        const long coilLimit = 5 * kTick + SendPauses(40) + 2;
        for (int bit : kCoilBits) {
            long on = -1;
            for (const Latch& latch : l) {
                if (latch.Set(bit) && on < 0) on = latch.at;
                if (!latch.Set(bit) && on >= 0) {
                    if (latch.at - on > coilLimit && !UnpluggedDuring(on, latch.at))
                        broken << "coil " << bit << " on " << latch.at - on << "; ";
                    on = -1;
                }
            }
            if (on >= 0 && quitAt < 0) broken << "coil " << bit << " left on; ";
        }
        // Stop: the all-clear latches within the running send plus one.
        for (long s : stops) {
            if (quitAt >= 0 && quitAt < s + 2 * SendPauses(40) + 2) continue;
            if (UnpluggedDuring(s - 2 * SendPauses(40), s + 2 * SendPauses(40) + 2)) continue;  // the return clears
            bool latched = false;
            for (const Latch& latch : l) {
                if (latch.at >= s && latch.Clear() && latch.report.kind == FrameKind::AllClear) {
                    latched = latch.at - s <= 2 * SendPauses(40) + 2;
                    break;
                }
            }
            if (!latched) broken << "stop at " << s << " late; ";
        }
        if (quitAt >= 0) {
            // (A send that runs at "Ende" and fails takes its all-clear with
            // it: the port is gone.)
            if (endeOnOpenPort && !UnpluggedDuring(quitAt - SendPauses(kStages), LONG_MAX) &&
                (l.empty() || !l.back().Clear()))
                broken << "\"Ende\" left outputs on; ";
            std::vector<Latch> after;
            for (const Latch& latch : l) {
                if (latch.at > quitAt) after.push_back(latch);
            }
            if (after.size() > (runningAtQuit ? 2u : 1u)) broken << after.size() << " latches after the quit; ";
            // One send, and the few pauses of a latch already begun or of
            // the bits a broken-off send is on ("Ende" hands its stop over
            // beside the running time).
            if (!after.empty() && after.back().at - quitAt > SendPauses(40) + (endeOnOpenPort ? 8 : 4))
                broken << "quit slow " << after.back().at - quitAt << "; ";
            if (!l.empty() && !UnpluggedDuring(l.back().at, quitAt)) {
                for (int bit : kCoilBits) {
                    if (l.back().Set(bit)) broken << "coil " << bit << " on after the quit; ";
                }
            }
            return broken.str();
        }
        // Screen = layout, once nothing waits.
        const PanelState& s = panel.state();
        if (l.empty()) return broken.str() + "nothing latched";
        const Latch& last = l.back();
        if (last.report.bitCount != s.layout.bitCount) broken << "last latch of another length; ";
        for (int k = 1; k <= s.layout.bitCount; ++k) {
            if (last.Set(k) != s.outputs.IsSet(k)) broken << "bit " << k << " differs from the screen; ";
        }
        for (std::size_t i = 0; i < s.layout.turnoutCount; ++i) {
            const TurnoutRecord& r = s.layout.turnouts()[i];
            for (auto it = l.rbegin(); it != l.rend() && it->report.load == last.report.load; ++it) {
                if (it->Set(r.leg1Bit) == it->Set(r.leg2Bit)) continue;
                const TurnoutLeg pulsed = it->Set(r.leg1Bit) ? TurnoutLeg::Leg1 : TurnoutLeg::Leg2;
                if (s.turnouts[i].leg != pulsed) broken << "turnout " << i << " shows the other leg; ";
                break;
            }
        }
        return broken.str();
    }

private:
    SteppedLines lines;
    RecordingHost host;
    std::mutex mutex;
    std::vector<LatchReport> undelivered;
    std::vector<Latch> latches;
    std::string checks;  // broken rules of the return wire's check
    WorkerSink sink{lines, [this](const LatchReport& real) {
                        const long at = lines.Now();
                        // On the lines' time, not the test's.
                        LatchReport r = real;
                        r.latchedAt = At(at);
                        r.sendTime = std::chrono::milliseconds(SendPauses(r.stages));
                        const auto [flips, knownFlips] = lines.TakeFlips();
                        const std::lock_guard lock(mutex);
                        if (r.ok && knownFlips > 0 && !r.chainFault)
                            checks += "flipped read unreported at " + std::to_string(at) + "; ";
                        if (r.chainFault && flips == 0)
                            checks += "wrong stage reported without a flip at " + std::to_string(at) + "; ";
                        undelivered.push_back(r);
                        if (r.ok) latches.push_back({r, at, lines.outputs()});  // a failed send latched nothing
                    }};
    std::vector<std::pair<long, long>> unplugged;  // from, to (LONG_MAX: still out)
    std::vector<long> reopened;
    std::optional<WiringTest> wiring;
    std::vector<OutputImage> testImages;  // every image the wiring test handed over
    struct WiringRun {
        long begun = 0;
        long ended = LONG_MAX;
        long speedAsked = LONG_MAX;  // the first speed or direction asked for after its end
    };
    std::vector<WiringRun> wiringRuns;
    std::vector<long> starts;     // throws, resets and loads: what may start a pulse
    bool endeOnOpenPort = false;
    ChainLengthsInMemory chainLengths;
    Panel panel;
    int shortLimit_ = 0;
    long now = 0;
    long nextTick = kTick;
};

// STELLPULT_SEED, else under CI (CI set) one that changes every run, else a
// fixed one. A failure names it, so that the run can be repeated.
unsigned Seed() {
    if (const char* seed = std::getenv("STELLPULT_SEED")) return static_cast<unsigned>(std::stoul(seed));
    if (std::getenv("CI")) return static_cast<unsigned>(std::random_device{}());
    return 16;
}

// As many sequences as STELLPULT_SEND_RULES_SECONDS allow (for each test),
// at least kLeastSequences.
constexpr int kLeastSequences = 500;
std::chrono::seconds Budget() {
    const char* seconds = std::getenv("STELLPULT_SEND_RULES_SECONDS");
    return std::chrono::seconds(seconds ? std::stol(seconds) : 0);
}

void HoldForRandomSequences(int shortLimit) {
    ScratchDirectory directory;
    const std::string limit = shortLimit == 0 ? "" : "spulen " + std::to_string(shortLimit) + "\n";
    directory.Write("kurz.txt", "bytes 3\n" + limit + kBody);
    directory.Write("lang.txt", std::string("bytes 5\n") + kBody);
    const unsigned seed = Seed();
    const auto until = std::chrono::steady_clock::now() + Budget();
    std::mt19937 random(seed);
    int run = 0;
    for (; run < kLeastSequences || std::chrono::steady_clock::now() < until; ++run) {
        Sequence sequence(directory.path(), shortLimit, random() % 2 == 0);
        sequence.FlipReads(random() % 2 == 0 ? 0 : 64, static_cast<unsigned>(random()));
        const std::string broken = sequence.RunSequence(random);
        ASSERT_EQ(broken, "") << "STELLPULT_SEED=" << seed << ", sequence " << run;
    }
    std::printf("seed %u: %d sequences\n", seed, run);
}

TEST(SendRules, HoldInEveryOrderAndTiming) { HoldForRandomSequences(0); }

// The short layout fires one coil at a time; the long one has no limit, so
// that loads switch between the two.
TEST(SendRules, HoldWithCoilsFiredInGroups) { HoldForRandomSequences(1); }

}  // namespace
}  // namespace stellpult::testing
