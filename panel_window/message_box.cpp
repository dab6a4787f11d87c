#include "message_box.h"

#include <QAbstractButton>
#include <QPushButton>

namespace stellpult {
namespace {

std::optional<QString> nextAnswer;  // GUI thread only, as every box
std::optional<MessageBox::Said> lastAnswered;

}  // namespace

void MessageBox::Exec(QMessageBox& box) {
    if (!nextAnswer) {
        box.exec();
        return;
    }
    const QString name = *std::exchange(nextAnswer, std::nullopt);
    lastAnswered = Said{box.windowTitle(), box.text(), box.icon()};
    QAbstractButton* button = nullptr;
    if (!name.isEmpty()) {
        button = box.findChild<QAbstractButton*>(name);
    } else {
        button = box.defaultButton();
        if (!button && !box.buttons().isEmpty()) button = box.buttons().first();
    }
    if (button) button->click();  // the box takes it as clicked, as if shown
}

void MessageBox::Warn(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    Exec(box);
}

void MessageBox::SetNextAnswer(const QString& buttonName) { nextAnswer = buttonName; }

std::optional<MessageBox::Said> MessageBox::TakeLastAnswered() { return std::exchange(lastAnswered, std::nullopt); }

}  // namespace stellpult
