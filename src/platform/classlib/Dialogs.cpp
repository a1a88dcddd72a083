/*
 * Provides the message dialogs and the open, save and colour dialogs over the platform's common
 * dialogs. MessageDlg and ShowMessage both end in runMessageDlg, which builds a message window,
 * runs it, records the answer under "msgdlg" and maps the chosen button to a modal result.
 * Captions come in English and German pairs, chosen by the profile. The lookup tables are indexed
 * by enum values, so their order must follow the enums in Dialogs.h. TOpenDialog turns its
 * properties into an OPENFILENAMEA and copies the result back, while TColorDialog keeps its custom
 * colours across calls.
 */
#include "platform/classlib/Dialogs.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/classlib/Forms.h"
#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/gdi/Icon.h"
#include "platform/os/user/CommonDialogs.h"
#include "platform/os/user/MessageWindow.h"
#include "platform/os/user/Window.h"

namespace {

bool german() { return qv::desktop::profile().langId == 1031; }
// Uses the German text, passed through qv::os::ansi, only when german() holds; otherwise the
// English text is returned unchanged.
std::string text(const char* en, const char8_t* de) { return german() ? qv::os::ansi(de) : std::string(en); }

// The platform's flag of each option, in the options' order; 0 where an
// option has no flag of its own.
const DWORD kOptionFlags[] = {OFN_READONLY,
                              OFN_OVERWRITEPROMPT,
                              OFN_HIDEREADONLY,
                              OFN_NOCHANGEDIR,
                              OFN_SHOWHELP,
                              OFN_NOVALIDATE,
                              OFN_ALLOWMULTISELECT,
                              OFN_EXTENSIONDIFFERENT,
                              OFN_PATHMUSTEXIST,
                              OFN_FILEMUSTEXIST,
                              OFN_CREATEPROMPT,
                              OFN_SHAREAWARE,
                              OFN_NOREADONLYRETURN,
                              OFN_NOTESTFILECREATE,
                              OFN_NONETWORKBUTTON,
                              OFN_NOLONGNAMES,
                              0,
                              OFN_NODEREFERENCELINKS,
                              OFN_ENABLEINCLUDENOTIFY,
                              OFN_ENABLESIZING,
                              OFN_DONTADDTORECENT,
                              OFN_FORCESHOWHIDDEN};

// name identifies the button to the message window and the recorder; en and de are its captions.
struct ButtonInfo {
  const char* name;
  TModalResult result;
  const char* en;
  const char8_t* de;
};
// Indexed by TMsgDlgBtn, so the rows follow mbYes..mbHelp. Help gives mrNone.
const ButtonInfo kButtons[] = {
    {"Yes", mrYes, "&Yes", u8"&Ja"},
    {"No", mrNo, "&No", u8"&Nein"},
    {"OK", mrOk, "OK", u8"OK"},
    {"Cancel", mrCancel, "Cancel", u8"Abbrechen"},
    {"Abort", mrAbort, "&Abort", u8"&Abbrechen"},
    {"Retry", mrRetry, "&Retry", u8"&Wiederholen"},
    {"Ignore", mrIgnore, "&Ignore", u8"&Ignorieren"},
    {"All", mrAll, "&All", u8"&Alle"},
    {"NoToAll", mrNoToAll, "N&o to All", u8"N&ein für alle"},
    {"YesToAll", mrYesToAll, "Yes to &All", u8"Ja für &alle"},
    {"Help", mrNone, "&Help", u8"&Hilfe"},
};

// Indexed by TMsgDlgType; these names go into the recording.
const char* const kTypeNames[] = {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"};

// mtCustom yields nullptr, so the message window gets no icon.
LPCSTR iconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return IDI_EXCLAMATION;
    case mtError: return IDI_HAND;
    case mtInformation: return IDI_ASTERISK;
    case mtConfirmation: return IDI_QUESTION;
    case mtCustom: break;
  }
  return nullptr;
}

int runMessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
  std::vector<TMsgDlgBtn> shown;
  // Walking the enum range puts buttons in enum order (Yes, No, OK, ...) whatever order the set
  // was written in.
  for (int b = mbYes; b <= mbHelp; ++b)
    if (buttons.Contains(static_cast<TMsgDlgBtn>(b))) shown.push_back(static_cast<TMsgDlgBtn>(b));
  // An empty button set still gets a way out.
  if (shown.empty()) shown.push_back(mbOK);
  const auto has = [&](TMsgDlgBtn b) { return std::find(shown.begin(), shown.end(), b) != shown.end(); };
  // The default button is OK, else Yes, else the first; Escape presses
  // Cancel, else No, else OK.
  const TMsgDlgBtn def = has(mbOK) ? mbOK : has(mbYes) ? mbYes : shown.front();
  const TMsgDlgBtn escape = has(mbCancel) ? mbCancel : has(mbNo) ? mbNo : mbOK;
  qv::os::user::MessageWindowSpec spec;
  spec.owner = GetActiveWindow();
  spec.caption = caption;
  spec.text = msg;
  if (LPCSTR icon = iconOf(type)) spec.icon = LoadIcon(nullptr, icon);
  for (TMsgDlgBtn b : shown) {
    // The size before push_back is the index the button is about to get.
    if (b == def) spec.defaultButton = spec.buttons.size();
    if (b == escape) spec.escapeButton = static_cast<int>(spec.buttons.size());
    qv::os::user::MessageButton button{kButtons[b].name, qv::classlib::msgDlgButtonCaption(b), b};
    // Help leaves the window open.
    button.closes = b != mbHelp;
    spec.buttons.push_back(button);
  }
  const int chosen = qv::os::user::runMessageWindow(spec);
  // A negative index gives mrNone and records nothing.
  if (chosen < 0) return mrNone;
  const TMsgDlgBtn b = static_cast<TMsgDlgBtn>(spec.buttons[static_cast<std::size_t>(chosen)].id);
  // The shown buttons are joined with commas in shown order, for example "Yes,No,Cancel".
  std::string names;
  for (TMsgDlgBtn s : shown) {
    if (!names.empty()) names += ',';
    names += kButtons[s].name;
  }
  qv::desktop::Recorder::record("msgdlg", {caption, msg, kTypeNames[type], names, kButtons[b].name});
  return kButtons[b].result;
}

}  // namespace

