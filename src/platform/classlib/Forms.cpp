/*
 * Provides the application object, forms, the screen object and delayed tooltips (hints) on top of
 * the Win32 API. The global Application owns a hidden popup window. That window owns every
 * top-level form and receives the hint timer. Application also runs the message loop: OnMessage
 * first, then control key notifications, then form key preview, then dispatch, with Idle when the
 * queue is empty. Each form adds itself to the global Screen when constructed and removes itself
 * when destroyed, and Screen keeps the active form first and caches cursors. Both globals clear
 * their state through reset hooks each time the desktop resets.
 */
#include "platform/classlib/Forms.h"

#include <algorithm>

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/kernel/Module.h"
#include "platform/os/gdi/Cursor.h"
#include "platform/os/gdi/Rect.h"
#include "platform/os/user/Layered.h"
#include "platform/os/user/User.h"

// Both globals are created during static initialization, and each destructor nulls its own
// pointer, which is why code below checks them before use.
TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {
constexpr const char* kAppClass = "TApplication";

// A button with a modal result closes its form: the buttons' unit sits
// below the forms' and is told how to reach a form.
const bool modalResultHooked = [] {
  // This is registered once during static initialization, and the setter passes the result on only
  // when the window control really is a form.
  qv::classlib::setModalResultSetter([](TWinControl* Form, TModalResult Result) {
    if (auto* form = dynamic_cast<TCustomForm*>(Form)) form->SetModalResult(Result);
  });
  return true;
}();
}  // namespace

// A fresh desktop (each test) takes the windows away; the application
// forgets its window and state with them.
struct ApplicationReset {
  // Runs as a desktop reset hook. The icon and hint window are owned and deleted, while the main
  // form is only forgotten. The hint timings go back to 500, 50 and 2500 ms and the hint window
  // class back to THintWindow.
  static void run() {
    if (Application == nullptr) return;
    Application->FHandle = nullptr;
    Application->FTerminated = false;
    Application->FRunning = false;
    Application->FTitle.clear();
    Application->FTitleSet = false;
    delete Application->FIcon;
    Application->FIcon = nullptr;
    Application->FMainForm = nullptr;
    Application->FCloseMainForm = nullptr;
    Application->OnMessage = nullptr;
    Application->OnIdle = nullptr;
    Application->OnException = nullptr;
    Application->OnActivate = nullptr;
    Application->OnDeactivate = nullptr;
    delete Application->FHintWindow;
    Application->FHintWindow = nullptr;
    Application->FHintControl = nullptr;
    Application->FHintActive = false;
    Application->FHintTimerRunning = false;
    Application->FShowHint = true;
    Application->FHintPause = 500;
    Application->FHintShortPause = 50;
    Application->FHintHidePause = 2500;
    Application->FHintColor = clInfoBk;
    Application->FHint.clear();
    Application->FHintWindowClass = THintWindow::StaticClass();
    Application->OnHint = nullptr;
    Application->OnShowHint = nullptr;
  }
};

namespace {
// The timer id used with SetTimer on the application window; WndProc compares WM_TIMER's wParam
// with it to route the tick to the hint code.
constexpr UINT_PTR kHintTimer = 0x4854;
}  // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  // Registering the reset hook here means every fresh desktop starts the application from the
  // defaults in ApplicationReset::run.
  qv::desktop::onReset(&ApplicationReset::run);
}

TApplication::~TApplication() {
  delete FIcon;
  // IsWindow guards against a handle whose window a desktop reset or other code already destroyed.
  if (FHandle && IsWindow(FHandle)) DestroyWindow(FHandle);
  // The global is cleared only when it points at this object, so destroying some other
  // TApplication leaves it intact.
  if (Application == this) Application = nullptr;
}

// The icon is created lazily, so SetIcon can rely on FIcon being non-null once Icon() has run.
TIcon* TApplication::Icon() {
  if (!FIcon) FIcon = new TIcon();
  return FIcon;
}

void TApplication::SetIcon(TIcon* Value) {
  Icon()->Assign(Value);
  // The value is copied into the application's own icon, then that icon's handle is sent; Handle()
  // creates the application window first if there is none.
  SendMessage(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FIcon->Handle()));
}

void TApplication::BringToFront() {
  // GetLastActivePopup yields the most recently active popup owned by the application window, or
  // the window itself, and it is raised only if visible and enabled.
  HWND window = GetLastActivePopup(Handle());
  if (window && IsWindowVisible(window) && IsWindowEnabled(window)) SetForegroundWindow(window);
}

