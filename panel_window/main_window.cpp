#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "bit_readout.h"
#include "captions.h"
#include "command_button_places.h"
#include "curve_area.h"
#include "form_widgets.h"
#include "chain_lamp.h"
#include "lamp.h"
#include "layout_file_list.h"
#include "load_warnings.h"
#include "message_box.h"
#include "plan_geometry.h"
#include "plan_view.h"
#include "qt_text.h"
#include "twips.h"
#include "view_colours.h"
#include "widget_names.h"
#include "folder_name.h"

namespace stellpult {
namespace {

constexpr int kReadoutHeight = 2535;  // twips, the design height of the read-out
// Title bar and borders a window manager usually adds, in pixels.
constexpr QSize kUsualWindowFrame(16, 48);

}  // namespace

MainWindow::MainWindow(PanelSession& session, QWidget* parent) : QWidget(parent), session_(session) {
    setObjectName(widget_names::Window());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    SetBackground(this, ToQColor(kOffColour));
    setFixedSize(Px(kDesignWindowWidth), Px(kDesignWindowHeight));
    move(Px(1260), Px(1500));

    tabs_ = Place(new QTabWidget(this), widget_names::Tabs(), 0, 0, kDesignTabsWidth, kDesignTabsHeight);
    auto* configPage = configPage_ = new QWidget;
    configPage->setObjectName(widget_names::ConfigPage());
    auto* planPage = new QWidget;
    planPage->setObjectName(widget_names::PlanPage());
    tabs_->addTab(configPage, QStringLiteral("Config"));
    tabs_->addTab(planPage, QStringLiteral("Gleisplan"));
    BuildConfigPage(configPage);
    BuildPlanPage(planPage);

    endeButton_ = Place(new QPushButton(QStringLiteral("Ende"), this), widget_names::EndeButton(), kDesignEndeLeft, 0,
                        kEndeWidth, kEndeHeight);
    endeButton_->raise();
    connect(endeButton_, &QPushButton::clicked, this, &MainWindow::Ende);
    endeButton_->installEventFilter(this);
    setTabOrder(endeButton_, tabs_->tabBar());
    RouteKeys(tabs_->tabBar());
    // A page switch moves the focus off the page left behind to the first
    // control Qt finds on the new one, whatever it does with keys. On the
    // plan the tab strip takes it instead, as after Tab from "Ende": keys
    // act at once, and Space or Return press no button by themselves.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* page = tabs_->widget(index);
        const QWidget* focus = QApplication::focusWidget();
        if (index == static_cast<int>(Page::Gleisplan) && (!focus || page->isAncestorOf(focus))) {
            tabs_->tabBar()->setFocus(Qt::OtherFocusReason);
        }
    });

    session_.SetView(this);
    connect(&session_, &PanelSession::StateChanged, this, &MainWindow::Sync);
    Sync();
}

MainWindow::~MainWindow() { session_.SetView(nullptr); }

void MainWindow::AddConfigBox(QWidget* box) {
    box->setParent(configPage_);
    box->show();
}

QList<QWidget*> MainWindow::CommandButtons() const { return {allOffButton_, resetButton_}; }

void MainWindow::BuildConfigPage(QWidget* configPage) {
    BuildPortFrame(configPage);
    BuildCurveFrame(configPage);
    BuildFileFrame(configPage);
    // For the first start of newly soldered boards, under the curve.
    auto* wiringTest = Place(new QPushButton(QStringLiteral("Verdrahtung pr\u00FCfen"), configPage),
                             widget_names::WiringTestButton(), 480, 6480, 2715, 375);
    connect(wiringTest, &QPushButton::clicked, this, &MainWindow::WiringTestRequested);
    auto* wiringSheet = Place(new QPushButton(QStringLiteral("Verdrahtungsblatt\u2026"), configPage),
                              widget_names::WiringSheetButton(), 3315, 6480, 2715, 375);
    connect(wiringSheet, &QPushButton::clicked, this, &MainWindow::WiringSheetRequested);
}

