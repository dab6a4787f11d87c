// The secret a phone must show before it gets the page, the state or any
// action: part of the address the panel shows as text and QR code.
#pragma once

#include <QString>
#include <QStringView>

namespace stellpult {

class AccessCode {
public:
    static constexpr int kLength = 10;  // 50 bits from the system's random source

    AccessCode() : code_(Make()) {}
    explicit AccessCode(QString code) : code_(std::move(code)) {}

    const QString& text() const { return code_; }
    // Compares in time that does not depend on where a guess goes wrong, so
    // a guesser on the network learns nothing from the answer's timing.
    bool Matches(QStringView candidate) const;
    // True for a text this class could have made; a stored code that is not
    // is replaced.
    static bool WellFormed(QStringView text);
    static QString Make();

private:
    QString code_;
};

}  // namespace stellpult
