#include "settings_file.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace stellpult {
namespace {

std::optional<int> ParseInt(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.starts_with('+')) text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::vector<std::string_view> Lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

std::string PrintForm(int n) { return (n >= 0 ? " " : "") + std::to_string(n) + " "; }

}  // namespace

StoredSettings ParseSettings(std::string_view bytes) {
    StoredSettings settings;
    const std::vector<std::string_view> lines = Lines(bytes);
    if (!lines.empty()) {
        const std::optional<int> port = ParseInt(lines[0]);
        settings.portIndex = port && *port >= -1 && *port <= 1 ? *port : -1;
    }
    if (lines.size() > 1) settings.layoutName = std::string(lines[1]);
    for (std::size_t k = 1; k <= kSpeedSteps && k + 1 < lines.size(); ++k) {
        if (const std::optional<int> value = ParseInt(lines[k + 1])) {
            settings.curve[k] = static_cast<std::uint8_t>(std::clamp(*value, 0, 127));
        }
    }
    return settings;
}

std::string FormatSettings(const StoredSettings& settings) {
    std::string out = PrintForm(settings.portIndex) + "\r\n" + settings.layoutName + "\r\n";
    for (std::size_t k = 1; k <= kSpeedSteps; ++k) out += PrintForm(settings.curve[k]) + "\r\n";
    return out;
}

}  // namespace stellpult