// The port list, its lamp and the devices button.
void MainWindow::BuildPortFrame(QWidget* configPage) {
    // Wider than the design by the devices button beside the lamp.
    auto* portFrame =
        Frame(widget_names::PortFrame(), QStringLiteral("COM-Schnittstelle"), configPage, {480, 360, 3030, 975});
    portList_ = Place(new QComboBox(portFrame), widget_names::PortList(), 360, 360, 1335, 375);
    for (const char* entry : kPortEntries) portList_->addItem(QString::fromLatin1(entry));
    portList_->setCurrentIndex(-1);
    // activated also fires for the entry already chosen: picking it again retries the port.
    connect(portList_, &QComboBox::activated, this,
            [this](int index) { session_.Run([index](Panel& p) { p.ChoosePort(index); }); });
    portLamp_ = Place(new Lamp(portFrame), widget_names::PortLamp(), 1920, 360, 375, 375);
    AcknowledgeOnClick(*portLamp_, session_);
    auto* devicesButton = Place(new QToolButton(portFrame), widget_names::PortDevicesButton(), 2415, 360, 375, 375);
    devicesButton->setText(QStringLiteral("\u2026"));
    devicesButton->setToolTip(QStringLiteral("Ger\u00E4te f\u00FCr COM1: und COM2: w\u00E4hlen"));
    connect(devicesButton, &QToolButton::clicked, this, &MainWindow::PortDevicesRequested);
}

// The throttles' curve, its read-out and "Speichern".
void MainWindow::BuildCurveFrame(QWidget* configPage) {
    auto* curveFrame =
        Frame(widget_names::CurveFrame(), QStringLiteral("Fahrtregler-Kennlinie"), configPage, {480, 1440, 5775, 4815});
    curveArea_ = new CurveArea(
        session_.state(),
        [this](int step, int value) { session_.Run([=](Panel& p) { p.SetCurvePoint(step, value); }); }, curveFrame);
    curveArea_->move(Px(240), Px(720));  // sized by itself, from the graph's geometry
    curveArea_->setToolTip(QStringLiteral("Kennlinie beider Fahrregler: waagrecht die Fahrstufe (0 bis %1), senkrecht "
                                          "der Wert auf den Geschwindigkeitsbits (0 bis 127). Mit der linken "
                                          "Maustaste ziehen; \u201ESpeichern\u201C merkt sie in paramet.txt.")
                               .arg(kSpeedSteps));
    auto* saveButton = Place(new QPushButton(QStringLiteral("Speichern"), curveFrame), widget_names::SaveButton(), 3840,
                             240, 1695, 375);
    connect(saveButton, &QPushButton::clicked, this, [this] { session_.Run([](Panel& p) { p.SaveSettings(); }); });
    curveReadout_ = Place(new QLabel(curveFrame), widget_names::CurveReadout(), 240, 360, 3375, 255);
}

// The layout files, the working folder under them, and the editor's two buttons.
void MainWindow::BuildFileFrame(QWidget* configPage) {
    auto* fileFrame = Frame(widget_names::FileFrame(), QStringLiteral("Auswahl Konfigurationsdatei"), configPage,
                            {6600, 1440, 3495, 4815});
    fileList_ = Place(new LayoutFileList(session_, fileFrame), widget_names::FileList(), 240, 360, 2895, 4170);
    // The folder the panel works in, in full as the tooltip and short under the frame.
    const QString folder =
        QDir::toNativeSeparators(QFile::decodeName(session_.panel().workingDirectory().string().c_str()));
    fileFrame->setToolTip(folder);
    auto* folderLabel = Place(new QLabel(configPage), widget_names::WorkingFolder(), 6600, 6300, 3495, 255);
    folderLabel->setText(
        QFontMetrics(folderLabel->font())
            .elidedText(QStringLiteral("Ordner: ") + ShortFolderName(folder), Qt::ElideMiddle, folderLabel->width()));
    folderLabel->setToolTip(folder);

    // The plan editor, for the highlighted file or a new one.
    auto* editButton = Place(new QPushButton(QStringLiteral("Bearbeiten\u2026"), configPage),
                             widget_names::EditLayoutButton(), 6600, 6600, 1695, 375);
    connect(editButton, &QPushButton::clicked, this, [this] {
        if (const QListWidgetItem* item = fileList_->currentItem()) emit EditLayoutRequested(item->text());
    });
    auto* newButton = Place(new QPushButton(QStringLiteral("Neu\u2026"), configPage), widget_names::NewLayoutButton(),
                            8400, 6600, 1695, 375);
    connect(newButton, &QPushButton::clicked, this, &MainWindow::NewLayoutRequested);
}

