#include "property_panel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "connected_ends.h"
#include "editor_model.h"
#include "element_names.h"
#include "free_bits.h"
#include "free_keys.h"
#include "plan_canvas.h"
#include "point_fields.h"
#include "qt_text.h"
#include "route_parts.h"

namespace stellpult {
namespace {


std::optional<DriverKind> DriverKindOf(ElementKind kind) {
    switch (kind) {
        case ElementKind::Turnout:
            return DriverKind::Turnout;
        case ElementKind::Section:
            return DriverKind::Section;
        case ElementKind::Throttle:
            return DriverKind::Throttle;
        default:
            return std::nullopt;
    }
}

QString Caption(const Layout& layout, ElementRef e) {
    switch (e.kind) {
        case ElementKind::Track:
            return FromUtf8(TrackName(layout, e.index));
        case ElementKind::AllOffButton:
            return QStringLiteral("Knopf \u201EAlles aus\u201C");
        case ElementKind::ResetButton:
            return QStringLiteral("Knopf \u201EWeichen nochmal stellen\u201C");
        case ElementKind::Route:
            return RouteCaption(layout, e.index);
        default:
            return FromUtf8(ElementName(layout, *DriverKindOf(e.kind), e.index));
    }
}

ElementBits BitsOf(const Layout& layout, ElementRef e) {
    const auto i = static_cast<std::size_t>(e.index);
    switch (e.kind) {
        case ElementKind::Section:
            return {layout.sections()[i].throttle0Bit, layout.sections()[i].throttle1Bit};
        case ElementKind::Turnout:
            return {layout.turnouts()[i].leg2Bit, layout.turnouts()[i].leg1Bit};
        case ElementKind::Throttle:
            return {layout.throttles()[i].baseBit, 0};
        default:
            return {};
    }
}

// What a line can hold: a bit is one byte, and a throttle's eight bits
// must end by bit 255.
constexpr int kLastBit = 255;
constexpr int kLastThrottleBaseBit = 249;

QSpinBox* NumberBox(int low, int high) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setKeyboardTracking(false);  // an edit when typing is done, not per digit
    return box;
}

}  // namespace

PropertyPanel::PropertyPanel(const EditorModel& model, const PlanCanvas& canvas, Perform perform, QWidget* parent)
    : QWidget(parent), model_(model), canvas_(canvas), perform_(std::move(perform)) {
    auto* column = new QVBoxLayout(this);
    heading_ = new QLabel;
    heading_->setWordWrap(true);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    column->addWidget(heading_);
    column->addWidget(BuildElementPart());
    column->addWidget(BuildLayoutPart());
    column->addStretch();
    ConnectElementEdits();
    ConnectLayoutEdits();
    Refresh();
}

