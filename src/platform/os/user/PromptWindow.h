// The line-input box that a page's script asks with: its caption, the
// words "Script Prompt:", the script's text, OK and Cancel on the right and
// an edit field across the bottom holding the value offered, all selected.
//
// A person edits the field as an edit field: the arrows, Home and End move
// the caret (with Shift they select), Backspace and Delete take the
// selection or the character at the caret, typing replaces the selection or
// inserts at the caret. Return or OK accepts, Escape, Cancel or the close box
// cancels.
// A script answers through the message box answers: "cancel" presses
// Cancel, "ok" presses OK with the field as it is, any other answer is
// typed into the field in place of its text and OK is pressed. A box nobody
// can answer any more is cancelled and records "unanswered".
#pragma once

#include <optional>
#include <string>

#include "platform/os/Types.h"

namespace qv::os::user {

// Answers the field's text on OK and nothing on Cancel (or when the
// thread's quit message ended the loop). `text` and `value` are ANSI.
std::optional<std::string> runPromptWindow(HWND owner, const std::string& text, const std::string& value);

inline constexpr const char* kPromptWindowClass = "QvPromptBox";
inline constexpr const char* kPromptCaption = "User Prompt";

}  // namespace qv::os::user
