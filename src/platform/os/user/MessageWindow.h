// The window of a message box: caption, icon, wrapped text and a row of
// push buttons, modal to its owner and answered by mouse, keyboard or a
// script. MessageBox and the class library's message dialogs are this
// window with buttons of their own.
//
// A person answers by clicking a button, Return (the focused button),
// Space, Escape or the close box (the Escape button, where the box has one),
// Tab, Shift+Tab and the arrow keys (the focus, and with it the default),
// or a button's underlined letter, with or without Alt. A script answers
// through the answer queue of the box's kind: an answer queued before the
// box opens, or while it is open, presses the button it names, by the
// button's name or its label. An answer naming none of the buttons is
// recorded as "answer-unknown" and leaves the box open.
//
// A box nobody can answer any more (the virtual clock of an in-process
// test, no answer queued and no script running) presses its default button
// and records "unanswered" with its caption, so that a test sees it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/os/Types.h"

namespace qv::os::user {

struct MessageButton {
  std::string name;   // the answer's name in logs and scripts: "Yes", "Cancel" ...
  std::string label;  // the caption shown, with its "&" accelerator
  int id = 0;
  // Help only asks for help: the box stays open.
  bool closes = true;
};

struct MessageWindowSpec {
  HWND owner = nullptr;
  std::string caption;
  std::string text;
  HICON icon = nullptr;
  std::vector<MessageButton> buttons;
  std::size_t defaultButton = 0;
  // The button that Escape and the close box press; none: they do nothing.
  int escapeButton = -1;
  std::string answerKind = "msgbox";
};

// Runs the box until it is answered. Answers the index of the button
// pressed, or -1 when the thread's quit message ended the loop (the quit
// message is posted again for the loop outside).
int runMessageWindow(const MessageWindowSpec& spec);

// The box's window class name, so that a script or a test can find it.
inline constexpr const char* kMessageWindowClass = "#32770";

}  // namespace qv::os::user