void MainWindow::BuildPlanPage(QWidget* planPage) {
    // A plan larger than the screen is shown at its size and scrolls; the
    // read-out and the two command buttons stay in view above it.
    planArea_ = new QScrollArea(planPage);
    planArea_->setObjectName(widget_names::PlanArea());
    planArea_->setFrameShape(QFrame::NoFrame);
    planArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    planArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // It passes no keys on: a click on the plan's background must not take
    // the keyboard from the panel's controls.
    planArea_->setFocusPolicy(Qt::NoFocus);
    auto* pageLayout = new QVBoxLayout(planPage);  // holds only the scroll area
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(planArea_);
    planView_ = new PlanView(session_.state(), planArea_);
    planView_->setGeometry(0, 0, Px(kDesignTabsWidth), Px(kDesignTabsHeight));
    planArea_->setWidget(planView_);
    // The page shows through, as without the scroll area: an inactive leg or
    // a section that is off (light grey) must stand out from it. (setWidget
    // turned filling on.)
    planArea_->viewport()->setAutoFillBackground(false);
    planView_->setAutoFillBackground(false);
    connect(planView_, &PlanView::ButtonCreated, this, &MainWindow::RouteKeys);
    RouteKeys(planView_->turnoutButton(0));
    RouteKeys(planView_->sectionButton(0));
    connect(planView_, &PlanView::TurnoutClicked, this,
            [this](int i) { session_.Run([i](Panel& p) { p.ThrowTurnout(i); }); });
    connect(planView_, &PlanView::SectionClicked, this,
            [this](int i) { session_.Run([i](Panel& p) { p.CycleSection(i); }); });
    connect(planView_, &PlanView::RouteClicked, this,
            [this](int i) { session_.Run([i](Panel& p) { p.SetRoute(i); }); });

    bitReadout_ = Place(new BitReadout(planPage), widget_names::BitReadout(), 2880, 0, 7455, kReadoutHeight);
    bitReadout_->setToolTip(
        QStringLiteral("Die Ausgangsbits, wie zuletzt an die Kette gesendet: Bit 1 steht links, "
                       "nach je acht Bits (einem Register) ein Leerzeichen; 1 ist an, 0 aus."));

    allOffButton_ = Place(new QPushButton(QString::fromUtf8(kAllOffCaption), planPage), widget_names::AllOffButton(),
                          kDesignAllOffButton.x, kDesignAllOffButton.y, kCommandButtonWidth, kCommandButtonHeight);
    allOffButton_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: rgb(255,0,0); border: 1px solid rgb(96,0,0); }"
                       "QPushButton:pressed { background-color: rgb(210,0,0); }"
                       "QPushButton:focus { border: 2px solid rgb(0,0,0); }"));
    connect(allOffButton_, &QPushButton::clicked, this, [this] { session_.Run([](Panel& p) { p.AllOff(); }); });
    resetButton_ =
        Place(new QPushButton(QString::fromUtf8(kResetTurnoutsCaption), planPage), widget_names::ResetButton(),
              kDesignResetButton.x, kDesignResetButton.y, kCommandButtonWidth, kCommandButtonHeight);
    FitCaption(resetButton_);
    connect(resetButton_, &QPushButton::clicked, this, [this] { session_.Run([](Panel& p) { p.ResetTurnouts(); }); });
    RouteKeys(allOffButton_);
    RouteKeys(resetButton_);
    // A layout that loads with warnings says so here; the details on a click.
    warningsLine_ = new QPushButton(planPage);
    warningsLine_->setObjectName(widget_names::LoadWarningsLine());
    warningsLine_->setFlat(true);
    warningsLine_->setCursor(Qt::PointingHandCursor);
    warningsLine_->setStyleSheet(
        QStringLiteral("QPushButton { color: rgb(200,80,0); text-decoration: underline; "
                       "border: none; padding: 2px 4px; }"));
    warningsLine_->hide();
    connect(warningsLine_, &QPushButton::clicked, this, &MainWindow::ShowLoadWarnings);
    RouteKeys(warningsLine_);
    for (int t = 0; t < 2; ++t) BuildThrottle(planView_, t);  // frames stand on the plan and scroll with it
    allOffWanted_ = allOffButton_->pos();
    resetWanted_ = resetButton_->pos();
    planPage->installEventFilter(this);   // the command buttons keep in view when it changes size
    planView_->installEventFilter(this);  // for the read-out's tooltip
}

