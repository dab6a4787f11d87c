#include "bit_readout.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include "widget_names.h"

namespace stellpult {
namespace {

// "Fixedsys" 13.5 pt where it exists, else the system's fixed-pitch font.
QFont ReadoutFont() {
    QFont font(QStringLiteral("Fixedsys"));
    if (!QFontDatabase::families().contains(font.family())) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(13.5);
    return font;
}

}  // namespace

BitReadout::BitReadout(QWidget* parent) : QWidget(parent) {
    setObjectName(widget_names::BitReadout());
    setFont(ReadoutFont());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    colour_ = palette().color(QPalette::WindowText);
}

// Lines break after a blank, as a word-wrapping label breaks them.
std::vector<BitReadout::Row> BitReadout::Rows(const QString& text, int width) const {
    const int charWidth = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
    const int perRow = std::max(1, width / charWidth);
    std::vector<Row> rows;
    int start = 0;
    while (start < text.size()) {
        int end = std::min<int>(static_cast<int>(text.size()), start + perRow + 1);  // a blank may hang over
        if (end < text.size()) {
            const int blank = static_cast<int>(text.lastIndexOf(QLatin1Char(' '), end - 1));
            if (blank >= start) end = blank + 1;
        }
        int length = end - start;
        while (length > 0 && text.at(start + length - 1) == QLatin1Char(' ')) --length;
        rows.push_back({start, length});
        start = end;
    }
    return rows;
}

QRect BitReadout::CharRect(const Row& row, int rowIndex, int column) const {
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int left = (width() - row.length * charWidth) / 2;
    return {left + column * charWidth, rowIndex * fontMetrics().lineSpacing(), charWidth, fontMetrics().lineSpacing()};
}

int BitReadout::HeightFor(int width) const {
    return static_cast<int>(Rows(text_, width).size()) * fontMetrics().lineSpacing();
}

void BitReadout::SetText(const QString& text) {
    if (text == text_) return;
    std::vector<Row> rows = Rows(text, width());
    const bool sameShape = rows.size() == rows_.size() &&
                           std::equal(rows.begin(), rows.end(), rows_.begin(), [](const Row& a, const Row& b) {
                               return a.first == b.first && a.length == b.length;
                           });
    if (sameShape) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].length; ++c) {
                const int i = rows[r].first + c;
                // A glyph may reach a pixel past its cell.
                if (text.at(i) != text_.at(i)) update(CharRect(rows[r], static_cast<int>(r), c).adjusted(-2, 0, 2, 0));
            }
        }
    } else {
        update();
    }
    text_ = text;
    rows_ = std::move(rows);
}

void BitReadout::SetTextColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void BitReadout::resizeEvent(QResizeEvent*) {
    rows_ = Rows(text_, width());
    update();
}

void BitReadout::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setPen(colour_);
    const int ascent = fontMetrics().ascent();
    // Each character on its own cell of the grid, so that a changed character
    // repaints exactly the cell it stands in.
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        for (int c = 0; c < row.length; ++c) {
            const QRect cell = CharRect(row, static_cast<int>(r), c);
            if (!cell.intersects(event->rect())) continue;
            painter.drawText(cell.left(), cell.top() + ascent, QString(text_.at(row.first + c)));
        }
    }
}

}  // namespace stellpult
