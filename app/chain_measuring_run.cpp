#include "chain_measuring_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "chain_measurement.h"
#include "delay_unit_setting.h"
#include "file_io.h"
#include "layout_reader.h"
#include "panel.h"
#include "port_devices.h"
#include "port_line_library.h"
#include "settings_file.h"
#include "user_settings.h"

namespace stellpult {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The port as the panel would open it: the environment's devices, else the
// user's choice, and the user's delay unit.
LineSettings ConfiguredLines() {
    LineSettings settings{Variable(kPortVariables[0]), Variable(kPortVariables[1]),
                          EffectiveDelayUnit(Variable(kDelayVariable), ReadStoredDelayUnit())};
    const PortDevices devices =
        EffectivePortDevices({settings.com1Device, settings.com2Device}, ReadStoredPortDevices());
    settings.com1Device = devices[0];
    settings.com2Device = devices[1];
    return settings;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "stellpult: %s\n", text.c_str());
    return 2;
}

}  // namespace

int RunChainMeasuring(const ProgramOptions& options) {
    const std::filesystem::path folder = options.folder.value_or(std::filesystem::current_path());
    std::string reason;
    const std::optional<std::string> stored = ReadWholeFile(folder / kSettingsFileName, &reason);
    if (!stored) return Fail(reason);
    const StoredSettings settings = ParseSettings(*stored);
    if (settings.portIndex < 0) return Fail((folder / kSettingsFileName).string() + ": kein Port gew\u00E4hlt");
    // The layout only says how long the chain should be; without one nothing is compared.
    int layoutBits = 0;
    if (const std::optional<std::string> text = ReadWholeFile(folder / settings.layoutName);
        text && !settings.layoutName.empty()) {
        Layout layout;
        layout.ApplyDefaults();
        ReadLayoutText(*text, layout);
        layoutBits = layout.bitCount;
    }

    PortLineLibrary lines(ConfiguredLines());
    const char* entry = kPortEntries[settings.portIndex];
    if (lines.OpenPort(entry) == 0) return Fail(lines.LastReason());
    const ChainMeasurement m = MeasureChain(lines, layoutBits);
    lines.ClosePort();
    if (m.result == MeasuredChain::Failed) return Fail(MeasurementText(m));
    StoredChainLengths lengths;
    RememberMeasurement(lengths, lines.DeviceFor(entry), m);
    std::printf("%s\n", MeasurementText(m).c_str());
    return m.result == MeasuredChain::Found ? 0 : 1;
}

}  // namespace stellpult