void MainWindow::BuildThrottle(QWidget* planPage, int t) {
    auto* frame = Frame(widget_names::ThrottleFrame(t), QStringLiteral("Tempo"), planPage,
                        {t == 0 ? 0 : 1680, 3600, kThrottleFrameWidth, kThrottleFrameHeight});
    SetBackground(frame, ToQColor(kThrottleColour[t]));
    frame->hide();
    throttleFrames_[static_cast<std::size_t>(t)] = frame;

    auto* speedReadout = Place(new QLabel(frame), widget_names::SpeedReadout(t), 120, 240, 1215, 255);
    speedReadout->setAlignment(Qt::AlignCenter);
    speedReadouts_[static_cast<std::size_t>(t)] = speedReadout;
    // The throttles are numbered 0 and 1, as in the README and stellpult-check.
    frame->setToolTip(FromUtf8(ThrottleCaption(t)));
    speedReadout->setToolTip(QStringLiteral("Fahrregler %1: Fahrstufe / Wert. Die Fahrstufe (0 bis %2) stellt der "
                                            "Schieber; der Wert (0 bis 127) ist, was die Kennlinie daraus macht und "
                                            "auf die sieben Geschwindigkeitsbits geht.")
                                 .arg(t)
                                 .arg(kSpeedSteps));

    auto* slider = Place(new QSlider(Qt::Vertical, frame), widget_names::Slider(t), 840, 600, 375, 975);
    slider->setRange(0, kSpeedSteps);  // 28 at the top
    slider->setSingleStep(1);
    slider->setPageStep(7);
    // One change when the drag ends, not one send per step passed over.
    slider->setTracking(false);
    slider->setFocusPolicy(Qt::StrongFocus);
    connect(slider, &QSlider::valueChanged, this,
            [this, t](int value) { session_.Run([=](Panel& p) { p.SetStep(t, value); }); });
    sliders_[static_cast<std::size_t>(t)] = slider;
    RouteKeys(slider);

    const char* captions[2][3] = {{"v", "s", "r"}, {"V", "S", "R"}};
    for (int d = 0; d < 3; ++d) {
        const int k = 3 * t + d;
        auto* option = Place(new QRadioButton(QString::fromLatin1(captions[t][d]), frame),
                             widget_names::DirectionOption(t, d), 240, 600 + 360 * d, 735, 255);
        connect(option, &QRadioButton::toggled, this, [this, t, d](bool on) {
            if (on) session_.Run([t, d](Panel& p) { p.ChooseDirection(t, kDirections[d]); });
        });
        directionOptions_[static_cast<std::size_t>(k)] = option;
        RouteKeys(option);
    }
}

