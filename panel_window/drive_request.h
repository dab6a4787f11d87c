// A phone's throttle app asks to drive: the panel's user answers once for
// that device. "Ablehnen" is the default, so that a stray Enter allows nothing.
#pragma once

#include <QString>

class QWidget;

namespace stellpult {

inline constexpr const char* kAllowButtonName = "Zulassen";
inline constexpr const char* kRefuseButtonName = "Ablehnen";

// "Telefon „NAME“ möchte fahren"; true when the user allowed it.
bool AskToLetDrive(QWidget* parent, const QString& name);

}  // namespace stellpult
