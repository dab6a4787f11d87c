#include "access_code.h"

#include <QRandomGenerator>
#include <string_view>

namespace stellpult {
namespace {

// No 0/O, 1/I: the code is also read off the screen and typed.
constexpr char kAlphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;

}  // namespace

QString AccessCode::Make() {
    QString code;
    for (int i = 0; i < kLength; ++i) {
        code.append(QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(kAlphabetSize)]));
    }
    return code;
}

bool AccessCode::WellFormed(QStringView text) {
    if (text.size() != kLength) return false;
    for (QChar c : text) {
        if (c.unicode() > 127 ||
            std::string_view(kAlphabet).find(static_cast<char>(c.unicode())) == std::string_view::npos)
            return false;
    }
    return true;
}

bool AccessCode::Matches(QStringView candidate) const {
    // Every character of the code is looked at, whatever the candidate's length.
    unsigned difference = candidate.size() == code_.size() ? 0u : 1u;
    for (qsizetype i = 0; i < code_.size(); ++i) {
        const char16_t theirs = i < candidate.size() ? candidate[i].unicode() : char16_t{0};
        difference |= static_cast<unsigned>(theirs ^ code_[i].unicode());
    }
    return difference == 0;
}

}  // namespace stellpult
