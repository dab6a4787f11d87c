#include "wiring_test_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_text.h"
#include "send_time.h"
#include "widget_names.h"
#include "wiring_plan.h"

namespace stellpult {
namespace {

constexpr int kTickMilliseconds = 100;  // as the panel's own pulse timer

// Keys belong to the dialog: a focused button would take Space and the arrows.
QPushButton* Button(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}


}  // namespace

WiringTestDialog::WiringTestDialog(PanelSession& session, double delayUnitMicroseconds, QWidget* parent)
    : QDialog(parent), session_(session), roles_(ListBitRoles(session.state().layout)), test_(WiringSteps(roles_)) {
    setObjectName(widget_names::WiringTestDialog());
    setWindowTitle(QStringLiteral("Verdrahtung pr\u00FCfen"));
    setFocusPolicy(Qt::StrongFocus);

    plan_ = new WiringPlan(session.state(), this);
    bitLabel_ = new QLabel(this);
    bitLabel_->setObjectName(widget_names::WiringBitLabel());
    QFont big = bitLabel_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    bitLabel_->setFont(big);
    roleLabel_ = new QLabel(this);
    roleLabel_->setObjectName(widget_names::WiringRoleLabel());
    roleLabel_->setFont(big);
    roleLabel_->setWordWrap(true);
    modeLabel_ = new QLabel(this);
    modeLabel_->setObjectName(widget_names::WiringModeLabel());
    auto* sendTime = new QLabel(this);
    sendTime->setObjectName(widget_names::WiringSendTimeLabel());
    const int bitCount = test_.BitCount();
    sendTime->setText(QStringLiteral("Eine \u00DCbertragung: %1 ms (%2 Bits, Takt %3 \u00B5s)")
                          .arg(SendMilliseconds(bitCount, delayUnitMicroseconds), 0, 'f', 1)
                          .arg(bitCount)
                          .arg(delayUnitMicroseconds));

    auto* first = Button(QStringLiteral("|\u25C0 Erstes"), this);
    auto* previous = Button(QStringLiteral("\u25C0 Zur\u00FCck"), this);
    auto* next = Button(QStringLiteral("Weiter \u25B6"), this);
    auto* last = Button(QStringLiteral("Letztes \u25B6|"), this);
    repeatButton_ = Button(QStringLiteral("Nochmal pulsen"), this);
    auto* close = Button(QStringLiteral("Schlie\u00DFen"), this);
    auto* freeBits = new QCheckBox(QStringLiteral("Freie Bits zeigen"), this);
    freeBits->setObjectName(widget_names::WiringFreeBits());
    freeBits->setFocusPolicy(Qt::NoFocus);
    connect(first, &QPushButton::clicked, this, [this] { Latch(test_.First()); });
    connect(previous, &QPushButton::clicked, this, [this] { Latch(test_.Previous()); });
    connect(next, &QPushButton::clicked, this, [this] { Latch(test_.Next()); });
    connect(last, &QPushButton::clicked, this, [this] { Latch(test_.Last()); });
    connect(repeatButton_, &QPushButton::clicked, this, [this] { Latch(test_.Repeat()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(freeBits, &QCheckBox::toggled, this, [this](bool on) {
        test_.VisitFree(on);
        ShowStep();
    });

    auto* keys =
        new QLabel(QStringLiteral("\u2192/\u2190 n\u00E4chstes/voriges Bit, Pos1/Ende erstes/letztes, Leertaste pulst "
                                  "eine Spule nochmal, Esc beendet den Test"),
                   this);
    keys->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {first, previous, next, last, repeatButton_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* options = new QHBoxLayout;
    options->addWidget(freeBits);
    options->addStretch();
    options->addWidget(sendTime);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plan_, 1);
    layout->addWidget(bitLabel_);
    layout->addWidget(roleLabel_);
    layout->addWidget(modeLabel_);
    layout->addLayout(buttons);
    layout->addLayout(options);
    layout->addWidget(keys);
    resize(760, 620);

    session_.Run([](Panel& p) { p.BeginWiringTest(); });
    ticks_.setInterval(kTickMilliseconds);
    connect(&ticks_, &QTimer::timeout, this, [this] { Latch(test_.Tick()); });
    ticks_.start();
    Latch(test_.First());
    ShowStep();
}

// The only way an image of the test leaves the dialog.
void WiringTestDialog::Latch(std::optional<OutputImage> image) {
    if (image && !left_) session_.Run([&image](Panel& p) { p.LatchTestImage(*image); });
    ShowStep();
}

void WiringTestDialog::ShowStep() {
    const WiringStep* step = test_.Current();
    repeatButton_->setEnabled(test_.CanRepeat());
    if (step == nullptr) {
        bitLabel_->setText(QStringLiteral("Kein Bit"));
        roleLabel_->setText(test_.BitCount() == 0 ? QStringLiteral("Die Kette hat keine Bits.")
                                                  : QStringLiteral("Kein Bit der Kette wird benutzt."));
        modeLabel_->clear();
        plan_->Mark({});
        return;
    }
    const BitRole& role = roles_[static_cast<std::size_t>(step->bit - 1)];
    bitLabel_->setText(QStringLiteral("Bit %1 von %2 \u2013 Register %3, Stufe %4")
                           .arg(step->bit)
                           .arg(test_.BitCount())
                           .arg(role.Register())
                           .arg(role.Stage()));
    roleLabel_->setText(step->free ? QStringLiteral("frei") : FromUtf8(step->role));
    if (!step->pulsed)
        modeLabel_->setText(QStringLiteral("Gehalten: nur dieses Bit ist an."));
    else if (test_.Pulsing())
        modeLabel_->setText(QStringLiteral("Puls l\u00E4uft"));
    else if (test_.PulseWaits())
        modeLabel_->setText(QStringLiteral("Spule ruht, der Puls folgt"));
    else
        modeLabel_->setText(QStringLiteral("Gepulst (Leertaste: nochmal)"));
    plan_->Mark(role.drivers);
}

void WiringTestDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Right:
            Latch(test_.Next());
            break;
        case Qt::Key_Left:
            Latch(test_.Previous());
            break;
        case Qt::Key_Home:
            Latch(test_.First());
            break;
        case Qt::Key_End:
            Latch(test_.Last());
            break;
        case Qt::Key_Space:
            // One press, one pulse: the key's own repeats while it is held
            // pulse nothing (the test lets a coil rest between pulses too).
            if (!event->isAutoRepeat()) Latch(test_.Repeat());
            break;
        default:
            QDialog::keyPressEvent(event);  // Esc leaves
            return;
    }
    event->accept();
}

// The test's all-clear and the panel's own image are one latch: ending the
// test sends the panel's image, in which no bit of the test is set.
void WiringTestDialog::done(int result) {
    if (!left_) {
        left_ = true;
        ticks_.stop();
        test_.Leave();
        session_.Run([](Panel& p) { p.EndWiringTest(); });
    }
    QDialog::done(result);
}

}  // namespace stellpult
