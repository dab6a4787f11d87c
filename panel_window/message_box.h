// Every message box of the window opens through here. A test sets the
// answer for the next box before the call that opens it: that box is then
// answered at once instead of shown, and what it said is kept for the test.
#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>

namespace stellpult {

class MessageBox {
public:
    // What an answered box said.
    struct Said {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    // Runs `box` modally; the button clicked afterwards is box.clickedButton().
    static void Exec(QMessageBox& box);
    // A warning with an OK button, run as Exec runs a box.
    static void Warn(QWidget* parent, const QString& title, const QString& text);

    // For tests: the next box is answered with its button of this object
    // name, or with its default button (else its first) when `buttonName` is
    // empty; each call answers one box.
    static void SetNextAnswer(const QString& buttonName = {});
    // What the box last answered that way said; nothing when none was.
    static std::optional<Said> TakeLastAnswered();
};

}  // namespace stellpult
