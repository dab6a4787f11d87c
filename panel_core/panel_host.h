// What only a window can do for the panel. The session implements it and
// passes each call on to its view (the Qt window) under its re-entry rules;
// tests use a recording stub.
#pragma once

#include <string>

namespace stellpult {

// The window's two pages, in tab order.
enum class Page { Config = 0, Gleisplan = 1 };

enum class MessageIcon { None, Warning };

struct Message {
    std::string title;
    std::string text;
    MessageIcon icon = MessageIcon::None;
};

class PanelHost {
public:
    virtual ~PanelHost() = default;
    // Remove the plan elements beyond the first of each kind; the panel's
    // counts still say how many there are.
    virtual void DiscardPlan() = 0;
    // Build the plan from the panel's tables and size the window.
    virtual void DrawPlan() = 0;
    virtual void ShowPage(Page page) = 0;
    virtual void FocusSlider(int throttle) = 0;
    // Both run the window's event loop: the 100 ms timer keeps ticking while a
    // message is open or events are processed during a load, so the panel's
    // operations can run nested inside these calls.
    // Modal: returns once the user closed it.
    virtual void ShowMessage(const Message& message) = 0;
    virtual void ProcessEvents() = 0;
    // One line for the program's log (standard error): what the panel saw
    // and the user may ask about later.
    virtual void Log(const std::string& /*line*/) {}
};

}  // namespace stellpult
