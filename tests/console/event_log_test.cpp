// The log of the panel without a screen never floods and never loses a
// line: over many short random sequences of lines and pauses, every line is
// either written or counted in a summary, and the same line is written at
// most once per quiet period.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <map>
#include <random>
#include <vector>

#include "event_log.h"

namespace stellpult {
namespace {

constexpr int kQuietMs = 1000;

struct Written {
    QString line;
    qint64 at;
};

TEST(EventLogRule, EveryLineWrittenOrCountedNeverAFlood) {
    const char* seedText = std::getenv("STELLPULT_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 3131u;
    std::mt19937 random(seed);
    const QStringList texts = {QStringLiteral("COM1: verloren: weg"), QStringLiteral("COM1: wieder da"),
                               QStringLiteral("Telefon abgewiesen (1.2.3.4): falscher Code")};
    const QRegularExpression summary(QStringLiteral("^(.*) \\(noch (\\d+)-mal\\)$"));
    for (int run = 0; run < 2000; ++run) {
        SCOPED_TRACE("STELLPULT_SEED=" + std::to_string(seed) + ", run " + std::to_string(run));
        qint64 now = 0;
        std::vector<Written> written;
        std::map<QString, int> asked;
        {
            EventLog log([&](const QString& line) { written.push_back({line, now}); }, kQuietMs, [&] { return now; });
            const int steps = std::uniform_int_distribution<int>(1, 30)(random);
            for (int step = 0; step < steps; ++step) {
                now += std::uniform_int_distribution<int>(0, 3) (random) == 0
                           ? std::uniform_int_distribution<int>(0, 3 * kQuietMs)(random)
                           : std::uniform_int_distribution<int>(0, 50)(random);
                switch (std::uniform_int_distribution<int>(0, 5)(random)) {
                    case 0:
                        log.Sweep();  // the timer
                        break;
                    case 1:
                        log.WriteEvery(QStringLiteral("anlage.txt geladen, 0 Warnungen"));
                        ++asked[QStringLiteral("stellpult: anlage.txt geladen, 0 Warnungen")];
                        break;
                    default: {
                        const QString text = texts[std::uniform_int_distribution<int>(0, 2)(random)];
                        log.Write(text);
                        ++asked[QStringLiteral("stellpult: ") + text];
                    }
                }
            }
        }  // the end says what is still counted
        std::map<QString, int> accounted;
        std::map<QString, qint64> lastPlain;
        for (const Written& w : written) {
            const QRegularExpressionMatch repeats = summary.match(w.line);
            if (repeats.hasMatch()) {
                accounted[repeats.captured(1)] += repeats.captured(2).toInt();
                continue;
            }
            ++accounted[w.line];
            if (w.line.contains(QStringLiteral("geladen"))) continue;  // written every time
            if (const auto it = lastPlain.find(w.line); it != lastPlain.end()) {
                ASSERT_GE(w.at - it->second, kQuietMs) << w.line.toStdString();
            }
            lastPlain[w.line] = w.at;
        }
        ASSERT_EQ(accounted, asked);
    }
}

}  // namespace
}  // namespace stellpult