LRESULT TApplication::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // GWLP_USERDATA is set only after CreateWindowEx returns, so messages sent during creation find
  // a null pointer and go straight to DefWindowProc.
  auto* self = reinterpret_cast<TApplication*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (self != nullptr) {
    switch (msg) {
      case WM_CLOSE:
        // WM_CLOSE never reaches DefWindowProc, so the application window is closed only by way of
        // the main form's close callback, when one is set.
        if (self->FCloseMainForm) self->FCloseMainForm();
        return 0;
      case WM_ACTIVATEAPP: {
        // A nonzero wParam means the application is being activated, zero that it is losing
        // activation.
        TNotifyEvent& e = wParam ? self->OnActivate : self->OnDeactivate;
        if (e) e(self);
        return 0;
      }
      case WM_TIMER:
        if (wParam == kHintTimer) {
          self->hintTimerExpired();
          return 0;
        }
        break;
      case WM_ENDSESSION:
        // A TRUE wParam means the session really ends; Terminate only posts WM_QUIT for the loop
        // to pick up.
        if (wParam) self->Terminate();
        return 0;
      default: break;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND TApplication::Handle() {
  // A cached handle whose window no longer exists is replaced with a new window instead of being
  // returned.
  if (FHandle && IsWindow(FHandle)) return FHandle;
  WNDCLASSA wc{};
  // The class is registered once per process; later calls find it through GetClassInfo.
  if (!GetClassInfo(nullptr, kAppClass, &wc)) {
    wc = WNDCLASSA{};
    wc.lpfnWndProc = &TApplication::WndProc;
    wc.lpszClassName = kAppClass;
    RegisterClass(&wc);
  }
  // The window is a zero-size popup at the screen centre titled with Title(), and it is not shown
  // here. It serves as owner of top-level forms (see CreateParams), as target of the hint timer,
  // and as the fallback owner of message boxes.
  FHandle = CreateWindowEx(0, kAppClass, Title().c_str(), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                           GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr,
                           nullptr, nullptr);
  if (FHandle) SetWindowLongPtr(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return FHandle;
}

std::string TApplication::ExeName() const { return ParamStr(0); }

std::string TApplication::Title() const {
  // Without an explicit title, the executable's file name without its extension is used, e.g. a
  // path ending in "demo.exe" gives "demo".
  if (FTitleSet) return FTitle;
  return ChangeFileExt(ExtractFileName(ExeName()), "");
}

void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
  FTitleSet = true;
  // Only an existing window is retitled; a window created later takes its caption from Title().
  if (FHandle && IsWindow(FHandle)) SetWindowText(FHandle, Value.c_str());
}

// The free notification makes Notification drop FMainForm if the form is freed. Passing a null
// form also drops the close callback.
void TApplication::SetMainForm(TComponent* Form, std::function<void()> close) {
  if (FMainForm) FMainForm->RemoveFreeNotification(this);
  FMainForm = Form;
  FCloseMainForm = Form ? std::move(close) : nullptr;
  if (Form) Form->FreeNotification(this);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMainForm) {
    FMainForm = nullptr;
    FCloseMainForm = nullptr;
  }
}

// A class that does not produce a form has its object deleted and is rejected with its class name,
// or "nil" for no class.
void TApplication::CreateForm(TClass InstanceClass, TCustomForm*& Reference) {
  TObject* obj = InstanceClass ? InstanceClass->Create(this) : nullptr;
  auto* form = dynamic_cast<TCustomForm*>(obj);
  if (!form) {
    delete obj;
    throw EInvalidOperation("Cannot create form of class %s", {InstanceClass ? InstanceClass->ClassName() : "nil"});
  }
  Reference = form;
  // Reference is set before adoptForm so code running inside AfterConstruction can already read
  // it. On failure it is cleared, because adoptForm has already deleted the form when
  // AfterConstruction threw.
  try {
    adoptForm(form);
  } catch (...) {
    Reference = nullptr;
    throw;
  }
}

void TApplication::CreateForm(const std::function<TCustomForm*(TComponent* AOwner)>& Factory,
                              TCustomForm*& Reference) {
  // A missing factory and a factory that returns null both end in the same exception.
  TCustomForm* form = Factory ? Factory(this) : nullptr;
  if (!form) throw EInvalidOperation("Cannot create form");
  Reference = form;
  try {
    adoptForm(form);
  } catch (...) {
    Reference = nullptr;
    throw;
  }
}

// AfterConstruction reads the form's resource and fires OnCreate, and if it throws the form is
// deleted here. The first form adopted while there is no main form becomes the main form; its
// handle is created now and its close callback calls Close.
void TApplication::adoptForm(TCustomForm* Form) {
  try {
    Form->AfterConstruction();
  } catch (...) {
    delete Form;
    throw;
  }
  if (FMainForm == nullptr) {
    Form->HandleNeeded();
    SetMainForm(Form, [Form] { Form->Close(); });
  }
}

// Handles only the five key and character messages. The form must be the top-level parent of the
// window's control, not that control itself, and must have KeyPreview set. The result is true when
// the form's handlers zeroed the key, which consumes the message.
bool TApplication::previewKey(MSG& Msg) {
  switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      break;
    default:
      return false;
  }
  TWinControl* control = FindControl(Msg.hwnd);
  if (!control) return false;
  TCustomForm* form = qv::classlib::GetParentForm(control);
  if (!form || form == control || !form->FKeyPreview) return false;
  return form->previewKey(Msg);
}

// Walks from the message window up through its parents to the first library control. That control
// is sent the message again as CN_BASE plus the message number, and a nonzero reply means it
// handled the key, so the message is not dispatched.
bool TApplication::isKeyMsg(MSG& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  TWinControl* control = nullptr;
  for (HWND h = Msg.hwnd; h && !control; h = GetParent(h)) control = FindControl(h);
  if (!control || !control->HandleAllocated()) return false;
  return SendMessage(control->Handle(), CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

// Returns false only when the queue is empty. WM_QUIT sets the terminated flag and is never
// dispatched. Otherwise OnMessage goes first, then control key notifications, then form key
// preview, and only an unhandled message is translated and dispatched.
bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  bool handled = false;
  if (OnMessage) OnMessage(Msg, handled);
  if (!handled) handled = isKeyMsg(Msg);
  if (!handled) handled = previewKey(Msg);
  if (!handled) {
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
  }
  return true;
}

// OnIdle can clear done to skip WaitMessage; the next HandleMessage then finds the queue empty and
// idles again at once. Exceptions from action updates or OnIdle are reported, and the wait still
// happens if done stayed true.
void TApplication::Idle() {
  bool done = true;
  try {
    qv::classlib::updateActionsIdle();
    if (OnIdle) OnIdle(this, done);
  } catch (...) {
    HandleException(this);
  }
  if (done) WaitMessage();
}

// One loop step: process a single message, or idle when none is waiting. An exception from a
// message handler is reported and that step skips idling.
void TApplication::HandleMessage() {
  MSG msg;
  bool got;
  try {
    got = ProcessMessage(msg);
  } catch (...) {
    HandleException(this);
    return;
  }
  if (!got) Idle();
}

// Drains the queue without idling or waiting. An exception from one message is reported and the
// loop goes on, stopping at an empty queue or once WM_QUIT has been read.
void TApplication::ProcessMessages() {
  MSG msg;
  for (;;) {
    try {
      if (!ProcessMessage(msg)) break;
    } catch (...) {
      HandleException(this);
    }
    if (FTerminated) break;
  }
}

// Does nothing when a resource module instance is already found. Otherwise the module loads
// resources for the executable's path, and a path of MAX_PATH characters or more (length equal to
// MAX_PATH) is skipped.
void TApplication::Initialize() {
  if (FindResourceHInstance(nullptr) != nullptr) return;
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileName(nullptr, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) qv::classlib::LoadResourceModule(path);
}

// Creates the application window, then shows the main form when FShowMainForm allows it. A
// minimized main form is shown with SW_SHOWMINNOACTIVE so it does not take activation. The loop
// then runs until ProcessMessage has read WM_QUIT.
void TApplication::Run() {
  FRunning = true;
  Handle();
  if (auto* form = dynamic_cast<TCustomForm*>(FMainForm); form && FShowMainForm) {
    if (form->WindowState() == wsMinimized)
      ShowWindow(form->Handle(), SW_SHOWMINNOACTIVE);
    else
      form->SetVisible(true);
  }
  do {
    HandleMessage();
  } while (!FTerminated);
  FRunning = false;
}

// Terminate only posts WM_QUIT, so messages already queued before it are still dispatched before
// the loop ends.
void TApplication::Terminate() { PostQuitMessage(0); }

// Meant to be called from inside a catch handler; with no current exception it returns at once.
// EAbort is silent. Exception and std::exception, the latter wrapped with its what() text, go to
// OnException or a message box, and any other exception is swallowed.
void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr p = std::current_exception();
  if (!p) return;
  try {
    std::rethrow_exception(p);
  } catch (EAbort&) {
  } catch (Exception& E) {
    if (OnException) OnException(Sender, E);
    else ShowException(E);
  } catch (std::exception& e) {
    Exception E(e.what());
    if (OnException) OnException(Sender, E);
    else ShowException(E);
  } catch (...) {
  }
}