// The fields of a selected element: bits, key, feed, route parts, name, points.
QWidget* PropertyPanel::BuildElementPart() {
    elementPart_ = new QWidget;
    elementForm_ = new QFormLayout(elementPart_);
    elementForm_->setContentsMargins(0, 0, 0, 0);
    firstBit_ = NumberBox(0, kLastBit);
    secondBit_ = NumberBox(0, kLastBit);
    firstNote_ = new QLabel;
    secondNote_ = new QLabel;
    // Not word-wrapped: QFormLayout (Qt 6.4) writes past its height-for-width
    // table when rows are hidden among wrapped labels. A long note is cut
    // instead of widening the dock; its tool tip holds it whole.
    for (QLabel* note : {firstNote_, secondNote_}) note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    freeBits_ = new QPushButton(QStringLiteral("N\u00E4chste freie Bits"));
    key_ = new QLineEdit;
    key_->setMaxLength(1);
    freeKeys_ = new QComboBox;
    freeKeys_->setToolTip(QStringLiteral("Eine Taste, die noch kein anderes Element hat"));
    keyNote_ = new QLabel;
    // Neither widens the dock (the notes above say why they are not wrapped).
    for (QLabel* label : {heading_, keyNote_}) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    feed_ = new QComboBox;
    name_ = new QLineEdit;
    firstBit_->setObjectName(QStringLiteral("firstBit"));
    secondBit_->setObjectName(QStringLiteral("secondBit"));
    freeBits_->setObjectName(QStringLiteral("freeBits"));
    key_->setObjectName(QStringLiteral("key"));
    freeKeys_->setObjectName(QStringLiteral("freeKeys"));
    feed_->setObjectName(QStringLiteral("feed"));
    name_->setObjectName(QStringLiteral("name"));
    elementForm_->addRow(QStringLiteral("Bit 1:"), firstBit_);
    elementForm_->addRow(QString(), firstNote_);
    elementForm_->addRow(QStringLiteral("Bit 2:"), secondBit_);
    elementForm_->addRow(QString(), secondNote_);
    elementForm_->addRow(QString(), freeBits_);
    elementForm_->addRow(QStringLiteral("Taste:"), key_);
    elementForm_->addRow(QStringLiteral("Freie Tasten:"), freeKeys_);
    elementForm_->addRow(QString(), keyNote_);
    elementForm_->addRow(QStringLiteral("Gespeist von:"), feed_);
    routeParts_ = new QLabel;
    routeParts_->setObjectName(QStringLiteral("routeParts"));
    routeParts_->setToolTip(
        QStringLiteral("Mit dem Werkzeug \u201Efahrstrasse\u201C Weichen und Abschnitte anklicken, um Teile zu w\u00E4hlen"));
    elementForm_->addRow(QStringLiteral("Teile:"), routeParts_);
    elementForm_->addRow(QStringLiteral("Name:"), name_);
    points_ = new PointFields;
    elementForm_->addRow(QStringLiteral("Lage:"), points_);
    return elementPart_;

}

// The layout's own fields, shown while nothing is selected.
QWidget* PropertyPanel::BuildLayoutPart() {
    layoutPart_ = new QWidget;
    auto* layoutForm = new QFormLayout(layoutPart_);
    layoutForm->setContentsMargins(0, 0, 0, 0);
    title_ = new QLineEdit;
    scale_ = NumberBox(1, 32767);
    bytes_ = NumberBox(1, 32);
    gridWidth_ = NumberBox(1, 255);
    gridHeight_ = NumberBox(1, 255);
    title_->setObjectName(QStringLiteral("title"));
    scale_->setObjectName(QStringLiteral("scale"));
    bytes_->setObjectName(QStringLiteral("bytes"));
    gridWidth_->setObjectName(QStringLiteral("gridWidth"));
    gridHeight_->setObjectName(QStringLiteral("gridHeight"));
    layoutForm->addRow(QStringLiteral("titel:"), title_);
    layoutForm->addRow(QStringLiteral("ma\u00DFstab:"), scale_);
    layoutForm->addRow(QStringLiteral("bytes:"), bytes_);
    layoutForm->addRow(QStringLiteral("breit:"), gridWidth_);
    layoutForm->addRow(QStringLiteral("hoch:"), gridHeight_);
    return layoutPart_;
}

