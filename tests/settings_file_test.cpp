#include <gtest/gtest.h>

#include "settings_file.h"

namespace stellpult {
namespace {

TEST(DefaultCurve, RoundsStepTimes127Over28) {
    const Curve expected = {0,  5,  9,  14, 18, 23, 27, 32,  36,  41,  45,  50,  54,  59, 64,
                            68, 73, 77, 82, 86, 91, 95, 100, 104, 109, 113, 118, 122, 127};
    EXPECT_EQ(DefaultCurve(), expected);
}

TEST(SettingsFile, WritesThirtyLinesInPrintForm) {
    StoredSettings settings;
    settings.layoutName = "Anlage Nord.txt";
    const std::string bytes = FormatSettings(settings);
    EXPECT_TRUE(bytes.starts_with("-1 \r\nAnlage Nord.txt\r\n 5 \r\n 9 \r\n 14 \r\n"));
    EXPECT_TRUE(bytes.ends_with(" 122 \r\n 127 \r\n"));
    EXPECT_NE(bytes.find("\r\n 64 \r\n"), std::string::npos);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 30);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 30);

    settings.portIndex = 1;
    settings.layoutName.clear();
    EXPECT_TRUE(FormatSettings(settings).starts_with(" 1 \r\n\r\n 5 \r\n"));
}

TEST(SettingsFile, ReadsBackWhatItWrote) {
    StoredSettings settings;
    settings.portIndex = 0;
    settings.layoutName = " mit Blank.txt";
    for (std::size_t k = 1; k <= kSpeedSteps; ++k) settings.curve[k] = static_cast<std::uint8_t>(127 - k);
    const StoredSettings back = ParseSettings(FormatSettings(settings));
    EXPECT_EQ(back.portIndex, 0);
    EXPECT_EQ(back.layoutName, " mit Blank.txt");
    EXPECT_EQ(back.curve, settings.curve);
}

TEST(SettingsFile, ToleratesShortAndGarbledFiles) {
    const Curve defaults = DefaultCurve();
    const struct {
        const char* name;
        std::string bytes;
        int port;
        std::string layout;
        std::size_t cell;  // a cell to look at
        int value;
    } cases[] = {
        {"LF line ends", " 1 \ndemo.txt\n 7 \n", 1, "demo.txt", 1, 7},
        {"empty file", "", -1, "", 14, defaults[14]},
        {"only a port", " 0 ", 0, "", 1, defaults[1]},
        {"port out of range", " 7 \r\nx.txt\r\n", -1, "x.txt", 1, defaults[1]},
        {"port not a number", "COM1\r\nx.txt\r\n", -1, "x.txt", 1, defaults[1]},
        {"garbled cell keeps its default", "-1\r\nx\r\n 1 \r\nabc\r\n 3 \r\n", -1, "x", 2, defaults[2]},
        {"cells after a garbled one still read", "-1\r\nx\r\n 1 \r\nabc\r\n 3 \r\n", -1, "x", 3, 3},
        {"too large is clamped", "-1\r\nx\r\n 200 \r\n", -1, "x", 1, 127},
        {"negative is clamped", "-1\r\nx\r\n-5 \r\n", -1, "x", 1, 0},
        {"huge number", "-1\r\nx\r\n 99999999999999999999 \r\n", -1, "x", 1, defaults[1]},
    };
    for (const auto& c : cases) {
        const StoredSettings s = ParseSettings(c.bytes);
        EXPECT_EQ(s.portIndex, c.port) << c.name;
        EXPECT_EQ(s.layoutName, c.layout) << c.name;
        EXPECT_EQ(s.curve[c.cell], c.value) << c.name;
        EXPECT_EQ(s.curve[0], 0) << c.name;
    }
}

}  // namespace
}  // namespace stellpult