void TApplication::ShowException(Exception& E) {
  std::string msg = E.Message();
  // A full stop is added unless the last byte is at or below '.', e.g. "Not found" becomes "Not
  // found." while "Done!" stays as it is, since '!' sorts before '.'.
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
  MessageBox(msg, Title(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
  // The active window owns the box; without one, the application window does, so the box always
  // has an owner.
  HWND owner = GetActiveWindow();
  if (owner == nullptr) owner = Handle();
  return ::MessageBox(owner, Text.c_str(), Caption.c_str(), static_cast<UINT>(Flags));
}

// ---------------------------------------------------------------------------
// TCustomForm

namespace qv::classlib {
// Climbs to the topmost parent and returns it only if it is a form; the control itself counts when
// it is a form without a parent.
TCustomForm* GetParentForm(TControl* Control) {
  if (!Control) return nullptr;
  while (Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(Control);
}
}  // namespace qv::classlib

namespace {

// Window styles of a top-level form of this border style and these icons.
void formStyles(TFormBorderStyle Border, TBorderIcons Icons, TFormStyle Style, bool Layered, DWORD& WS, DWORD& Ex) {
  switch (Border) {
    case bsNone: WS |= WS_POPUP; break;
    case bsSingle:
    case bsToolWindow: WS |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: WS |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      WS |= WS_POPUP | WS_CAPTION;
      Ex |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (Border == bsToolWindow || Border == bsSizeToolWin) Ex |= WS_EX_TOOLWINDOW;
  if (Border != bsNone) {
    if (Icons.Contains(biSystemMenu)) WS |= WS_SYSMENU;
    // Dialogs and both tool window styles never get minimize or maximize boxes, whatever the icons
    // say.
    bool boxes = Border != bsDialog && Border != bsToolWindow && Border != bsSizeToolWin;
    if (boxes && Icons.Contains(biMinimize)) WS |= WS_MINIMIZEBOX;
    if (boxes && Icons.Contains(biMaximize)) WS |= WS_MAXIMIZEBOX;
    // The caption has room for the help button only without the boxes.
    if (Icons.Contains(biHelp) && (Border == bsDialog || !(WS & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))))
      Ex |= WS_EX_CONTEXTHELP;
  }
  if (Style == fsStayOnTop) Ex |= WS_EX_TOPMOST;
  if (Layered) Ex |= WS_EX_LAYERED;
}

// The ShowWindow command for a form's first showing in its stored state; wsNormal and any other
// value give SW_SHOWNORMAL.
int showCommand(TWindowState State) {
  switch (State) {
    case wsMinimized: return SW_SHOWMINIMIZED;
    case wsMaximized: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
  }
}

// The windows ShowModal disabled, so that only those are enabled again; keep is the modal form's
// own window.
struct DisabledWindows {
  HWND keep;
  std::vector<HWND> list;
};

// EnumThreadWindows callback. Hidden or already disabled windows are skipped, so a window disabled
// before the modal loop stays disabled after it. Returning TRUE continues the enumeration.
BOOL disableWindow(HWND hwnd, LPARAM lParam) {
  auto* d = reinterpret_cast<DisabledWindows*>(lParam);
  if (hwnd != d->keep && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    EnableWindow(hwnd, FALSE);
    d->list.push_back(hwnd);
  }
  return TRUE;
}

}  // namespace

// This constructor leaves FReadResource at its initial value, so AfterConstruction may read the
// form resource; the TCreateNew variant turns reading off.
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) { init(); }

TCustomForm::TCustomForm(TComponent* AOwner, TCreateNew) : TWinControl(AOwner) {
  FReadResource = false;
  init();
}

// Forms start hidden, 320 by 240 and btnFace coloured, with their own icon and canvas. Adding the
// form to Screen here puts it on Screen's list at construction; activation later moves it to the
// front.
void TCustomForm::init() {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FVisible = false;
  FParentColor = false;
  FParentFont = false;
  FColor = clBtnFace;
  FBrush->SetColor(clBtnFace);
  FWidth = 320;
  FHeight = 240;
  FIcon = new TIcon();
  // Icon changes after the window exists are pushed to it at once; before that, CreateWnd sends
  // the icon.
  FIcon->OnChange = [this](TObject*) {
    if (FHandle) SendMessage(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FIcon->Handle()));
  };
  auto* canvas = new TControlCanvas();
  canvas->SetControl(this);
  FCanvas = canvas;
  if (Screen) Screen->addForm(this);
}

// Hiding first keeps the window off screen while it is torn down. BeforeDestruction fires
// OnDestroy once (see FDestroyDone). The form then leaves Screen, and if it is the main form the
// application forgets it and posts WM_QUIT.
TCustomForm::~TCustomForm() {
  Destroying();
  if (FHandle && IsWindowVisible(FHandle)) ShowWindow(FHandle, SW_HIDE);
  BeforeDestruction();
  if (Screen) Screen->removeForm(this);
  // Freeing the main form ends the program.
  if (Application && Application->MainForm() == this) {
    Application->SetMainForm(nullptr);
    Application->Terminate();
  }
  // The window goes while the object is still a form, with its children's.
  DestroyHandle();
  delete FCanvas;
  FCanvas = nullptr;
  delete FIcon;
  FIcon = nullptr;
}

// Builds a form that skips resource reading and completes its construction right away.
TForm* TForm::CreateNew(TComponent* AOwner) {
  auto* form = new TForm(AOwner, TCreateNew{});
  form->AfterConstruction();
  return form;
}

// FConstructed makes this run once, even though CreateHandle and CMVisibleChanged also call it for
// forms made with plain new. A resource is read only for classes derived past TForm or
// TCustomForm, with fsCreating set while it loads and cleared on every path. A missing resource
// raises EResNotFound naming the class.
void TCustomForm::AfterConstruction() {
  if (FConstructed) return;
  FConstructed = true;
  TClass root = InheritsFrom(TForm::StaticClass()) ? TForm::StaticClass() : TCustomForm::StaticClass();
  if (FReadResource && ClassType() != root) {
    FFormState.Include(fsCreating);
    bool found = false;
    try {
      found = InitInheritedComponent(this, root);
    } catch (...) {
      FFormState.Exclude(fsCreating);
      throw;
    }
    FFormState.Exclude(fsCreating);
    if (!found) throw EResNotFound("Resource %s not found", {ClassName()});
  }
  DoCreate();
  // A resource that says Visible shows the form once it is complete.
  if (FVisible) Perform(CM_VISIBLECHANGED, 1);
}

// After streaming, the client size recorded while loading is applied, then auto-size runs, which
// was skipped during loading.
void TCustomForm::Loaded() {
  inherited::Loaded();
  applyClientSize();
  adjustToControls();
}

// Border style and icons are turned into window styles only by CreateParams, so the window has to
// be recreated for a change to show.
void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  recreate();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (Value == FBorderIcons) return;
  FBorderIcons = Value;
  recreate();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (Value == FFormStyle) return;
  FFormStyle = Value;
  // The topmost state of an existing top-level window is changed in place; child forms only store
  // the value.
  if (FHandle && !FParent)
    SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (Value == FWindowState) return;
  FWindowState = Value;
  if (FHandle && IsWindowVisible(FHandle) && !ComponentState().Contains(csDesigning)) {
    // The array is indexed by the state's value, so its order must follow the enumeration: normal,
    // minimized, maximized. A hidden form only stores the state, and CMVisibleChanged applies it
    // through showCommand.
    static const int commands[] = {SW_RESTORE, SW_MINIMIZE, SW_SHOWMAXIMIZED};
    ShowWindow(FHandle, commands[Value]);
  }
}

