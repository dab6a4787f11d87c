// The session's re-entry rules, over many short random sequences of inputs
// from the window and from phones, nested inside message boxes as the event
// loop nests them: every operation that runs is followed by StateChanged,
// every outermost one by exactly one Synced, with nothing under way; a
// phone's ordinary action is refused exactly while something is under way,
// a stop never; a slider takes the focus only for the window's own input.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <random>
#include <utility>

#include "panel_session.h"
#include "test_support.h"

namespace stellpult::testing {
namespace {

enum class Origin { Window, Phone, PhoneStop };

class SessionRules : public ::testing::Test {
protected:
    void SetUp() override {
        directory.Write("anlage.txt", "bytes 4\nfreg 17 1 1\nabschnitt 1 5 5 5 1 a\n");
        session.SetView(&host);
        QObject::connect(&session, &PanelSession::StateChanged, [this] { ++stateChanges; });
        QObject::connect(&session, &PanelSession::Synced, [this] {
            ++synced;
            if (session.busy()) syncedWhileBusy = true;
        });
    }
    void TearDown() override { session.SetView(nullptr); }

    // One input from `origin`; returns whether it ran. `nested` are run
    // from inside it, as while a message box of it is open.
    bool Input(Origin origin, int choice, const std::function<void()>& nested) {
        const auto operation = [this, origin, choice, nested](Panel& p) {
            stack.push_back(origin);
            switch (choice) {
                case 0:
                    p.ChooseLayoutFile("anlage.txt");
                    break;
                case 1:
                    p.ChooseDirection(0, choice % 2 ? Direction::Forward : Direction::Reverse);
                    break;
                case 2:
                    p.ChooseDirection(0, Direction::Forward);
                    p.ChooseDirection(0, Direction::Stop);
                    break;
                case 3:
                    p.CycleSection(0);
                    break;
                default:
                    // A load that fails shows its message; the event loop runs inside it.
                    const auto outer = std::exchange(duringMessage, nested);
                    p.ChooseLayoutFile("fehlt.txt");
                    duringMessage = outer;
            }
            stack.pop_back();
        };
        if (origin == Origin::Window) {
            session.Run(operation);
            return true;
        }
        return session.RunRemote(operation, origin == Origin::PhoneStop ? PhoneAction::Stop : PhoneAction::Ordinary);
    }

    class FocusHost : public RecordingHost {
    public:
        explicit FocusHost(SessionRules& test) : test_(test) {}
        void FocusSlider(int t) override {
            for (Origin o : test_.stack)
                if (o != Origin::Window) test_.focusForPhone = true;
            RecordingHost::FocusSlider(t);
        }
        void ShowMessage(const Message&) override {
            const auto during = test_.duringMessage;  // a nested message replaces the test's
            if (during) during();
        }

    private:
        SessionRules& test_;
    };

    RecordingLines lines;
    ScratchDirectory directory;
    PanelSession session{lines, directory.path()};
    FocusHost host{*this};
    std::function<void()> duringMessage;  // what the event loop runs while a message is open
    std::vector<Origin> stack;            // the inputs under way, outermost first
    int stateChanges = 0;
    int synced = 0;
    bool syncedWhileBusy = false;
    bool focusForPhone = false;
};

TEST_F(SessionRules, HoldForRandomNestedInputs) {
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        int ran = 0, outermost = 0;
        bool refusalWrong = false;
        // A step at `depth` inputs under way; a message inside it runs up to two more.
        std::function<void(int)> step = [&](int depth) {
            const auto origin = static_cast<Origin>(pick(3));
            const int choice = depth < 2 ? pick(5) : pick(4);
            const bool didRun = Input(origin, choice, [&] {
                for (int n = pick(3); n > 0; --n) step(depth + 1);
            });
            const bool shouldRun = origin != Origin::Phone || depth == 0;
            if (didRun != shouldRun) refusalWrong = true;
            if (didRun) {
                ++ran;
                if (depth == 0) ++outermost;
            }
        };
        stateChanges = synced = 0;
        Input(Origin::Window, 0, {});
        stateChanges = synced = 0;
        for (int n = 1 + pick(6); n > 0; --n) step(0);
        ASSERT_FALSE(refusalWrong) << "seed " << seed;
        ASSERT_EQ(stateChanges, ran) << "seed " << seed;
        ASSERT_EQ(synced, outermost) << "seed " << seed;
        ASSERT_FALSE(syncedWhileBusy) << "seed " << seed;
        ASSERT_FALSE(focusForPhone) << "seed " << seed;
        ASSERT_FALSE(session.busy()) << "seed " << seed;
    }
}

}  // namespace
}  // namespace stellpult::testing

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // for the session's pulse timer
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
