// The record type that every element of a layout file becomes, and the
// tables and window-wide settings that a load fills.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace stellpult {

// One record type for turnouts, sections, plain track and throttles; what a
// field means depends on the table that holds the record.
struct LayoutRecord {
    std::uint8_t Bit0 = 0;
    std::uint8_t Bit1 = 0;
    std::uint8_t X1 = 0;
    std::uint8_t Y1 = 0;
    std::uint8_t X2 = 0;
    std::uint8_t Y2 = 0;
    std::uint8_t X3 = 0;
    std::uint8_t Y3 = 0;
    std::uint8_t Link = 0;  // plain track: feeding section, counted from 1; 0 = none
    char32_t Key = U' ';    // hot key of a turnout or section

    bool operator==(const LayoutRecord&) const = default;
};

inline constexpr int kTurnoutCapacity = 128;
inline constexpr int kSectionCapacity = 128;
inline constexpr int kTrackCapacity = 255;  // 256 slots, but an 8-bit count stops at 255
inline constexpr int kThrottleCapacity = 2;

inline constexpr std::int16_t kDefaultScale = 360;
inline constexpr int kDefaultGridWidth = 32;
inline constexpr int kDefaultGridHeight = 24;
inline constexpr std::int16_t kDefaultBitCount = 64;
inline constexpr int kDefaultTabCount = 2;

inline constexpr const char* kDesignTitle = "Modellbahn Norvalde";

// A place in twips.
struct TwipPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TwipPoint&) const = default;
};

// Design places of the two command buttons, used until a skaus / skwei line
// moves them.
inline constexpr TwipPoint kDesignAllOffButton{0, 2160};
inline constexpr TwipPoint kDesignResetButton{0, 2760};

struct Layout {
    std::array<LayoutRecord, kTurnoutCapacity> Turnouts{};
    std::uint8_t TurnoutCount = 0;
    std::array<LayoutRecord, kSectionCapacity> Sections{};
    std::uint8_t SectionCount = 0;
    std::array<LayoutRecord, kTrackCapacity + 1> Tracks{};
    std::uint8_t TrackCount = 0;
    std::array<LayoutRecord, kThrottleCapacity> Throttles{};
    std::uint8_t ThrottleCount = 0;

    std::int16_t Scale = kDefaultScale;  // twips per grid unit
    int GridWidth = kDefaultGridWidth;
    int GridHeight = kDefaultGridHeight;
    std::int16_t BitCount = kDefaultBitCount;
    int TabCount = kDefaultTabCount;

    // Set by the file and kept across loads until a line sets them again;
    // empty until a line of some load set them.
    std::optional<std::string> Title;  // UTF-8
    std::optional<TwipPoint> AllOffButton;
    std::optional<TwipPoint> ResetButton;

    // What every load applies first. The title and button places survive.
    void ApplyDefaults() {
        Scale = kDefaultScale;
        GridWidth = kDefaultGridWidth;
        GridHeight = kDefaultGridHeight;
        BitCount = kDefaultBitCount;
        TabCount = kDefaultTabCount;
    }
    // Records are not cleared: every record below its count is written anew.
    void ClearTables() { TurnoutCount = SectionCount = TrackCount = ThrottleCount = 0; }
};

}  // namespace stellpult