void TCustomForm::SetAlphaBlend(bool Value) {
  if (Value == FAlphaBlend) return;
  FAlphaBlend = Value;
  applyLayered();
}

void TCustomForm::SetAlphaBlendValue(BYTE Value) {
  if (Value == FAlphaBlendValue) return;
  FAlphaBlendValue = Value;
  applyLayered();
}

// Acts only on top-level forms that have a window. Turning alpha blending on adds WS_EX_LAYERED
// and sets the 0 to 255 alpha value. Turning it off clears the bit only if it is set.
void TCustomForm::applyLayered() {
  if (!FHandle || FParent) return;
  LONG ex = GetWindowLong(FHandle, GWL_EXSTYLE);
  if (FAlphaBlend) {
    SetWindowLong(FHandle, GWL_EXSTYLE, ex | static_cast<LONG>(WS_EX_LAYERED));
    SetLayeredWindowAttributes(FHandle, 0, FAlphaBlendValue, LWA_ALPHA);
  } else if (ex & WS_EX_LAYERED) {
    SetWindowLong(FHandle, GWL_EXSTYLE, ex & ~static_cast<LONG>(WS_EX_LAYERED));
  }
}

void TCustomForm::recreate() { RecreateWnd(); }

void TCustomForm::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  adjustToControls();
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
  inherited::AlignControls(AControl, Rect);
  adjustToControls();
}

// Sizes the client area to the bottom-right edge of the visible, unaligned controls. E.g. controls
// at (8,8) sized 100x20 and at (8,40) sized 200x25 give a client area of max(108,208) by
// max(28,65), so 208x65. FAutoSizing stops the recursion through AlignControls while resizing.
// Nothing happens when no such control exists.
void TCustomForm::adjustToControls() {
  if (!FAutoSize || FAutoSizing || ComponentState().Contains(csLoading)) return;
  int width = 0, height = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() || c->Align() != alNone) continue;
    width = std::max(width, c->Left() + c->Width());
    height = std::max(height, c->Top() + c->Height());
  }
  if (width <= 0 || height <= 0) return;
  FAutoSizing = true;
  try {
    SetClientWidth(width);
    SetClientHeight(height);
  } catch (...) {
    FAutoSizing = false;
    throw;
  }
  FAutoSizing = false;
}

// With a window, the control that really has the focus wins, provided it belongs to this form;
// otherwise the last recorded active control is returned.
TWinControl* TCustomForm::ActiveControl() const {
  if (FHandle) {
    TWinControl* focused = FindControl(GetFocus());
    if (focused && focused != this && qv::classlib::GetParentForm(focused) == this) return focused;
  }
  return FActiveControl;
}

// The free notification keeps FActiveControl from pointing at a freed control. While loading, the
// choice is only recorded. The focus moves only if the form is active.
void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control == FActiveControl) return;
  if (FActiveControl) FActiveControl->RemoveFreeNotification(this);
  FActiveControl = Control;
  if (Control) Control->FreeNotification(this);
  if (ComponentState().Contains(csLoading)) return;
  if (FActive && Control && Control->CanFocus()) ::SetFocus(Control->Handle());
  if (Screen && Screen->FActiveForm == this) Screen->activeControlChanged();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FActiveControl) FActiveControl = nullptr;
  if (Operation == opRemove && AComponent == FFocusedControl) FFocusedControl = nullptr;
}

// Unlike SetActiveControl, this gives the control the focus even when the form is not active.
void TCustomForm::FocusControl(TWinControl* Control) {
  SetActiveControl(Control);
  if (Control && Control->CanFocus()) ::SetFocus(Control->Handle());
  if (Screen && Screen->FActiveForm == this) Screen->activeControlChanged();
}

// Throws for a hidden or disabled form. Otherwise it activates the window and focuses the active
// control, or the form itself when nothing in it holds the focus.
void TCustomForm::SetFocus() {
  if (!FVisible || !FEnabled) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetActiveWindow(Handle());
  if (FActiveControl && FActiveControl->CanFocus())
    ::SetFocus(FActiveControl->Handle());
  else if (GetFocus() != FHandle && !ActiveControl())
    ::SetFocus(FHandle);
}

// The difference between window and client size for the current styles, worked out without a
// window; it is zero for a child form or one with a parent window. For instance, with a 16 by 39
// frame a 320 by 240 form has a 304 by 201 client area.
void TCustomForm::frameSize(int& FrameWidth, int& FrameHeight) const {
  FrameWidth = FrameHeight = 0;
  if (FParent || ParentWindow()) return;
  DWORD ws = 0, ex = 0;
  formStyles(FBorderStyle, FBorderIcons, FFormStyle, FAlphaBlend, ws, ex);
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, ws, FALSE, ex);
  FrameWidth = r.right - r.left;
  FrameHeight = r.bottom - r.top;
}

// Without a window, the client area is the stored size minus the frame, clamped at zero.
TRect TCustomForm::ClientRect() {
  if (FHandle) return inherited::ClientRect();
  int fw, fh;
  frameSize(fw, fh);
  return {0, 0, std::max(FWidth - fw, 0), std::max(FHeight - fh, 0)};
}

// Without a window, the outer bounds become the client size plus the frame, keeping the position.
void TCustomForm::SetClientSize(int AWidth, int AHeight) {
  if (FHandle) {
    inherited::SetClientSize(AWidth, AHeight);
    return;
  }
  int fw, fh;
  frameSize(fw, fh);
  SetBounds(FLeft, FTop, AWidth + fw, AHeight + fh);
}

void TCustomForm::SetClientWidth(int Value) {
  // While loading, the value is also remembered so Loaded can apply it again through
  // applyClientSize once every property is in.
  if (ComponentState().Contains(csLoading)) FPendingClientWidth = Value;
  SetClientSize(Value, ClientHeight());
}

void TCustomForm::SetClientHeight(int Value) {
  if (ComponentState().Contains(csLoading)) FPendingClientHeight = Value;
  SetClientSize(ClientWidth(), Value);
}

void TCustomForm::applyClientSize() {
  // The border style may come after the client size in the resource.
  if (FPendingClientWidth < 0 && FPendingClientHeight < 0) return;
  // A value of -1 means nothing pending; only a missing dimension is taken from the current client
  // size.
  int w = FPendingClientWidth >= 0 ? FPendingClientWidth : ClientWidth();
  int h = FPendingClientHeight >= 0 ? FPendingClientHeight : ClientHeight();
  FPendingClientWidth = FPendingClientHeight = -1;
  SetClientSize(w, h);
}

