// The Qt object name of each of the window's widgets and of its dialogs'
// fields, beside its role name. The window's are the form's names the panel
// was first drawn with (Label1, Combo1, Shape1, ...): users' notes and
// screenshots name them. Code and tests use the role names.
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

// The port dialog; `port` is 1 for COM1:, 2 for COM2:.
inline QString PortDevicesDialog() { return QStringLiteral("PortDevicesDialog"); }
inline QString DeviceList(int port) { return QStringLiteral("device%1").arg(port); }
inline QString DeviceOverride(int port) { return QStringLiteral("override%1").arg(port); }
inline QString ChainLength(int port) { return QStringLiteral("chainLength%1").arg(port); }
inline QString ForgetChainLength(int port) { return QStringLiteral("forgetChainLength%1").arg(port); }
inline QString DelayOverride() { return QStringLiteral("delayOverride"); }
inline QString RescanButton() { return QStringLiteral("rescan"); }
inline QString DelayUnit() { return QStringLiteral("delayUnit"); }
inline QString SendTime() { return QStringLiteral("sendTime"); }
inline QString LongSendWarning() { return QStringLiteral("longSendWarning"); }
inline QString ChainMeasuring() { return QStringLiteral("chainMeasuring"); }
inline QString ChainMeasured() { return QStringLiteral("chainMeasured"); }
inline QString MeasureChainButton() { return QStringLiteral("measureChain"); }
inline QString CheckEverySend() { return QStringLiteral("checkEverySend"); }
inline QString MeasureAtOpening() { return QStringLiteral("measureAtOpening"); }

// "Verdrahtung prüfen".
inline QString WiringTestDialog() { return QStringLiteral("wiringTest"); }
inline QString WiringBitLabel() { return QStringLiteral("wiringBit"); }
inline QString WiringRoleLabel() { return QStringLiteral("wiringRole"); }
inline QString WiringModeLabel() { return QStringLiteral("wiringMode"); }
inline QString WiringSendTimeLabel() { return QStringLiteral("wiringSendTime"); }
inline QString WiringFreeBits() { return QStringLiteral("wiringFreeBits"); }

// The question on a first start without a layout folder, and its buttons.
inline QString FirstStart() { return QStringLiteral("FirstStart"); }
inline QString FirstStartCreate() { return QStringLiteral("create"); }
inline QString FirstStartChoose() { return QStringLiteral("choose"); }
inline QString FirstStartCancel() { return QStringLiteral("cancel"); }

}  // namespace stellpult::widget_names