// Each element field's change as an edit of the element shown.
void PropertyPanel::ConnectElementEdits() {
    const auto setBits = [this] {
        const auto e = Shown();
        if (!e) return;
        // A turnout shows leg 1's coil first; its line writes leg 2's first.
        const ElementBits bits = e->kind == ElementKind::Turnout
                                     ? ElementBits{secondBit_->value(), firstBit_->value()}
                                     : ElementBits{firstBit_->value(), secondBit_->value()};
        Edit(QStringLiteral("Bits"), [e = *e, bits](LayoutDocument& d) { return d.SetBits(e, bits); });
    };
    connect(firstBit_, &QSpinBox::valueChanged, this, setBits);
    connect(secondBit_, &QSpinBox::valueChanged, this, setBits);
    connect(freeBits_, &QPushButton::clicked, this, [this] {
        const auto e = Shown();
        if (!e) return;
        const bool throttle = e->kind == ElementKind::Throttle;
        const std::vector<int> free = NextFreeBits(model_.check().outputs, throttle ? 8 : 2, throttle);
        if (free.empty()) return;
        const ElementBits bits{free[0], throttle ? 0 : free[1]};
        Edit(QStringLiteral("Freie Bits"), [e = *e, bits](LayoutDocument& d) { return d.SetBits(e, bits); });
    });
    connect(key_, &QLineEdit::editingFinished, this, &PropertyPanel::CommitKey);
    connect(freeKeys_, &QComboBox::activated, this, [this](int index) {
        const auto e = Shown();
        if (!e || index <= 0) return;
        const auto key = static_cast<char32_t>(freeKeys_->itemData(index).toUInt());
        Edit(QStringLiteral("Taste"), [e = *e, key](LayoutDocument& d) { return d.SetKey(e, key); });
    });
    connect(feed_, &QComboBox::activated, this, [this](int section) {
        const auto e = Shown();
        if (!e || e->kind != ElementKind::Track) return;
        const int track = e->index;
        Edit(QStringLiteral("Speisung"),
             [track, section](LayoutDocument& d) { return d.SetFeedingSection(track, section); });
    });
    // A typed point takes along the tracks that meet it, as a move does; only
    // for the element the panel shows, never for one deleted meanwhile.
    connect(points_, &PointFields::Placed, this, [this](PointPlace place) {
        const auto e = Shown();
        if (!e || !(*e == place.point.element)) return;
        Edit(QStringLiteral("Lage"),
             [place](LayoutDocument& d) { return d.Place(WithFollowingEnds(d.Records(), {place})); });
    });
    connect(name_, &QLineEdit::editingFinished, this, &PropertyPanel::CommitName);
}

// Each layout field's change as an edit of the layout's lines.
void PropertyPanel::ConnectLayoutEdits() {
    connect(title_, &QLineEdit::editingFinished, this, &PropertyPanel::CommitTitle);
    connect(scale_, &QSpinBox::valueChanged, this, [this](int value) {
        if (shown_) return;
        Edit(QStringLiteral("Ma\u00DFstab"), [value](LayoutDocument& d) { return d.SetScale(value); });
    });
    connect(bytes_, &QSpinBox::valueChanged, this, [this](int value) {
        if (shown_) return;
        Edit(QStringLiteral("Bytes"), [value](LayoutDocument& d) { return d.SetChainBytes(value); });
    });
    const auto setSize = [this] {
        if (shown_) return;
        const int w = gridWidth_->value(), h = gridHeight_->value();
        Edit(QStringLiteral("Fenstergr\u00F6\u00DFe"), [w, h](LayoutDocument& d) { return d.SetWindowSize(w, h); });
    };
    connect(gridWidth_, &QSpinBox::valueChanged, this, setSize);
    connect(gridHeight_, &QSpinBox::valueChanged, this, setSize);
}

QString PropertyPanel::BitNote(ElementRef element, int bit) const {
    const OutputMap& map = model_.check().outputs;
    if (bit == 0) return QStringLiteral("nicht verdrahtet");
    if (bit > static_cast<int>(map.bits.size())) return QStringLiteral("jenseits der Kette (bytes)");
    QStringList others;
    for (const OutputDriver& driver : map.bits[static_cast<std::size_t>(bit - 1)]) {
        if (DriverKindOf(element.kind) == driver.kind && driver.index == element.index) continue;
        others << FromUtf8(DriverText(model_.layout(), driver));
    }
    return others.isEmpty() ? QStringLiteral("treibt sonst nichts")
                            : QStringLiteral("auch: ") + others.join(QStringLiteral("; "));
}

std::optional<ElementRef> PropertyPanel::Shown() const {
    if (!shown_ || refreshing_ || !model_.Exists(*shown_)) return std::nullopt;
    return shown_;
}