// WS_VISIBLE is always stripped, so showing goes only through CMVisibleChanged. Child forms keep
// their control styles. Top-level forms get form styles and the application window as owner. The
// poDefault variants let the system pick position or size, and CreateWnd reads the result back.
void TCustomForm::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.Style &= ~static_cast<DWORD>(WS_VISIBLE);
  if (FParent || ParentWindow()) return;
  Params.Style &= ~static_cast<DWORD>(WS_CHILD | WS_GROUP | WS_TABSTOP);
  formStyles(FBorderStyle, FBorderIcons, FFormStyle, FAlphaBlend, Params.Style, Params.ExStyle);
  Params.WndParent = Application ? Application->Handle() : nullptr;
  Params.WindowClass.style |= CS_DBLCLKS;
  if (FPosition == poDefault || FPosition == poDefaultPosOnly) Params.X = Params.Y = CW_USEDEFAULT;
  if (FPosition == poDefault || FPosition == poDefaultSizeOnly) Params.Width = Params.Height = CW_USEDEFAULT;
}

void TCustomForm::CreateHandle() {
  // A form made with plain `new` reads its resource now.
  if (!FConstructed) construct(false);
  inherited::CreateHandle();
}

// Strict passes every exception on. Non-strict ignores only a missing resource, so a form built in
// code without a resource still completes construction.
void TCustomForm::construct(bool Strict) {
  if (Strict) {
    AfterConstruction();
    return;
  }
  try {
    AfterConstruction();
  } catch (EResNotFound&) {
  }
}

// Once a top-level window exists, its layered attributes and icon are applied to it.
void TCustomForm::CreateWnd() {
  inherited::CreateWnd();
  if (FParent || ParentWindow()) return;
  // Default places and sizes are the window's; take them over.
  if (FPosition != poDesigned) UpdateBounds();
  applyLayered();
  if (FIcon->Handle()) SendMessage(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FIcon->Handle()));
}

// Centres the form on the screen, the virtual desktop, the owner form or the main form; other
// positions leave the bounds alone. A centre form that is this form or has no window falls back to
// the screen. E.g. 320x240 on a 1920x1080 screen gives x = (1920-320)/2 = 800, y = (1080-240)/2 =
// 420, then clamped to the desktop's left and top.
void TCustomForm::applyPosition() {
  TCustomForm* center = nullptr;
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      break;
    case poOwnerFormCenter:
      center = dynamic_cast<TCustomForm*>(Owner());
      if (!center && Application) center = dynamic_cast<TCustomForm*>(Application->MainForm());
      break;
    case poMainFormCenter:
      if (Application) center = dynamic_cast<TCustomForm*>(Application->MainForm());
      break;
    default:
      return;
  }
  if (center == this || (center && !center->HandleAllocated())) center = nullptr;
  TRect area = FPosition == poDesktopCenter ? Screen->DesktopRect()
                                            : TRect{0, 0, Screen->Width(), Screen->Height()};
  if (center) area = center->BoundsRect();
  int x = area.left + (area.right - area.left - FWidth) / 2;
  int y = area.top + (area.bottom - area.top - FHeight) / 2;
  TRect desk = Screen->DesktopRect();
  if (x < desk.left) x = desk.left;
  if (y < desk.top) y = desk.top;
  SetBounds(x, y, FWidth, FHeight);
}

// Child forms behave as plain controls. Top-level forms ignore the change while loading, designing
// or destroying. Showing runs lazy construction, creates the window, positions it, fires OnShow
// under fsShowing, then shows the window in its stored state and activates it unless it is
// minimized.
void TCustomForm::CMVisibleChanged(TMessage& Message) {
  if (FParent || ParentWindow()) {
    inherited::CMVisibleChanged(Message);
    return;
  }
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning)) return;
  if (ComponentState().Contains(csDestroying)) return;
  if (FVisible) {
    if (!FConstructed) {
      construct(false);
      // Construction may already have shown the form through AfterConstruction's own
      // CM_VISIBLECHANGED, or OnCreate may have hidden it; either way nothing is left to do.
      if (!FVisible || (FHandle && IsWindowVisible(FHandle))) return;
    }
    HandleNeeded();
    applyPosition();
    FFormState.Include(fsShowing);
    DoShow();
    FFormState.Exclude(fsShowing);
    // OnShow may have hidden the form again, in which case the window is not shown.
    if (!FVisible || !FHandle) return;
    ShowWindow(FHandle, showCommand(FWindowState));
    if (FWindowState != wsMinimized && GetActiveWindow() != FHandle) SetActiveWindow(FHandle);
  } else {
    DoHide();
    if (FHandle) {
      bool wasActive = GetActiveWindow() == FHandle;
      ShowWindow(FHandle, SW_HIDE);
      // A form that was the active window when hidden is marked inactive, which fires
      // OnDeactivate.
      if (wasActive && FActive) setActive(false);
    }
  }
}

// Also raises an already visible form to the top of the z-order.
void TCustomForm::Show() {
  SetVisible(true);
  if (FHandle && FVisible) BringWindowToTop(FHandle);
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

// Inside ShowModal, Close only sets mrCancel, and the modal loop runs the close query. Otherwise
// OnCloseQuery may refuse and OnClose may choose the action, with caHide as default. For the main
// form, any action but caNone terminates the application.
void TCustomForm::Close() {
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

// Deletion is deferred through a posted CM_RELEASE, so a form can release itself from its own
// handlers. FReleased stops a second post. Handle() creates a window if none exists.
void TCustomForm::Release() {
  if (FReleased) return;
  FReleased = true;
  PostMessage(Handle(), CM_RELEASE, 0, 0);
}

// A refusing query or caNone resets the result to mrNone, which keeps the modal loop running.
// caFree releases the form, and the deletion waits until ShowModal has returned.
void TCustomForm::closeModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone)
    FModalResult = mrNone;
  else if (action == caFree)
    Release();
}

// Only a hidden, enabled, non-modal form can be shown modally.
TModalResult TCustomForm::ShowModal() {
  if (FVisible || !FEnabled || FFormState.Contains(fsModal))
    throw EInvalidOperation("Cannot make a visible window modal");
  // Another window's mouse capture is cancelled so a drag in progress does not go on under the
  // modal form.
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  FFormState.Include(fsModal);
  HWND previous = GetActiveWindow();
  // Handle() creates the form's window before the enumeration, so it is excluded; every other
  // visible, enabled window of that thread is disabled.
  DisabledWindows disabled{Handle(), {}};
  EnumThreadWindows(GetWindowThreadProcessId(FHandle, nullptr), &disableWindow, reinterpret_cast<LPARAM>(&disabled));
  // Enables only the windows it disabled that still exist, clears fsModal and gives activation
  // back to the previous window if it is still visible.
  auto restore = [&] {
    for (HWND h : disabled.list)
      if (IsWindow(h)) EnableWindow(h, TRUE);
    FFormState.Exclude(fsModal);
    if (previous && previous != FHandle && IsWindow(previous) && IsWindowVisible(previous))
      SetActiveWindow(previous);
  };
  FModalResult = mrNone;
  try {
    Show();
    // Each turn processes one message or idles. Termination cancels the dialog, and a set result
    // runs closeModal, which may reset it to mrNone and go on looping.
    do {
      Application->HandleMessage();
      if (Application->Terminated())
        FModalResult = mrCancel;
      else if (FModalResult != mrNone)
        closeModal();
    } while (FModalResult == mrNone);
    Hide();
  } catch (...) {
    // On an exception the form is hidden and the other windows enabled again before the exception
    // is passed on, so the application is not left disabled.
    if (FVisible) SetVisible(false);
    restore();
    throw;
  }
  TModalResult result = FModalResult;
  restore();
  // A release asked for while the loop ran waits for the caller's loop: the
  // form outlives ShowModal's return.
  if (FReleased) PostMessage(FHandle, CM_RELEASE, 0, 0);
  return result;
}

