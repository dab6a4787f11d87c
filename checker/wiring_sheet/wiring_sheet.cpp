#include "wiring_sheet.h"

#include <QBuffer>
#include <QDate>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <utility>
#include <vector>

#include "element_names.h"
#include "output_map.h"
#include "plan_picture.h"
#include "printable_text.h"
#include "route_lines.h"
#include "sheet_text.h"
#include "sheet_units.h"

namespace stellpult {
namespace {


QFont SheetFont(double points, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The output map's columns on a portrait page, left to right, in millimetres.
struct Column {
    const char* heading;
    double widthMm;
};
constexpr Column kColumns[] = {{"Register", 17}, {"Stufe", 22}, {"Bit", 11},
                               {"treibt", 70},   {"Name", 46},  {"gepr\u00FCft", 14}};
enum ColumnIndex { kRegister, kStage, kBit, kDrives, kName, kChecked };

// The stage with its output's pin name and number on a 74HC595: "1 QA/15".
QString StageCell(const BitRole& role) {
    static const char* const kPins[] = {"QA/15", "QB/1", "QC/2", "QD/3", "QE/4", "QF/5", "QG/6", "QH/7"};
    const int stage = role.Stage();
    if (stage < 1 || stage > 8) return QString::number(stage);
    return QString::number(stage) + QLatin1Char(' ') + QLatin1String(kPins[stage - 1]);
}

// Lays the sheet out page by page: a cursor runs down the page, and a block
// that does not fit starts a new one.
class SheetWriter {
public:
    SheetWriter(QPdfWriter& writer, QPainter& painter, QString footer)
        : writer_(writer), painter_(painter), footer_(std::move(footer)) {}

    QRectF Page() const {
        const QRect paint = writer_.pageLayout().paintRectPixels(writer_.resolution());
        return {0, 0, static_cast<double>(paint.width()), static_cast<double>(paint.height())};
    }
    double Bottom() const { return Page().height() - Mm(8); }  // room for the footer

    void Heading(const QString& title, const QString& details) {
        Text(title, SheetFont(14, true));
        Text(details, SheetFont(9));
        y_ += Mm(2);
    }

    // Wrapped text across the page; returns its height.
    double Text(const QString& text, const QFont& font) {
        const QRectF box(0, y_, Page().width(), Bottom() - y_);
        painter_.setFont(font);
        painter_.setPen(Qt::black);
        const QRectF used = painter_.boundingRect(box, Qt::TextWordWrap, text);
        painter_.drawText(box, Qt::TextWordWrap, text);
        y_ += used.height() + Mm(1);
        return used.height();
    }

    void Plan(const Layout& layout) {
        DrawPlanWithBits(painter_, QRectF(0, y_ + Mm(2), Page().width(), Bottom() - y_ - Mm(4)), layout);
    }

    void NewPage(QPageLayout::Orientation orientation) {
        Footer();
        writer_.setPageOrientation(orientation);
        writer_.newPage();
        ++page_;
        y_ = 0;
    }

    void TableHeading() {
        double x = 0;
        painter_.setFont(SheetFont(9, true));
        const double height = QFontMetricsF(painter_.font(), &writer_).height() + Mm(1.5);
        for (const Column& c : kColumns) {
            painter_.drawText(QRectF(x, y_, Mm(c.widthMm), height), Qt::AlignLeft | Qt::AlignVCenter,
                              QString::fromUtf8(c.heading));
            x += Mm(c.widthMm);
        }
        y_ += height;
        Rule(0.5);
    }

    // One register: eight rows, kept together on a page.
    void Register(const std::vector<const BitRole*>& rows, const QString& tablePageTitle) {
        std::vector<double> heights;
        double total = 0;
        for (const BitRole* role : rows) total += heights.emplace_back(RowHeight(*role));
        if (y_ + total > Bottom()) {
            NewPage(QPageLayout::Portrait);
            Text(tablePageTitle, SheetFont(9, true));
            TableHeading();
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Row(*rows[i], heights[i], i == 0);
            if (i + 1 < rows.size()) Rule(0.1);
        }
        Rule(0.5);
    }

    bool Fits(double height) const { return y_ + height <= Bottom(); }
    void Skip(double mm) { y_ += Mm(mm); }
    void Finish() { Footer(); }
    int Pages() const { return page_; }

private:
    double RowHeight(const BitRole& role) const {
        const QFontMetricsF metrics(SheetFont(9), &writer_);
        double height = metrics.height();
        const auto wrapped = [&](int column, const QString& text) {
            const QRectF box(0, 0, Mm(kColumns[column].widthMm) - Mm(1.5), 1e6);
            height = std::max(height, metrics.boundingRect(box, Qt::TextWordWrap, text).height());
        };
        wrapped(kDrives, SheetText(role.what));
        wrapped(kName, SheetText(role.name));
        return height + Mm(1.2);
    }

    void Row(const BitRole& role, double height, bool first) {
        const QString cells[] = {first ? QString::number(role.Register()) : QString(),
                                 StageCell(role),
                                 QString::number(role.bit),
                                 role.Free() ? QStringLiteral("frei") : SheetText(role.what),
                                 SheetText(role.name),
                                 QString()};
        double x = 0;
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
            const QRectF cell(x, y_ + Mm(0.6), Mm(kColumns[c].widthMm) - Mm(1.5), height - Mm(1.2));
            painter_.setFont(SheetFont(9, c == kRegister, c == kDrives && role.Free()));
            painter_.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, cells[c]);
            if (c == kChecked) {
                painter_.setPen(QPen(Qt::black, Mm(0.2)));
                painter_.drawRect(QRectF(x + Mm(3), y_ + (height - Mm(3.2)) / 2, Mm(3.2), Mm(3.2)));
            }
            x += Mm(kColumns[c].widthMm);
        }
        y_ += height;
    }

