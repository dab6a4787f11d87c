// The Qt object name of each of the window's widgets, beside its role name.
// The object names are the form's names the panel was first drawn with
// (Label1, Combo1, Shape1, ...): users' notes and screenshots name them.
// Code and tests use the role names.
#pragma once

#include <QString>

namespace stellpult::widget_names {

inline QString Window() { return QStringLiteral("Form1"); }
inline QString Tabs() { return QStringLiteral("SSTab1"); }
inline QString ConfigPage() { return QStringLiteral("tabframe0"); }
inline QString PlanPage() { return QStringLiteral("tabframe1"); }
inline QString EndeButton() { return QStringLiteral("ende"); }

// "Config" page.
inline QString PortFrame() { return QStringLiteral("Frame3"); }
inline QString PortList() { return QStringLiteral("Combo1"); }
inline QString PortLamp() { return QStringLiteral("Shape1"); }
inline QString PortDevicesButton() { return QStringLiteral("portDevices"); }
inline QString CurveFrame() { return QStringLiteral("Frame2"); }
inline QString CurveArea() { return QStringLiteral("Picture1"); }
inline QString SaveButton() { return QStringLiteral("Command5"); }
inline QString CurveReadout() { return QStringLiteral("Label3"); }
inline QString FileFrame() { return QStringLiteral("Frame4"); }
inline QString FileList() { return QStringLiteral("File1"); }
inline QString WorkingFolder() { return QStringLiteral("workingFolder"); }
inline QString EditLayoutButton() { return QStringLiteral("editLayout"); }
inline QString NewLayoutButton() { return QStringLiteral("newLayout"); }

// "Gleisplan" page.
inline QString PlanArea() { return QStringLiteral("PlanArea"); }
inline QString PlanView() { return QStringLiteral("tabframe1Plan"); }
inline QString BitReadout() { return QStringLiteral("Label1"); }
inline QString AllOffButton() { return QStringLiteral("Command3"); }
inline QString ResetButton() { return QStringLiteral("Command4"); }
inline QString TurnoutButton(int i) { return QStringLiteral("Command1_%1").arg(i); }
inline QString SectionButton(int i) { return QStringLiteral("Command2_%1").arg(i); }
inline QString RouteButton(int i) { return QStringLiteral("Fahrstrasse_%1").arg(i); }
inline QString ThrottleFrame(int t) { return QStringLiteral("Frame1_%1").arg(t); }
inline QString SpeedReadout(int t) { return QStringLiteral("Label2_%1").arg(t); }
inline QString Slider(int t) { return QStringLiteral("VScroll1_%1").arg(t); }
// Throttle t's options for direction d (forward, stop, reverse).
inline QString DirectionOption(int t, int d) { return QStringLiteral("Option3_%1").arg(3 * t + d); }

// Under the plan when the loaded layout has warnings; opens them.
inline QString LoadWarningsLine() { return QStringLiteral("loadWarnings"); }
inline QString LoadWarningsDetails() { return QStringLiteral("loadWarningsDetails"); }

inline QString WiringTestButton() { return QStringLiteral("wiringTestButton"); }
inline QString WiringSheetButton() { return QStringLiteral("wiringSheetButton"); }
inline QString PanelMessage() { return QStringLiteral("PanelMessage"); }

}  // namespace stellpult::widget_names