namespace qv::classlib {

std::string msgDlgCaption(TMsgDlgType DlgType) {
  switch (DlgType) {
    case mtWarning: return text("Warning", u8"Warnung");
    case mtError: return text("Error", u8"Fehler");
    case mtInformation: return text("Information", u8"Information");
    case mtConfirmation: return text("Confirm", u8"Bestätigen");
    case mtCustom: break;
  }
  // mtCustom is captioned with the application's title, or empty when there is no Application.
  return Application ? Application->Title() : std::string();
}

std::string msgDlgButtonCaption(TMsgDlgBtn Button) { return text(kButtons[Button].en, kButtons[Button].de); }

}  // namespace qv::classlib

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

// HelpCtx, X and Y are accepted but ignored.
int MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y) {
  (void)HelpCtx;
  (void)X;
  (void)Y;
  return runMessageDlg(qv::classlib::msgDlgCaption(DlgType), Msg, DlgType, Buttons);
}

void ShowMessage(const std::string& Msg) {
  // The result is discarded; there is only OK.
  runMessageDlg(Application ? Application->Title() : std::string(), Msg, mtCustom, TMsgDlgButtons{mbOK});
}

// ---------------------------------------------------------------------------
TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFiles(new TStringList()) {}

// FFiles is created in the constructor and owned here.
TOpenDialog::~TOpenDialog() { delete FFiles; }

bool TOpenDialog::Execute() { return DoExecute(false); }

bool TOpenDialog::DoExecute(bool Save) {
  // The platform wants NUL-separated pairs ending in a double NUL: "Text|*.txt" becomes
  // "Text\0*.txt\0\0". filter must outlive the call below.
  std::string filter = FFilter;
  for (char& c : filter)
    if (c == '|') c = '\0';
  filter.append(2, '\0');
  bool multi = FOptions.Contains(ofAllowMultiSelect);
  // The buffer holds 0xFFFF chars when multiselect is on, otherwise MAX_PATH.
  std::vector<char> file(multi ? 0xFFFF : MAX_PATH, '\0');
  // At most size-1 chars are copied, so the buffer stays NUL-terminated; a longer FileName is cut.
  FFileName.copy(file.data(), file.size() - 1);

  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Application ? Application->Handle() : nullptr;
  ofn.lpstrFilter = FFilter.empty() ? nullptr : filter.data();
  ofn.nFilterIndex = static_cast<DWORD>(FFilterIndex);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = FInitialDir.empty() ? nullptr : FInitialDir.c_str();
  ofn.lpstrTitle = FTitle.empty() ? nullptr : FTitle.c_str();
  ofn.lpstrDefExt = FDefaultExt.empty() ? nullptr : FDefaultExt.c_str();
  // kOptionFlags is indexed by TOpenOption. ofOldStyleDialog maps to 0; its absence adds
  // OFN_EXPLORER instead.
  for (int o = ofReadOnly; o <= ofForceShowHidden; ++o)
    if (FOptions.Contains(static_cast<TOpenOption>(o))) ofn.Flags |= kOptionFlags[o];
  if (!FOptions.Contains(ofOldStyleDialog)) ofn.Flags |= OFN_EXPLORER;

  if (OnShow) OnShow(this);
  // OnShow runs before the dialog and OnClose after it, whether or not a file was chosen.
  BOOL ok = Save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  if (OnClose) OnClose(this);
  if (!ok) return false;
  // Takes the buffer up to its first NUL.
  FFileName = file.data();
  FFiles->Clear();
  FFiles->Add(FFileName);
  // The platform writes the user's filter choice and these flags back into ofn; they are mirrored
  // into FilterIndex and FOptions.
  FFilterIndex = static_cast<int>(ofn.nFilterIndex);
  if (ofn.Flags & OFN_EXTENSIONDIFFERENT) FOptions.Include(ofExtensionDifferent);
  else FOptions.Exclude(ofExtensionDifferent);
  if (ofn.Flags & OFN_READONLY) FOptions.Include(ofReadOnly);
  else FOptions.Exclude(ofReadOnly);
  return true;
}

// ---------------------------------------------------------------------------
bool TColorDialog::Execute() {
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = GetActiveWindow();
  // The dialog opens on FColor, converted by ColorToRGB; CC_RGBINIT makes it start there.
  cc.rgbResult = ColorToRGB(FColor);
  // FCustomColors is a member array of 16 entries, so edits to it carry over to the next Execute.
  cc.lpCustColors = FCustomColors;
  cc.Flags = CC_RGBINIT;
  if (OnShow) OnShow(this);
  const BOOL ok = ChooseColorA(&cc);
  if (OnClose) OnClose(this);
  if (!ok) return false;
  // Reached only after OK; a cancel leaves FColor as it was.
  FColor = static_cast<TColor>(cc.rgbResult);
  return true;
}
