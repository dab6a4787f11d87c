// The record fields the analysis reads, in one place, so that a change of
// the record types is made here and nowhere else in the analysis.
#pragma once

#include <cstddef>
#include <string>

#include "layout_records.h"

namespace stellpult::record_access {

inline int TurnoutCount(const Layout& l) { return l.TurnoutCount; }
inline int SectionCount(const Layout& l) { return l.SectionCount; }
inline int ThrottleCount(const Layout& l) { return l.ThrottleCount; }
inline int TrackCount(const Layout& l) { return l.TrackCount; }

inline const TurnoutRecord& Turnout(const Layout& l, int i) { return l.Turnouts[static_cast<std::size_t>(i)]; }
inline const SectionRecord& Section(const Layout& l, int i) { return l.Sections[static_cast<std::size_t>(i)]; }
inline const TrackRecord& Track(const Layout& l, int i) { return l.Tracks[static_cast<std::size_t>(i)]; }

inline int TurnoutLeg1Bit(const Layout& l, int i) { return l.Turnouts[static_cast<std::size_t>(i)].leg1Bit; }
inline int TurnoutLeg2Bit(const Layout& l, int i) { return l.Turnouts[static_cast<std::size_t>(i)].leg2Bit; }
inline char32_t TurnoutKey(const Layout& l, int i) { return l.Turnouts[static_cast<std::size_t>(i)].key; }

inline int SectionThrottle0Bit(const Layout& l, int i) { return l.Sections[static_cast<std::size_t>(i)].throttle0Bit; }
inline int SectionThrottle1Bit(const Layout& l, int i) { return l.Sections[static_cast<std::size_t>(i)].throttle1Bit; }
inline char32_t SectionKey(const Layout& l, int i) { return l.Sections[static_cast<std::size_t>(i)].key; }

inline const std::string& TurnoutName(const Layout& l, int i) { return l.Turnouts[static_cast<std::size_t>(i)].name; }
inline const std::string& SectionName(const Layout& l, int i) { return l.Sections[static_cast<std::size_t>(i)].name; }
inline const std::string& TrackName(const Layout& l, int i) { return l.Tracks[static_cast<std::size_t>(i)].name; }
inline const std::string& ThrottleName(const Layout& l, int t) { return l.Throttles[static_cast<std::size_t>(t)].name; }

inline int ThrottleBaseBit(const Layout& l, int t) { return l.Throttles[static_cast<std::size_t>(t)].baseBit; }

}  // namespace stellpult::record_access