void PropertyPanel::Edit(const QString& caption, DocumentEdit edit) {
    if (refreshing_) return;
    if (!perform_(caption, std::move(edit))) Refresh();
}

void PropertyPanel::CommitKey() {
    const auto e = Shown();
    if (!e || !HasKey(e->kind)) return;
    // An element always keeps a key: an emptied field shows the key again.
    const QList<uint> text = key_->text().toUcs4();
    if (text.isEmpty() || text.front() == kNoKey) return Refresh();
    const auto key = static_cast<char32_t>(text.front());
    const auto i = static_cast<std::size_t>(e->index);
    const Layout& layout = model_.layout();
    if (key == KeyOf(layout, *e)) return;
    (void)i;
    Edit(QStringLiteral("Taste"), [e = *e, key](LayoutDocument& d) { return d.SetKey(e, key); });
}

void PropertyPanel::CommitName() {
    const auto e = Shown();
    if (!e) return;
    const std::string name = ToUtf8(name_->text().trimmed());
    if (name == model_.document().Name(*e)) return;
    Edit(QStringLiteral("Name"), [e = *e, name](LayoutDocument& d) { return d.SetName(e, name); });
}

void PropertyPanel::CommitTitle() {
    if (shown_ || refreshing_) return;
    const std::string title = ToUtf8(title_->text());
    if (title == model_.layout().title.value_or(kDesignTitle)) return;
    Edit(QStringLiteral("Titel"), [title](LayoutDocument& d) { return d.SetTitle(title); });
}

void PropertyPanel::CommitPending() {
    // A spin box takes its typed text as its value (and so as an edit) here.
    if (shown_) {
        for (QSpinBox* box : {firstBit_, secondBit_}) {
            if (box->isVisibleTo(this)) box->interpretText();
        }
        if (key_->isVisibleTo(this)) CommitKey();
        CommitName();
    } else {
        CommitTitle();
        for (QSpinBox* box : {scale_, bytes_, gridWidth_, gridHeight_}) box->interpretText();
    }
}

void PropertyPanel::Refresh() {
    // Setting the fields' texts must not count as typing into them.
    const bool outer = !refreshing_;
    refreshing_ = true;
    const auto& selection = canvas_.selection();
    if (selection.size() == 1 && model_.Exists(selection.front())) {
        shown_ = selection.front();
        ShowElement(selection.front());
    } else {
        shown_.reset();
        ShowLayout();
        if (selection.size() > 1) heading_->setText(QStringLiteral("%1 Elemente gew\u00E4hlt").arg(selection.size()));
    }
    if (outer) refreshing_ = false;
}

