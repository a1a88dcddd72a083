/*
 * Implements MessageBox and MessageBoxEx on top of runMessageWindow. The type's button-group bits
 * pick the buttons and the icon bits pick the icon; captions come in English or German by language
 * id. The spec gets an escape and a default button, and the chosen button's id is returned after
 * the answer is recorded. MessageBeep only records the beep type. A static initializer installs
 * askReplace as the shell's replace question: its own Yes/No/Cancel box with answer kind
 * "shellconfirm", whose button index is mapped to a word.
 */
#include "platform/os/user/MessageBox.h"

#include <string>
#include <vector>

#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Icon.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Shell.h"
#include "platform/os/user/Window.h"
#include "platform/os/user/MessageWindow.h"

namespace {

using qv::os::user::MessageButton;

// name is what scripts and logs use; en and de are the shown labels with their "&" mnemonic; id is
// what MessageBoxEx returns.
struct ButtonText {
  const char* name;
  int id;
  const char* en;
  const char8_t* de;
};

// The buttons' captions of the platform's English and German editions.
const ButtonText kOk{"OK", IDOK, "OK", u8"OK"};
const ButtonText kCancel{"Cancel", IDCANCEL, "Cancel", u8"Abbrechen"};
const ButtonText kAbort{"Abort", IDABORT, "&Abort", u8"&Abbrechen"};
const ButtonText kRetry{"Retry", IDRETRY, "&Retry", u8"&Wiederholen"};
const ButtonText kIgnore{"Ignore", IDIGNORE, "&Ignore", u8"&Ignorieren"};
const ButtonText kYes{"Yes", IDYES, "&Yes", u8"&Ja"};
const ButtonText kNo{"No", IDNO, "&No", u8"&Nein"};
const ButtonText kTryAgain{"Try Again", IDTRYAGAIN, "&Try Again", u8"&Wiederholen"};
const ButtonText kContinue{"Continue", IDCONTINUE, "&Continue", u8"&Weiter"};

// A button group outside this list yields no buttons, which MessageBoxEx turns into failure with
// ERROR_INVALID_PARAMETER.
std::vector<ButtonText> buttonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {kOk};
    case MB_OKCANCEL: return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE: return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL: return {kYes, kNo, kCancel};
    case MB_YESNO: return {kYes, kNo};
    case MB_RETRYCANCEL: return {kRetry, kCancel};
    case MB_CANCELTRYCONTINUE: return {kCancel, kTryAgain, kContinue};
    default: return {};
  }
}

// nullptr means the box shows no icon and text starts nearer the margin.
LPCSTR iconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
  }
}

// The shell's question before it replaces a file, a box of its own whose
// answers a script gives as "answer shellconfirm yes|no|cancel".
std::string askReplace(const std::string& target) {
  // Only the exact language id 1031 selects German here, while MessageBoxEx compares only the
  // primary-language bits.
  const bool german = qv::desktop::profile().langId == 1031;
  // Shows only the last path component, e.g. "C:\dir\a.txt" gives "a.txt"; a target without a
  // separator is used whole.
  const std::size_t slash = target.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  qv::os::user::MessageWindowSpec spec;
  spec.owner = GetActiveWindow();
  spec.caption = german ? qv::os::ansi(u8"Ersetzen von Dateien bestätigen") : "Confirm File Replace";
  spec.text = german ? qv::os::ansi(u8"Dieser Ordner enthält bereits eine Datei namens \"") + name +
                           qv::os::ansi(u8"\".\r\n\r\nMöchten Sie die vorhandene Datei\r\n\r\n    ") + target +
                           "\r\n\r\ndurch diese Datei ersetzen?"
                     : "This folder already contains a file named '" + name +
                           "'.\r\n\r\nWould you like to replace the existing file\r\n\r\n    " + target +
                           "\r\n\r\nwith this one?";
  spec.icon = LoadIcon(nullptr, IDI_QUESTION);
  for (const ButtonText& t : {kYes, kNo, kCancel})
    spec.buttons.push_back({t.name, german ? qv::os::ansi(t.de) : std::string(t.en), t.id});
  // Index 2 is Cancel, so Escape and the close box answer "cancel".
  spec.escapeButton = 2;
  spec.answerKind = "shellconfirm";
  MessageBeep(MB_ICONQUESTION);
  // -1 comes back when the quit message ended the box, and is treated as Cancel.
  switch (qv::os::user::runMessageWindow(spec)) {
    case 1: return "no";
    case 2:
    case -1: return "cancel";
    default: return "yes";
  }
}

// Set as the program starts, as the shell's box is there with the window
// manager.
const bool kShellAsks = (qv::os::setReplaceQuestion(&askReplace), true);

}  // namespace

int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD languageId) {
  const std::vector<ButtonText> texts = buttonsOf(type);
  if (texts.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A languageId of 0 falls back to the desktop profile's language.
  const WORD lang = languageId ? languageId : static_cast<WORD>(qv::desktop::profile().langId);
  // The low ten bits of a language id are the primary language, so 0x0407 and 0x0807 both give 7
  // and German captions.
  const bool german = (lang & 0x3FF) == 0x07;
  qv::os::user::MessageWindowSpec spec;
  spec.owner = owner;
  // A null caption becomes "Error" or "Fehler"; a null text becomes empty.
  spec.caption = caption ? caption : (german ? "Fehler" : "Error");
  spec.text = text ? text : "";
  if (LPCSTR icon = iconOf(type)) spec.icon = LoadIcon(nullptr, icon);
  for (const ButtonText& t : texts) {
    spec.buttons.push_back({t.name, german ? qv::os::ansi(t.de) : std::string(t.en), t.id});
    // Escape and the close box answer Cancel, or OK where OK stands alone.
    if (t.id == IDCANCEL || (texts.size() == 1 && t.id == IDOK))
      spec.escapeButton = static_cast<int>(spec.buttons.size() - 1);
  }
  spec.defaultButton = (type & MB_DEFMASK) >> 8;
  if (spec.defaultButton >= spec.buttons.size()) spec.defaultButton = 0;
  // The box sounds as its icon does.
  MessageBeep(type & MB_ICONMASK);
  const int chosen = qv::os::user::runMessageWindow(spec);
  // When the quit message ended the box the call answers 0 and records nothing.
  if (chosen < 0) return 0;
  const MessageButton& b = spec.buttons[static_cast<std::size_t>(chosen)];
  // Logs caption, text, the type in decimal and the chosen button's script name.
  qv::desktop::Recorder::record("msgbox", {spec.caption, spec.text, std::to_string(type), b.name});
  return b.id;
}

// Language 0 means the profile's language decides the captions.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxEx(owner, text, caption, type, 0);
}

// Sounds nothing: the beep type is only recorded, and the call always succeeds.
BOOL MessageBeep(UINT type) {
  qv::desktop::Recorder::record("beep", {std::to_string(type)});
  return TRUE;
}
