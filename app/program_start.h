// What both programs do before the panel is built: the lines' settings for
// this run, the lock against a second copy, the folder to work in.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "line_settings.h"
#include "port_devices.h"
#include "single_instance.h"

namespace stellpult {

struct RunLineSettings {
    LineSettings settings;     // what the line library uses
    PortDevices environment;   // the devices the environment names ("" where none)
    std::string delayVariable; // STELLPULT_DELAY_US as set, for the port dialog
};

// The devices behind "COM1:" and "COM2:" (the environment's, else the user's
// choice) and the delay unit. A delay unit out of range is refused aloud on
// standard error, never replaced silently.
RunLineSettings LineSettingsForThisRun();

// The line a second copy says: the executable's name followed directly by
// " wurde bereits gestartet ", and which process holds the lock.
QString SecondCopyText(const SingleInstance& instance);

// Says on standard error that no lock could be taken, when so.
void SayUnprotected(const SingleInstance& instance);

// One line on standard error.
void SayLine(const QString& line);

}  // namespace stellpult
