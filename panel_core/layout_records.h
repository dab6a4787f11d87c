// One record type per table of a layout file, and the tables and
// window-wide settings that a load fills.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "section_state.h"
#include "turnout_state.h"

namespace stellpult {

// A point of the plan grid, in grid units; the layout's scale turns it into twips.
struct GridPoint {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    bool operator==(const GridPoint&) const = default;
};

// A key field left empty (a blank at the line's end, two blanks in a row)
// or left out reads as a blank: the element has no key, and the space bar
// operates nothing.
inline constexpr char32_t kNoKey = U' ';

// weiche <bit> <bit> <x1> <y1> <x2> <y2> <x3> <y3> <key>
struct TurnoutRecord {
    std::uint8_t leg2Bit = 0;  // first bit field: pulsed to set leg 2
    std::uint8_t leg1Bit = 0;  // second bit field: pulsed to set leg 1
    GridPoint tip;             // where both legs start; the button stands here
    GridPoint leg1End;
    GridPoint leg2End;
    char32_t key = kNoKey;
    std::string name{};  // the line's comment, UTF-8; empty when it has none
    bool operator==(const TurnoutRecord&) const = default;
};

// agleis <bit> <bit> <x1> <y1> <x2> <y2> <key>; a bit field of 0 means not wired.
struct SectionRecord {
    std::uint8_t throttle0Bit = 0;  // first bit field: feeds the section from throttle 0
    std::uint8_t throttle1Bit = 0;  // second bit field: feeds it from throttle 1
    GridPoint from;
    GridPoint to;
    char32_t key = kNoKey;
    std::string name{};  // the line's comment, UTF-8; empty when it has none
    bool operator==(const SectionRecord&) const = default;
};

// gleis <x1> <y1> <x2> <y2> <section>
struct TrackRecord {
    GridPoint from;
    GridPoint to;
    std::uint8_t feedingSection = 0;  // counted from 1 as in the file; 0 = none
    std::string name{};               // the line's comment, UTF-8; empty when it has none

    // Index into the section table, or -1 when no section is named. The
    // section may still be missing: the caller compares with its count.
    int FeedingSectionIndex() const { return static_cast<int>(feedingSection) - 1; }
    bool operator==(const TrackRecord&) const = default;
};

// freg <bit> <x> <y>
struct ThrottleRecord {
    std::uint8_t baseBit = 0;  // the direction bit; the seven speed bits follow it
    GridPoint frame;           // top left corner of the throttle's frame
    std::string name{};        // the line's comment, UTF-8; empty when it has none
    bool operator==(const ThrottleRecord&) const = default;
};

// A part of a route: wN=L (turnout N to leg L) or aN=F (section N to feed
// F). N is counted from 1 among the lines of its keyword, as a gleis line
// counts its section; it may name an element the file lacks, which makes the
// route unusable (route_rules.h).
enum class RoutePartKind : std::uint8_t { Turnout, Section };
struct RoutePart {
    RoutePartKind kind = RoutePartKind::Turnout;
    int number = 0;
    TurnoutLeg leg = TurnoutLeg::Leg1;    // a turnout's wanted leg
    SectionFeed feed = SectionFeed::Off;  // a section's wanted feed
    std::size_t Index() const { return static_cast<std::size_t>(number - 1); }
    bool operator==(const RoutePart&) const = default;
};

// fahrstrasse <key> <x> <y> <part>...: one button that sets turnouts and sections.
struct RouteRecord {
    char32_t key = kNoKey;
    GridPoint place;  // the button's top left corner
    std::vector<RoutePart> parts;
    std::string name{};  // the line's comment, UTF-8; empty when it has none
    bool operator==(const RouteRecord&) const = default;
};

inline constexpr int kTurnoutCapacity = 128;
inline constexpr int kSectionCapacity = 128;
inline constexpr int kTrackCapacity = 255;  // 256 slots, but an 8-bit count stops at 255
inline constexpr int kThrottleCapacity = 2;
inline constexpr int kRouteCapacity = 64;
inline constexpr int kRoutePartCapacity = 32;

inline constexpr std::int16_t kDefaultScale = 360;
inline constexpr int kDefaultGridWidth = 32;
inline constexpr int kDefaultGridHeight = 24;
inline constexpr std::int16_t kDefaultBitCount = 64;
inline constexpr int kDefaultTabCount = 2;
inline constexpr int kNoCoilLimit = 0;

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
    // Storage of the tables: each holds its records up to its count. Read
    // them through turnouts(), sections(), tracks() and throttles().
    std::array<TurnoutRecord, kTurnoutCapacity> turnoutTable{};
    std::uint8_t turnoutCount = 0;
    std::array<SectionRecord, kSectionCapacity> sectionTable{};
    std::uint8_t sectionCount = 0;
    std::array<TrackRecord, kTrackCapacity + 1> trackTable{};
    std::uint8_t trackCount = 0;
    std::array<ThrottleRecord, kThrottleCapacity> throttleTable{};
    std::uint8_t throttleCount = 0;
    std::vector<RouteRecord> routeTable;  // every route line read, up to kRouteCapacity

    std::int16_t scale = kDefaultScale;  // twips per grid unit
    int gridWidth = kDefaultGridWidth;
    int gridHeight = kDefaultGridHeight;
    std::int16_t bitCount = kDefaultBitCount;
    int tabCount = kDefaultTabCount;
    // spulen: at most this many coils energised at once; 0 = no limit.
    int coilLimit = kNoCoilLimit;

    // Set by the file and kept across loads until a line sets them again;
    // empty until a line of some load set them.
    std::optional<std::string> title;  // UTF-8
    std::optional<TwipPoint> allOffButton;
    std::optional<TwipPoint> resetButton;

    // What every load applies first. The title and button places survive.
    void ApplyDefaults() {
        scale = kDefaultScale;
        gridWidth = kDefaultGridWidth;
        gridHeight = kDefaultGridHeight;
        bitCount = kDefaultBitCount;
        tabCount = kDefaultTabCount;
        coilLimit = kNoCoilLimit;
    }
    // The records a load read, each table up to its count.
    std::span<const TurnoutRecord> turnouts() const { return {turnoutTable.data(), turnoutCount}; }
    std::span<const SectionRecord> sections() const { return {sectionTable.data(), sectionCount}; }
    std::span<const TrackRecord> tracks() const { return {trackTable.data(), trackCount}; }
    std::span<const ThrottleRecord> throttles() const { return {throttleTable.data(), throttleCount}; }
    // Usable or not: RouteProblems (route_rules.h) says.
    std::span<const RouteRecord> routes() const { return routeTable; }

    // Records are not cleared: every record below its count is written anew.
    void ClearTables() {
        turnoutCount = sectionCount = trackCount = throttleCount = 0;
        routeTable.clear();
    }

    // The same records in every table and the same settings; what lies
    // beyond a table's count is no part of it. A new member belongs here.
    bool operator==(const Layout& other) const {
        return std::ranges::equal(turnouts(), other.turnouts()) && std::ranges::equal(sections(), other.sections()) &&
               std::ranges::equal(tracks(), other.tracks()) && std::ranges::equal(throttles(), other.throttles()) &&
               routeTable == other.routeTable &&
               scale == other.scale && gridWidth == other.gridWidth && gridHeight == other.gridHeight &&
               bitCount == other.bitCount && tabCount == other.tabCount && coilLimit == other.coilLimit &&
               title == other.title && allOffButton == other.allOffButton && resetButton == other.resetButton;
    }
};

}  // namespace stellpult
