// The simulated layout's lamps: one per output, eight to a register, a few
// registers side by side in a row, each row labelled with its registers.
#pragma once

#include <QWidget>
#include <vector>

namespace stellpult {

inline constexpr int kMaxRegistersPerRow = 4;

class LampField : public QWidget {
public:
    explicit LampField(QWidget* parent = nullptr);

    const std::vector<bool>& outputs() const { return outputs_; }
    int registers() const { return static_cast<int>((outputs_.size() + 7) / 8); }
    int registersPerRow() const { return perRow_; }
    void SetRegistersPerRow(int perRow);

    // The size all lamps take with `perRow` registers to a row.
    QSize SizeFor(int perRow) const;
    // The height of one row of lamps.
    static int RowHeight();

    // True when the number of registers changed, so that the size may have to.
    bool Show(const std::vector<bool>& outputs);

    // Where lamp n (from 1) is drawn.
    QRect LampRect(int n) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<bool> outputs_;
    int perRow_ = 1;
};

}  // namespace stellpult