    void Rule(double widthMm) {
        painter_.setPen(QPen(Qt::black, Mm(widthMm)));
        painter_.drawLine(QPointF(0, y_), QPointF(Page().width(), y_));
        painter_.setPen(Qt::black);
    }

    void Footer() {
        const QRectF page = Page();
        const QRectF line(0, page.height() - Mm(5), page.width(), Mm(5));
        painter_.setFont(SheetFont(7));
        painter_.setPen(Qt::black);
        painter_.drawText(line, Qt::AlignLeft | Qt::AlignBottom, footer_);
        painter_.drawText(line, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Seite %1").arg(page_));
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    QString footer_;
    double y_ = 0;
    int page_ = 1;
};

// Where the wires go at the port and at the registers (74HC595 pins), with
// the return wire from the last register's serial output to CTS.
QString Wires(int registers) {
    return QStringLiteral(
               "Anschluss (9-polig): DTR Pin 4 \u2192 SER (14) von Register 1, RTS Pin 7 \u2192 SRCLK (11) und TXD "
               "Pin 3 \u2192 RCLK (12) aller Register, Masse Pin 5; QH\u2032 (9) jedes Registers an SER (14) des "
               "n\u00E4chsten. R\u00FCckleitung: QH\u2032 (9) des letzten Registers (Register %1) an CTS, Pin 8. "
               "Stufe 1\u20138 sind die Ausg\u00E4nge QA (15), QB\u2013QH (1\u20137).")
        .arg(registers);
}

QString Legend(const Layout& layout) {
    QString legend = QStringLiteral(
        "Weiche Wn: am Ende jedes Zweigs das Bit, dessen Spule ihn stellt (Zweig 1 durchgezogen, Zweig 2 "
        "gestrichelt). Abschnitt An: Bit an Fahrregler 0 / Bit an Fahrregler 1. Fahrregler: das Richtungsbit und "
        "die sieben Tempo-Bits. \u2013 nicht verdrahtet.");
    const std::vector<OutputDriver> drivers = ListDrivers(layout);
    if (std::any_of(drivers.begin(), drivers.end(), [&](const OutputDriver& d) { return d.bit > layout.bitCount; }))
        legend += QStringLiteral(" * au\u00DFerhalb der Kette: wirkt nur am Bildschirm.");
    return legend;
}

}  // namespace

WiringSheet MakeWiringSheet(const LayoutCheck& check, const QString& layoutName) {
    const Layout& layout = check.layout;
    const std::vector<BitRole> roles = ListBitRoles(layout);
    const QString title = layout.title ? SheetText(*layout.title) : layoutName;
    const int bitCount = std::max<int>(layout.bitCount, 0);

    WiringSheet sheet;
    QBuffer buffer(&sheet.pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kSheetDotsPerInch);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    writer.setPageOrientation(PlanIsWide(layout) ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setTitle(QStringLiteral("Verdrahtungsblatt ") + layoutName);
    writer.setCreator(QStringLiteral("stellpult"));

    QPainter painter(&writer);
    SheetWriter page(
        writer, painter,
        layoutName + QStringLiteral(" \u2013 Verdrahtungsblatt vom ") + QDate::currentDate().toString(Qt::ISODate));
    const QString chain = QStringLiteral(
                              "%1 Ausgangsbits in %2 Registern; Register 1 sitzt am Anschluss, Stufe 1 "
                              "ist der erste Ausgang eines Registers.")
                              .arg(bitCount)
                              .arg(bitCount / kStagesPerRegister);
    page.Heading(QStringLiteral("Verdrahtungsblatt: ") + title, layoutName + QStringLiteral(" \u2013 ") + chain);
    page.Text(Legend(layout), SheetFont(8));
    page.Text(Wires(bitCount / kStagesPerRegister), SheetFont(8));
    page.Plan(layout);

    const QString tableTitle =
        QStringLiteral("Ausgangsbits: ") + title + QStringLiteral(" (") + layoutName + QStringLiteral(")");
    page.NewPage(QPageLayout::Portrait);
    page.Text(tableTitle, SheetFont(9, true));
    page.TableHeading();
    for (std::size_t first = 0; first < roles.size(); first += kStagesPerRegister) {
        std::vector<const BitRole*> rows;
        for (std::size_t i = first; i < roles.size() && i < first + kStagesPerRegister; ++i) rows.push_back(&roles[i]);
        page.Register(rows, tableTitle);
    }

    QStringList beyond;
    for (const OutputDriver& d : ListDrivers(layout)) {
        if (d.bit > bitCount)
            beyond << QStringLiteral("%1 \u2013 Bit %2").arg(FromUtf8(DriverText(layout, d))).arg(d.bit);
    }
    if (!beyond.isEmpty()) {
        const QString text =
            QStringLiteral("Au\u00DFerhalb der Kette (wirken nur am Bildschirm):\n") + beyond.join(QLatin1Char('\n'));
        page.Skip(3);
        if (!page.Fits(Mm(5) * static_cast<double>(beyond.size() + 1))) page.NewPage(QPageLayout::Portrait);
        page.Text(text, SheetFont(9));
    }
    if (const QStringList routes = RouteLines(layout); !routes.isEmpty()) {
        page.Skip(3);
        if (!page.Fits(Mm(5) * static_cast<double>(routes.size() + 1))) page.NewPage(QPageLayout::Portrait);
        page.Text(QStringLiteral("Fahrstra\u00DFen:\n") + routes.join(QLatin1Char('\n')), SheetFont(9));
    }
    page.Finish();
    painter.end();
    sheet.pages = page.Pages();
    return sheet;
}

}  // namespace stellpult
