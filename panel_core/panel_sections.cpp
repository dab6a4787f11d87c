// Switchable sections and "Alles aus".
#include "panel.h"

namespace stellpult {

void Panel::CycleSection(int i) {
    const auto index = static_cast<std::size_t>(i);
    const LayoutRecord& r = state_.layout.Sections[index];
    std::uint8_t& section = state_.SectionState[index];
    // Off -> throttle 0 -> throttle 1 -> off, passing over a throttle whose
    // bit is 0; ends at the latest in the off state. Bit0's cell is written first.
    for (;;) {
        section = section >= 2 ? 0 : section + 1;
        if (section == 0) {
            SetBit(r.Bit0, false);
            SetBit(r.Bit1, false);
            break;
        }
        if (section == 1 && r.Bit0 != 0) {
            SetBit(r.Bit0, true);
            SetBit(r.Bit1, false);
            break;
        }
        if (section == 2 && r.Bit1 != 0) {
            SetBit(r.Bit0, false);
            SetBit(r.Bit1, true);
            break;
        }
    }
    SendOutputs();
}

void Panel::AllOff() {
    state_.Outputs.fill(kClear);
    for (std::size_t i = 0; i < state_.layout.SectionCount; ++i) state_.SectionState[i] = 0;
    // Stopping throttle 0 sends with throttle 1's bits still as they were;
    // its own stop and the final send clear them.
    if (state_.throttles[0].shown) ChooseOption(1);
    if (state_.throttles[1].shown) ChooseOption(4);
    SendOutputs();
}

}  // namespace stellpult
