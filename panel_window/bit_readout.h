// The bit read-out: the image as last sent, in groups of eight, centred, on a
// transparent background. It repaints only the characters that changed, so a
// send repaints almost nothing of the plan beneath it.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace stellpult {

class BitReadout : public QWidget {
public:
    explicit BitReadout(QWidget* parent);

    void SetText(const QString& text);
    QString text() const { return text_; }
    void SetTextColour(const QColor& colour);
    // The height the text needs at `width`.
    int HeightFor(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        int first = 0;   // index into text_
        int length = 0;  // without the trailing blank
    };
    std::vector<Row> Rows(const QString& text, int width) const;
    QRect CharRect(const Row& row, int rowIndex, int column) const;

    QString text_;
    std::vector<Row> rows_;
    QColor colour_;
};

}  // namespace stellpult