void PropertyPanel::ShowElement(ElementRef e) {
    const Layout& layout = model_.layout();
    elementPart_->show();
    layoutPart_->hide();
    heading_->setText(Caption(layout, e));
    const bool hasBits = DriverKindOf(e.kind).has_value();
    const bool twoBits = hasBits && e.kind != ElementKind::Throttle;
    const bool turnout = e.kind == ElementKind::Turnout;
    const ElementBits inLine = BitsOf(layout, e);
    // Zweig 1 above Zweig 2, though the line writes leg 2's coil first.
    const ElementBits bits = turnout ? ElementBits{inLine.second, inLine.first} : inLine;
    {
        // The chain's bits; a bit the file holds beyond them stays shown as it is.
        const QSignalBlocker a(firstBit_), b(secondBit_);
        const bool throttle = e.kind == ElementKind::Throttle;
        const int last = throttle ? kLastThrottleBaseBit : kLastBit;
        const int chain = throttle ? layout.bitCount - 7 : layout.bitCount;
        firstBit_->setRange(0, std::min(last, std::max({chain, bits.first, 0})));
        secondBit_->setRange(0, std::min(last, std::max({chain, bits.second, 0})));
        firstBit_->setValue(bits.first);
        secondBit_->setValue(bits.second);
    }
    elementForm_->setRowVisible(firstBit_, hasBits);
    elementForm_->setRowVisible(firstNote_, hasBits);
    elementForm_->setRowVisible(secondBit_, twoBits);
    elementForm_->setRowVisible(secondNote_, twoBits);
    elementForm_->setRowVisible(freeBits_, hasBits);
    if (hasBits) {
        // The fields named for what they drive.
        const auto label = [this](QWidget* field, const QString& text) {
            if (auto* l = qobject_cast<QLabel*>(elementForm_->labelForField(field))) l->setText(text);
        };
        label(firstBit_, e.kind == ElementKind::Throttle ? QStringLiteral("Grundbit:")
                         : turnout                       ? QStringLiteral("Spule Zweig 1:")
                                                         : QStringLiteral("an Fahrregler 0:"));
        label(secondBit_, turnout ? QStringLiteral("Spule Zweig 2:") : QStringLiteral("an Fahrregler 1:"));
        firstNote_->setText(BitNote(e, bits.first));
        secondNote_->setText(BitNote(e, bits.second));
        for (QLabel* note : {firstNote_, secondNote_}) note->setToolTip(note->text());
    }
    const bool hasKey = HasKey(e.kind);
    elementForm_->setRowVisible(key_, hasKey);
    elementForm_->setRowVisible(freeKeys_, hasKey);
    elementForm_->setRowVisible(keyNote_, hasKey);
    if (hasKey) {
        const char32_t key = KeyOf(layout, e);
        key_->setText(key == kNoKey ? QString() : QString::fromUcs4(&key, 1));
        {
            const QSignalBlocker block(freeKeys_);
            freeKeys_->clear();
            freeKeys_->addItem(key == kNoKey ? QStringLiteral("\u2013 keine \u2013") : QString::fromUcs4(&key, 1));
            for (char32_t free : FreeKeys(layout)) freeKeys_->addItem(QString::fromUcs4(&free, 1), uint{free});
        }
        // The checker's words on this line: shared and unreachable keys among them.
        QStringList notes;
        const auto line = model_.document().LineOf(e);
        for (const Finding& f : model_.check().findings) {
            if (line && f.line == static_cast<int>(*line) + 1) notes << FromUtf8(f.reason);
        }
        keyNote_->setText(notes.join(QLatin1Char('\n')));
        keyNote_->setToolTip(keyNote_->text());
    }
    const bool isTrack = e.kind == ElementKind::Track;
    elementForm_->setRowVisible(feed_, isTrack);
    if (isTrack) {
        const QSignalBlocker block(feed_);
        feed_->clear();
        feed_->addItem(QStringLiteral("0 \u2013 keiner"));
        for (int s = 0; s < layout.sectionCount; ++s) {
            feed_->addItem(QStringLiteral("%1 \u2013 ").arg(s + 1) + FromUtf8(ElementName(layout, DriverKind::Section, s)));
        }
        feed_->setCurrentIndex(layout.tracks()[static_cast<std::size_t>(e.index)].feedingSection);
    }
    const bool isRoute = e.kind == ElementKind::Route;
    elementForm_->setRowVisible(routeParts_, isRoute);
    if (isRoute) routeParts_->setText(RoutePartsText(layout, e.index));
    name_->setText(FromUtf8(model_.document().Name(e)));
    points_->Show(e, PointsOf(layout, e));
}

void PropertyPanel::ShowLayout() {
    const Layout& layout = model_.layout();
    elementPart_->hide();
    layoutPart_->show();
    heading_->setText(QStringLiteral("Gleisplan"));
    const QSignalBlocker a(scale_), b(bytes_), c(gridWidth_), d(gridHeight_);
    title_->setText(FromUtf8(layout.title.value_or(kDesignTitle)));
    scale_->setValue(layout.scale);
    bytes_->setValue(layout.bitCount / 8);
    gridWidth_->setValue(layout.gridWidth);
    gridHeight_->setValue(layout.gridHeight);
}

}  // namespace stellpult