// Activation records fsActivated, makes this Screen's active form and picks the first tab stop if
// no control is active. It then focuses that control, fires OnActivate and reports the control
// change. Deactivation only fires OnDeactivate.
void TCustomForm::setActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (Value) {
    FFormState.Include(fsActivated);
    if (Screen) Screen->setActiveForm(this);
    // A form opens with its first tab stop focused, so typing goes somewhere.
    if (!FActiveControl && !ComponentState().Contains(csDesigning))
      SetActiveControl(FindNextControl(nullptr, true, true, false));
    if (FActiveControl && FActiveControl->CanFocus()) ::SetFocus(FActiveControl->Handle());
    Activate();
    if (Screen) Screen->activeControlChanged();
  } else {
    Deactivate();
  }
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

// Exceptions of these go to the application and the form goes on.
void TCustomForm::DoCreate() {
  try {
    if (OnCreate) OnCreate(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::BeforeDestruction() {
  // FDestroyDone makes the destroy sequence run once, although both the destructor and outside
  // callers may invoke it.
  if (FDestroyDone) return;
  FDestroyDone = true;
  Destroying();
  DoDestroy();
}

void TCustomForm::DoDestroy() {
  try {
    if (OnDestroy) OnDestroy(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::DoShow() {
  try {
    if (OnShow) OnShow(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::DoHide() {
  try {
    if (OnHide) OnHide(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

// Paint runs with the canvas bound to DC, so OnPaint handlers draw through the form's canvas.
void TCustomForm::PaintWindow(HDC DC) {
  static_cast<TControlCanvas*>(FCanvas)->PaintOn(DC, [this] { Paint(); });
}

void TCustomForm::WMPaint(TWMPaint& Message) {
  // csCustomPaint is set only around the inherited handling and cleared right after it.
  FControlState.Include(csCustomPaint);
  inherited::WMPaint(Message);
  FControlState.Exclude(csCustomPaint);
}

// Keeps FWindowState in step with the user minimizing, maximizing or restoring. A restore counts
// only while the window is visible, so size messages during hidden creation do not overwrite a
// stored state.
void TCustomForm::WMSize(TMessage& Message) {
  if (!FParent && !ParentWindow()) {
    if (Message.WParam == SIZE_MINIMIZED)
      FWindowState = wsMinimized;
    else if (Message.WParam == SIZE_MAXIMIZED)
      FWindowState = wsMaximized;
    else if (FHandle && IsWindowVisible(FHandle))
      FWindowState = wsNormal;
  }
  inherited::WMSize(Message);
}

// The KeyPress, KeyDown or KeyUp handlers may change the key or zero it. The changed value is
// written back into the message, and a zero key means the message is consumed. WM_CHAR is cut to a
// single byte.
bool TCustomForm::previewKey(MSG& Msg) {
  if (Msg.message == WM_CHAR) {
    char ch = static_cast<char>(Msg.wParam);
    KeyPress(ch);
    Msg.wParam = static_cast<BYTE>(ch);
    return ch == 0;
  }
  WORD key = static_cast<WORD>(Msg.wParam);
  TShiftState shift = KeyDataToShiftState(static_cast<LONG>(Msg.lParam));
  if (Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN)
    KeyDown(key, shift);
  else
    KeyUp(key, shift);
  Msg.wParam = key;
  return key == 0;
}

// Nothing is handled while Alt is down. Tab without Ctrl moves through tab stops, backwards with
// Shift. The arrows are reported as handled even with no active control, so they never reach the
// inherited dispatch.
bool TCustomForm::dialogKey(TMessage& Message) {
  if (GetKeyState(VK_MENU) < 0) return false;
  switch (Message.WParam) {
    case VK_TAB:
      if (GetKeyState(VK_CONTROL) < 0) return false;
      SelectNext(ActiveControl(), GetKeyState(VK_SHIFT) >= 0, true);
      Message.Result = 1;
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      // The arrows walk the focused control's siblings, tab stops or not:
      // the buttons of a radio group.
      if (TWinControl* active = ActiveControl(); active && active != this) {
        if (TWinControl* parent = active->Parent())
          parent->SelectNext(active, Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
        Message.Result = 1;
      }
      return true;
    default:
      return false;
  }
}

// WM_CLOSE and the system menu's close both go through Close, so the close query and OnClose
// apply, and neither reaches default handling. WM_QUERYENDSESSION is answered from CloseQuery.
// WM_ACTIVATE runs its default handling before the form's active state is updated.
void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE:
      Close();
      Message.Result = 0;
      return;
    case WM_SYSCOMMAND:
      if ((Message.WParam & 0xFFF0) == SC_CLOSE) {
        Close();
        Message.Result = 0;
        return;
      }
      break;
    case WM_QUERYENDSESSION:
      Message.Result = CloseQuery() ? TRUE : FALSE;
      return;
    case WM_ACTIVATE: {
      DefaultHandler(Message);
      setActive(LOWORD(Message.WParam) != WA_INACTIVE);
      return;
    }
    case CM_DIALOGKEY:
      if (dialogKey(Message)) return;
      break;
    case CM_FOCUSCHANGED: {
      // The control that took the focus is the one to give it back to.
      auto* control = reinterpret_cast<TWinControl*>(Message.LParam);
      if (control != FActiveControl) {
        if (FActiveControl) FActiveControl->RemoveFreeNotification(this);
        FActiveControl = control;
        if (control) control->FreeNotification(this);
      }
      // Entering is a control taking the focus from another of the form's,
      // not the form coming back to the front.
      if (control != FFocusedControl) {
        // The notification stays: the active control may share it.
        FFocusedControl = control;
        if (control) {
          control->FreeNotification(this);
          control->Perform(CM_ENTER);
        }
      }
      // The notification is passed on to the child controls before the screen is told of the
      // change.
      Broadcast(Message);
      Message.Result = 0;
      if (Screen && Screen->FActiveForm == this) Screen->activeControlChanged();
      return;
    }
    case CM_RELEASE:
      // Inside ShowModal the object must outlive the loop; ShowModal posts
      // the release again when it returns.
      if (FFormState.Contains(fsModal)) return;
      // Nothing touches a member after the delete; a release during ShowModal is posted again when
      // ShowModal returns.
      delete this;
      return;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// TScreen

namespace {

// Maps library cursor ids to system cursor resources; drag cursors use the arrow, and unknown ids
// return null so Cursors falls back to the default cursor.
LPCSTR standardCursor(int Index) {
  switch (Index) {
    case crDefault:
    case crArrow:
    case crDrag:
    case crMultiDrag: return IDC_ARROW;
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS:
    case crVSplit: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE:
    case crHSplit: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass:
    case crSQLWait: return IDC_WAIT;
    case crNoDrop:
    case crNo: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    default: return nullptr;
  }
}

}  // namespace

struct ScreenReset {
  static void run() {
    if (Screen) Screen->reset();
  }
};

// Creates the hint, icon and menu fonts and registers a cursor resolver so other code can get
// cursor handles by id.
TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
  FHintFont = new TFont();
  FIconFont = new TFont();
  FMenuFont = new TFont();
  for (TFont* f : {FHintFont, FIconFont, FMenuFont}) {
    f->SetName("Tahoma");
    f->SetHeight(-11);
  }
  // The resolver reads the global Screen at call time, so it returns null once the screen is gone.
  qv::classlib::setCursorResolver([](TCursor Cursor) { return Screen ? Screen->Cursors(Cursor) : nullptr; });
  qv::desktop::onReset(&ScreenReset::run);
}

TScreen::~TScreen() {
  if (Screen == this) {
    Screen = nullptr;
    qv::classlib::setCursorResolver(nullptr);
  }
  delete FHintFont;
  delete FIconFont;
  delete FMenuFont;
}

// Forms are forgotten, not deleted, and cached cursors are loaded again when next asked for.
void TScreen::reset() {
  FCustomForms.clear();
  FActiveForm = nullptr;
  FLastActiveControl = nullptr;
  FCursor = crDefault;
  FCursors.clear();
  OnActiveFormChange = nullptr;
  OnActiveControlChange = nullptr;
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

// The virtual screen covering all monitors; when the metrics report no size, the primary screen is
// used instead.
TRect TScreen::DesktopRect() const {
  int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (w <= 0 || h <= 0) return {0, 0, Width(), Height()};
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + w, y + h};
}

TRect TScreen::WorkAreaRect() const {
  RECT r{};
  if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0)) r = {0, 0, Width(), Height()};
  return r;
}

// Index counts only TForm entries: with the list [plain custom form, TForm A, TForm B], Forms(1)
// is B. Each call scans the list, and a negative or too large index throws.
TForm* TScreen::Forms(int Index) const {
  // Only the forms' classes tell TForms from other forms (the list is made
  // while their base constructor runs), so they are picked out here.
  int n = 0;
  for (TCustomForm* f : FCustomForms)
    if (auto* form = dynamic_cast<TForm*>(f); form && n++ == Index) return form;
  throw EListError("List index out of bounds (%d)", {Index});
}

TCustomForm* TScreen::CustomForms(int Index) const {
  if (Index < 0 || Index >= CustomFormCount()) throw EListError("List index out of bounds (%d)", {Index});
  return FCustomForms[static_cast<std::size_t>(Index)];
}

TForm* TScreen::ActiveForm() const { return dynamic_cast<TForm*>(FActiveForm); }

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

void TScreen::addForm(TCustomForm* Form) { FCustomForms.push_back(Form); }

int TScreen::FormCount() const {
  int n = 0;
  for (TCustomForm* f : FCustomForms)
    if (dynamic_cast<TForm*>(f)) ++n;
  return n;
}

void TScreen::removeForm(TCustomForm* Form) {
  FCustomForms.erase(std::remove(FCustomForms.begin(), FCustomForms.end(), Form), FCustomForms.end());
  // The last active control is only ever compared, never used: it may be gone.
  if (FActiveForm == Form) {
    FActiveForm = nullptr;
    FLastActiveControl = nullptr;
  }
}

// std::rotate moves the form to index 0 and keeps the others' order, e.g. [A, B, C] with C gives
// [C, A, B]; an unknown form leaves the list unchanged.
void TScreen::moveToFront(TCustomForm* Form) {
  auto it = std::find(FCustomForms.begin(), FCustomForms.end(), Form);
  if (it != FCustomForms.end()) std::rotate(FCustomForms.begin(), it, it + 1);
}

// The form moves to the front even when it is already active, while the event fires only on a real
// change.
void TScreen::setActiveForm(TCustomForm* Form) {
  if (Form) moveToFront(Form);
  if (Form == FActiveForm) return;
  FActiveForm = Form;
  if (OnActiveFormChange) OnActiveFormChange(this);
}

// Comparing with the last reported control makes OnActiveControlChange fire only when the control
// really changes.
void TScreen::activeControlChanged() {
  TWinControl* now = ActiveControl();
  if (now == FLastActiveControl) return;
  FLastActiveControl = now;
  if (OnActiveControlChange) OnActiveControlChange(this);
}

void TScreen::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  // A cursor other than crDefault is applied at once, whatever window is under the pointer.
  if (Value != crDefault) {
    ::SetCursor(Cursors(Value));
    return;
  }
  // Back to the controls' own cursors: the window under the pointer sets it.
  POINT p{};
  GetCursorPos(&p);
  HWND h = WindowFromPoint(p);
  if (!h) {
    ::SetCursor(Cursors(crDefault));
    return;
  }
  // Sends the same hit test and cursor query the system sends on a mouse move, so the window under
  // the pointer sets its own cursor again.
  LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
}

// Cached or overridden handles come first, so SetCursors entries take precedence. crNone gives
// null. Standard cursors are loaded once and cached, and unknown ids fall back to crDefault's
// cursor.
HCURSOR TScreen::Cursors(int Index) const {
  auto it = FCursors.find(Index);
  if (it != FCursors.end()) return it->second;
  if (Index == crNone) return nullptr;
  LPCSTR id = standardCursor(Index);
  if (!id) return Cursors(crDefault);
  HCURSOR h = LoadCursor(nullptr, id);
  FCursors[Index] = h;
  return h;
}

void TScreen::SetCursors(int Index, HCURSOR Handle) {
  if (Handle == nullptr) {
    // Clearing an entry gives the standard cursor back (the default one for
    // custom ids).
    FCursors.erase(Index);
    return;
  }
  FCursors[Index] = Handle;
  // A new handle for the cursor currently forced on the screen takes effect at once.
  if (Index == FCursor && FCursor != crDefault) ::SetCursor(Handle);
}

// --- hints ------------------------------------------------------------------
namespace {

// The control whose hint shows for Control: itself or the nearest parent
// with ShowHint.
TControl* hintControlOf(TControl* Control) {
  TControl* c = Control;
  while (c && !c->ShowHint()) c = c->Parent();
  // No hint control is reported for controls in design mode.
  if (c && c->ComponentState().Contains(csDesigning)) c = nullptr;
  return c;
}

// The first non-empty Hint from Control up its parents.
std::string hintOf(TControl* Control) {
  for (TControl* c = Control; c; c = c->Parent())
    if (!c->Hint().empty()) return c->Hint();
  return {};
}

}  // namespace

// Turning hints off cancels a pending or visible hint and frees the hint window; the next hint
// creates a new one.
void TApplication::SetShowHint(bool Value) {
  if (Value == FShowHint) return;
  FShowHint = Value;
  if (!Value) {
    CancelHint();
    delete FHintWindow;
    FHintWindow = nullptr;
  }
}

// The colour is stored for later hints and applied to an existing window; ActivateHint sets it
// again for each hint.
void TApplication::SetHintColor(TColor Value) {
  FHintColor = Value;
  if (FHintWindow) FHintWindow->SetColor(Value);
}

// OnHint fires only when the text changes, so moving between two controls with the same hint fires
// it once.
void TApplication::SetHint(const std::string& Value) {
  if (Value == FHint) return;
  FHint = Value;
  if (OnHint) OnHint(this);
}

// Null classes and classes that are not hint windows are ignored. The current window is freed so
// the next hint creates one of the new class.
void TApplication::SetHintWindowClass(TClass Value) {
  if (!Value || !Value->InheritsFrom(THintWindow::StaticClass())) return;
  CancelHint();
  delete FHintWindow;
  FHintWindow = nullptr;
  FHintWindowClass = Value;
}

// One timer serves both the show and the hide delay, and FHintTimerShows records which it is. The
// pause is raised to at least 1 ms for SetTimer.
void TApplication::startHintTimer(int Pause, bool Show) {
  stopHintTimer();
  FHintTimerShows = Show;
  FHintTimerRunning = SetTimer(Handle(), kHintTimer, static_cast<UINT>(std::max(Pause, 1)), nullptr) != 0;
  // A zero pause acts at once rather than a tick later.
  if (Pause <= 0) hintTimerExpired();
}

void TApplication::stopHintTimer() {
  // KillTimer is called only when the timer was started and the application window is still known.
  if (FHintTimerRunning && FHandle) KillTimer(FHandle, kHintTimer);
  FHintTimerRunning = false;
}

// On expiry a show timer shows the hint at the current cursor position, while a hide timer hides
// it.
void TApplication::hintTimerExpired() {
  stopHintTimer();
  if (FHintTimerShows) {
    POINT p{};
    GetCursorPos(&p);
    ActivateHint({p.x, p.y});
  } else {
    HideHint();
  }
}

// Only the window's handle is released; the object is kept for reuse.
void TApplication::HideHint() {
  if (FHintWindow) FHintWindow->ReleaseHandle();
}

// The full reset happens only when a hint control is set, and the timer is stopped in every case.
// Clearing FHintActive makes the next hint wait the full FHintPause.
void TApplication::CancelHint() {
  if (FHintControl) {
    HideHint();
    FHintControl = nullptr;
    FHintActive = false;
    FHintCursorRect = {0, 0, 0, 0};
  }
  stopHintTimer();
}

// A hint window that is going away is only forgotten, not deleted, while losing the hint control
// cancels the hint.
void TApplication::controlGone(TControl* Control) {
  if (Control == FHintWindow) {
    FHintWindow = nullptr;
    return;
  }
  if (Control == FHintControl) CancelHint();
}

// Unlike CancelHint this keeps FHintActive, so a control entered soon after shows its hint with
// the short pause.
void TApplication::HintMouseLeave(TControl* Control) {
  if (Control != FHintControl) return;
  stopHintTimer();
  HideHint();
  FHintControl = nullptr;
  FHintCursorRect = {0, 0, 0, 0};
}

// LParam holds signed client coordinates, which are turned into screen coordinates. The
// application hint is the long hint of the target or its nearest ancestor with one. The timer
// restarts only when the hint control changes or the pointer leaves the rectangle of the current
// hint. With the defaults the pause is 500 ms, or 50 ms while a hint is already active, and the
// control may adjust it.
void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
  if (!FShowHint || dynamic_cast<THintWindow*>(Control)) return;
  TPoint p = Control->ClientToScreen({static_cast<SHORT>(Message.LParamLo()), static_cast<SHORT>(Message.LParamHi())});
  TControl* target = FindDragTarget(p, true);
  SetHint(TControl::GetLongHint(hintOf(target)));
  TControl* hintControl = hintControlOf(target);
  if (!hintControl) {
    CancelHint();
    return;
  }
  if (hintControl != FHintControl || !PtInRect(&FHintCursorRect, p)) {
    int pause = FHintActive ? FHintShortPause : FHintPause;
    hintControl->Perform(CM_HINTSHOWPAUSE, FHintActive ? 1 : 0, reinterpret_cast<LPARAM>(&pause));
    FHintControl = hintControl;
    startHintTimer(pause, true);
  }
}

// Builds the hint description. The control may veto by answering CM_HINTSHOW with nonzero, and
// OnShowHint may edit the text or veto. The hint sits below the cursor by five eighths of the
// cursor height, e.g. 20 pixels for a 32-pixel cursor. A hint window of another class is replaced,
// with plain THintWindow as fallback when the class does not produce one.
void TApplication::ActivateHint(const TPoint& CursorPos) {
  stopHintTimer();
  FHintControl = hintControlOf(FindDragTarget(CursorPos, false));
  THintInfo info;
  if (FHintControl && FShowHint && FHintControl->ShowHint()) {
    info.HintControl = FHintControl;
    info.HintWindowClass = FHintWindowClass;
    info.HintPos = {CursorPos.x, CursorPos.y + GetSystemMetrics(SM_CYCURSOR) * 5 / 8};
    info.HintMaxWidth = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
    info.HintColor = FHintColor;
    info.CursorRect = FHintControl->ClientRect();
    info.CursorPos = FHintControl->ScreenToClient(CursorPos);
    info.HintStr = TControl::GetShortHint(hintOf(FHintControl));
    info.HideTimeout = FHintHidePause;
    bool canShow = FHintControl->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
    if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
    FHintActive = canShow && FHintControl;
    if (FHintActive && !info.HintStr.empty()) {
      if (!FHintWindow || FHintWindow->ClassType() != info.HintWindowClass) {
        delete FHintWindow;
        FHintWindow = nullptr;
        TClass cls = info.HintWindowClass ? info.HintWindowClass : FHintWindowClass;
        TObject* made = cls->Create(this);
        FHintWindow = dynamic_cast<THintWindow*>(made);
        if (!FHintWindow) {
          delete made;
          FHintWindow = new THintWindow(this);
        }
      }
      TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
      OffsetRect(&r, info.HintPos.x, info.HintPos.y);
      FHintWindow->SetColor(info.HintColor);
      FHintWindow->ActivateHint(r, info.HintStr);
      // Records the hint's text and screen position with the desktop recorder.
      qv::desktop::Recorder::record(
          "hint", {info.HintStr, std::to_string(FHintWindow->Left()), std::to_string(FHintWindow->Top())});
      TPoint origin = FHintControl->ClientOrigin();
      // The cursor rectangle is kept in screen coordinates, so HintMouseMessage does not restart
      // the timer while the pointer stays inside it.
      FHintCursorRect = info.CursorRect;
      OffsetRect(&FHintCursorRect, origin.x, origin.y);
      if (info.HideTimeout > 0) startHintTimer(info.HideTimeout, false);
      return;
    }
  }
  // With nothing to show, a positive reshow timeout tries again later; otherwise the hint is
  // cancelled.
  if (info.ReshowTimeout > 0)
    startHintTimer(info.ReshowTimeout, true);
  else
    CancelHint();
}

// GetActiveWindow is per thread, so this is true when any window of the calling thread is active.
bool TApplication::Active() const { return GetActiveWindow() != nullptr; }