void MainWindow::RouteKeys(QWidget* widget) { widget->installEventFilter(this); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The read-out lets the mouse through to the plan, so the plan shows its tooltip.
    if (watched == planView_) {
        if (event->type() != QEvent::ToolTip) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        if (!bitReadout_->rect().contains(bitReadout_->mapFromGlobal(help->globalPos()))) return false;
        QToolTip::showText(help->globalPos(), bitReadout_->toolTip(), planView_);
        return true;
    }
    // The plan page is watched for its size only; keys reach it from its
    // controls, which pass them on already.
    if (watched == tabs_->widget(static_cast<int>(Page::Gleisplan))) {
        if (event->type() == QEvent::Resize) PlaceOnPage();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Tab moves the focus and Esc is "Ende"; neither is a command character.
        const bool navigation =
            key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape;
        // A held key's repeats wait until the send before them is out, so
        // that they never pile up behind it.
        const bool stale = key->isAutoRepeat() && session_.SendWaiting();
        if (!text.isEmpty() && !navigation && !stale) {
            const char32_t c = text.toUcs4().value(0);
            session_.Run([c](Panel& p) { p.HandleKey(c); });
        }
        return false;  // the control still handles the key as usual
    }
    // When "Ende" loses the focus to Tab or Backtab, the tab strip takes it.
    // Every other key leaves the focus where it is, so that Space presses "Ende".
    if (watched == endeButton_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            QTimer::singleShot(0, tabs_->tabBar(), [bar = tabs_->tabBar()] { bar->setFocus(Qt::TabFocusReason); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::Ende() {
    session_.Run([](Panel& p) { p.Ende(); });
    close();
}

void MainWindow::Quit() {
    session_.BeginQuit();
    if (openMessage_) openMessage_->done(QMessageBox::Ok);  // its event loop ends once this returns
    close();                                                // the close event ends the pulses and closes the port
}

void MainWindow::closeEvent(QCloseEvent* event) {
    session_.Run([](Panel& p) { p.WindowClosing(); });  // nothing more after "Ende"
    event->accept();
}

// "Ende" is the window's cancel button: Esc that no control took reaches the
// window. An open drop-down is a window of its own and closes on Esc instead.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        endeButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- what the panel asks of the window --------------------------------------

void MainWindow::DiscardPlan() {
    planView_->Discard();
    warningsLine_->hide();
    fileHighlightStale_ = true;  // every load passes here, also one that stops at the name check
}

void MainWindow::DrawPlan() {
    const PanelState& s = session_.state();
    const PlanGeometry plan = ComputePlanGeometry(s.layout);
    move(0, 0);
    // Never beyond the screen's free area; a larger plan scrolls.
    const QSize wanted(Px(plan.windowWidth), Px(plan.windowHeight));
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    // Before the window is first shown its frame is not known yet: allow for a usual one.
    const QSize knownFrame = frameGeometry().size() - size();
    const QSize frame = knownFrame.isEmpty() ? kUsualWindowFrame : knownFrame;
    const QSize room = shownOn ? shownOn->availableGeometry().size() - frame : wanted;
    const bool scrolls = !room.isEmpty() && (wanted.width() > room.width() || wanted.height() > room.height());
    setFixedSize(scrolls ? wanted.boundedTo(room) : wanted);
    const Qt::ScrollBarPolicy bars = scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    planArea_->setHorizontalScrollBarPolicy(bars);
    planArea_->setVerticalScrollBarPolicy(bars);
    endeButton_->move(scrolls ? width() - endeButton_->width() : Px(plan.endeLeft), 0);
    tabs_->setGeometry(0, 0, width(), height());
    QWidget* planPage = tabs_->widget(static_cast<int>(Page::Gleisplan));
    const int pageWidth = tabs_->contentsRect().width();
    bitReadout_->setGeometry(0, 0, pageWidth, std::min(Px(kReadoutHeight), bitReadout_->HeightFor(pageWidth)));
    planView_->resize(std::max(pageWidth, Px(plan.windowWidth)), std::max(planPage->height(), Px(plan.windowHeight)));
    planArea_->horizontalScrollBar()->setValue(0);
    planArea_->verticalScrollBar()->setValue(0);
    planView_->Draw(plan);
    for (std::size_t t = 0; t < plan.throttleFrames.size(); ++t) {
        throttleFrames_[t]->move(Px(plan.throttleFrames[t].x), Px(plan.throttleFrames[t].y));
        throttleFrames_[t]->raise();
    }
    const TwipPoint allOff = s.layout.allOffButton.value_or(kDesignAllOffButton);
    const TwipPoint reset = s.layout.resetButton.value_or(kDesignResetButton);
    allOffWanted_ = QPoint(Px(allOff.x), Px(allOff.y));
    resetWanted_ = QPoint(Px(reset.x), Px(reset.y));
    // The checker's warnings about this file: a line at the foot of the page
    // and rings on the elements they name.
    const LoadWarnings warnings = WarningsAbout(session_.panel().workingDirectory() / s.loadedFile);
    warningsText_ = WarningsText(warnings.warnings);
    planView_->MarkWarned(warnings.turnouts, warnings.sections);
    warningsLine_->setText(WarningsLine(warnings.warnings.size()));
    warningsLine_->adjustSize();
    warningsLine_->setVisible(!warnings.warnings.empty());
    PlaceOnPage();
}

// Again whenever the page changes size: before the window is first shown its
// size is only what the tab control will give it.
void MainWindow::PlaceOnPage() {
    // The part of the page the user sees, less the scroll bars where it scrolls.
    const bool scrolls = planArea_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, planArea_) : 0;
    const QWidget* planPage = tabs_->widget(static_cast<int>(Page::Gleisplan));
    const QRect seen(0, 0, planPage->width() - bar, planPage->height() - bar);
    const CommandButtonPlaces places = PlaceCommandButtons(seen, allOffButton_->size(), allOffWanted_, resetWanted_);
    allOffButton_->move(places.allOff);
    resetButton_->move(places.reset);
    // The warnings line at a foot corner of the page where neither button stands.
    const int foot = std::max(0, seen.bottom() + 1 - warningsLine_->height());
    const QPoint corners[] = {{0, foot}, {std::max(0, seen.right() + 1 - warningsLine_->width()), foot}};
    warningsLine_->move(corners[0]);
    for (const QPoint& corner : corners) {
        const QRect line(corner, warningsLine_->size());
        if (line.intersects(allOffButton_->geometry()) || line.intersects(resetButton_->geometry())) continue;
        warningsLine_->move(corner);
        break;
    }
    // "Alles aus" in front of everything else on the page.
    bitReadout_->raise();
    warningsLine_->raise();
    resetButton_->raise();
    allOffButton_->raise();
}

void MainWindow::ShowLoadWarnings() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warnungen zur Konfigurationsdatei"), warningsText_,
                    QMessageBox::Ok, this);
    box.setObjectName(widget_names::LoadWarningsDetails());
    box.setInformativeText(
        QStringLiteral("Die Anlage l\u00E4uft trotzdem; was eine Warnung betrifft, tut vielleicht nicht, was es soll. "
                       "stellpult-check nennt alles mit Hinweisen."));
    MessageBox::Exec(box);
}

void MainWindow::ShowPage(Page page) { tabs_->setCurrentIndex(static_cast<int>(page)); }

// A slider can take the focus only while its page is in front.
void MainWindow::FocusSlider(int throttle) {
    if (tabs_->currentIndex() == static_cast<int>(Page::Gleisplan)) {
        sliders_[static_cast<std::size_t>(throttle)]->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::ShowMessage(const Message& message) {
    QMessageBox box(message.icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    FromUtf8(message.title), FromUtf8(message.text), QMessageBox::Ok, this);
    box.setObjectName(widget_names::PanelMessage());
    openMessage_ = &box;
    MessageBox::Exec(box);
    openMessage_ = nullptr;
}

void MainWindow::ProcessEvents() { QCoreApplication::processEvents(); }

// ---- bringing the widgets up to date ------------------------------------------

void MainWindow::Sync() {
    const PanelState& s = session_.state();
    setWindowTitle(FromUtf8(s.WindowTitle()));

    {
        const QSignalBlocker block(portList_);
        portList_->setCurrentIndex(s.portIndex);
    }
    const bool open = s.port == PortStatus::Open;
    portLamp_->SetColour(ToQColor(open ? kGreen : kRed));
    QString tip;
    if (s.portIndex >= 0) {
        tip = QString::fromLatin1(kPortEntries[s.portIndex]) + QStringLiteral(" \u2192 ") +
              FromUtf8(session_.lines().DeviceFor(kPortEntries[s.portIndex]));
        if (open)
            tip += QStringLiteral(": offen");
        else if (s.port == PortStatus::Lost)  // watched for: it opens again by itself
            tip += QStringLiteral(": getrennt\n") + FromUtf8(s.portReason);
        else if (!s.portReason.empty())
            tip += QStringLiteral("\n") + FromUtf8(s.portReason);
        // The boards on this port were once longer: every send costs that length.
        if (const int chain = session_.panel().ChainLength(); chain > s.layout.bitCount)
            tip += QStringLiteral("\nKette %1 Bit lang, die Anlage hat %2: jedes Senden dauert so lange wie bei %1 Bit "
                                  "(zur\u00FCcksetzen mit \u201E\u2026\u201C)")
                       .arg(chain)
                       .arg(s.layout.bitCount);
    } else {
        tip = QStringLiteral("Keine Schnittstelle gew\u00E4hlt");
    }
    portLamp_->setToolTip(tip);
    ShowChainState(*portLamp_, s.chain, open);

    bitReadout_->SetText(FromUtf8(s.readout));
    // Transparent: only as tall as its text, so that no more of the plan repaints.
    bitReadout_->resize(bitReadout_->width(),
                        std::min(Px(kReadoutHeight), bitReadout_->HeightFor(bitReadout_->width())));
    // Black while the port is open, red once it failed or was lost; the
    // toolkit's default until a port is first chosen.
    bitReadout_->SetTextColour(open                             ? QColor(0, 0, 0)
                               : s.port == PortStatus::NotTried ? palette().color(QPalette::WindowText)
                                                                : QColor(255, 0, 0));

    for (std::size_t t = 0; t < 2; ++t) {
        const ThrottleState& throttle = s.throttles[t];
        throttleFrames_[t]->setVisible(throttle.shown);
        // A knob the user is dragging is left alone until the drag ends.
        if (!sliders_[t]->isSliderDown()) {
            const QSignalBlocker block(sliders_[t]);
            sliders_[t]->setValue(throttle.step);
        }
        for (std::size_t d = 0; d < 3; ++d) {
            const QSignalBlocker block(directionOptions_[3 * t + d]);
            directionOptions_[3 * t + d]->setChecked(throttle.chosen == kDirections[d]);
        }
        speedReadouts_[t]->setText(FromUtf8(throttle.readout));
    }
    planView_->Sync();
    curveArea_->Sync();
    curveReadout_->setText(FromUtf8(s.curveReadout));
    // The highlight moves only after a load: between loads it is the user's.
    if (fileHighlightStale_) {
        fileList_->SelectLoadedFile();
        fileHighlightStale_ = false;
    }
}

}  // namespace stellpult
