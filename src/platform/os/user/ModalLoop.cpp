/*
 * Shared pieces of the window manager's modal windows: class registration, system fonts, a classic
 * push button and shell icon drawn with GDI, and the loop that runs a window modally. A caller
 * registers its class, finds the owner's root with dialogOwner, creates a hidden window with
 * createDialogWindow and hands it to runModalWindow, which pumps messages until the caller's
 * done() holds. Recorded answers reach the window through takeAnswer, once at the start and again
 * each time the Recorder's listener posts kAnswerWaiting. Under a virtual clock with no script
 * running, the loop ends as unanswered instead of waiting.
 */
#include "platform/os/user/ModalLoop.h"

#include <cctype>

#include "platform/desktop/Clock.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/User.h"

namespace qv::os::user {
namespace {

// Posted to a modal window when an answer of its kind may be waiting.
constexpr UINT kAnswerWaiting = WM_USER + 0x7F0;

// Reads one font of the non-client metrics through the member pointer `which`, and falls back to
// an 11-pixel Tahoma when the metrics can't be read; the caller owns and deletes the font.
HFONT fontOf(LOGFONTA NONCLIENTMETRICSA::*which) {
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return CreateFontIndirect(&(ncm.*which));
  return CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
}

}  // namespace

char mnemonicOf(const std::string& caption) {
  // The bound i + 1 < size ignores a trailing lone '&'. A doubled "&&" is a literal ampersand and
  // both characters are skipped, so "a&&b&c" answers 'c' and "Save &As" answers 'a'.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

void registerSystemClass(const char* name, WNDPROC proc, UINT style) {
  WNDCLASSEXA wc{};
  // Returns early when a class of this name already exists, so a caller may call this before every
  // window it creates.
  if (GetClassInfoEx(nullptr, name, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

HFONT createMessageFont() { return fontOf(&NONCLIENTMETRICSA::lfMessageFont); }
HFONT createMenuFont() { return fontOf(&NONCLIENTMETRICSA::lfMenuFont); }

void paintPushButton(HDC dc, RECT r, const std::string& label, bool isDefault, bool focused, bool down,
                     bool enabled) {
  if (isDefault) {
    // The default button's black frame, its face one pixel inside.
    HBRUSH black = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, &r, black);
    DeleteObject(black);
    InflateRect(&r, -1, -1);
  }
  // A pressed face is flat, the face colour framed in the shadow colour, instead of the raised
  // frame control.
  if (down) {
    HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &r, shadow);
    DeleteObject(shadow);
  } else {
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
  RECT text = r;
  if (down) OffsetRect(&text, 1, 1);
  SetBkMode(dc, TRANSPARENT);
  // Disabled text is drawn twice: a highlight copy one pixel down and right, then the shadow copy
  // over it, which gives the embossed look.
  if (!enabled) {
    RECT light = text;
    OffsetRect(&light, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &light, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
  DrawText(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (focused) {
    // The focus rectangle sits three pixels inside the face, and inside the default frame too,
    // since r was already shrunk.
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

bool nobodyToAnswer() {
  return qv::desktop::Clock::isVirtual() && !qv::desktop::Recorder::scriptRunning();
}

HWND dialogOwner(HWND owner) { return owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr; }

HWND createDialogWindow(const char* className, const std::string& caption, int clientWidth, int clientHeight,
                        HWND owner, DWORD extraExStyle) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | extraExStyle;
  RECT frame{0, 0, clientWidth, clientHeight};
  // Grows the client size to the window size for this style, so the client area comes out exactly
  // clientWidth by clientHeight; for example, a 366-pixel-wide window on a 1024-pixel screen lands
  // at x = 329. Without WS_VISIBLE the window stays hidden.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  return CreateWindowExA(exStyle, className, caption.c_str(), style, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                         (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, owner, nullptr, nullptr, nullptr);
}

HDC beginDialogPaint(HWND hwnd, PAINTSTRUCT& ps, HFONT font, HGDIOBJ& oldFont) {
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // The caller selects oldFont back before EndPaint; `font` itself stays the caller's to delete.
  oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  return dc;
}

// A folder icon or a page, 16 x 16.
void drawShellIcon(HDC dc, int x, int y, bool folder) {
  HPEN pen = CreatePen(PS_SOLID, 1, folder ? RGB(128, 96, 0) : RGB(96, 96, 96));
  HBRUSH brush = CreateSolidBrush(folder ? RGB(255, 216, 96) : RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  if (folder) {
    Rectangle(dc, x + 1, y + 3, x + 7, y + 6);
    Rectangle(dc, x + 1, y + 5, x + 15, y + 14);
  } else {
    Rectangle(dc, x + 3, y + 1, x + 13, y + 15);
    MoveToEx(dc, x + 5, y + 5, nullptr);
    LineTo(dc, x + 11, y + 5);
    MoveToEx(dc, x + 5, y + 8, nullptr);
    LineTo(dc, x + 11, y + 8);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

ModalEnd runModalWindow(HWND window, HWND owner, const std::string& answerKind, const std::string& caption,
                        const std::function<bool()>& done, const std::function<void()>& takeAnswer) {
  HWND focusBefore = GetFocus();
  // The owner is disabled only if it was enabled, and only then enabled again, so a nested modal
  // window leaves an already disabled owner as it found it.
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetActiveWindow(window);
  SetFocus(window);
  UpdateWindow(window);
  // The listener is added before the first takeAnswer, so an answer arriving between the two still
  // posts kAnswerWaiting; answers queued earlier are taken by that first call.
  const int listener = qv::desktop::Recorder::addAnswerListener([window, answerKind](const std::string& kind) {
    if (kind == answerKind) PostMessage(window, kAnswerWaiting, 0, 0);
  });
  takeAnswer();
  ModalEnd end = ModalEnd::Done;
  MSG m;
  while (!done()) {
    // Messages are drained first; the unanswered check and WaitMessage run only once the queue is
    // empty, so nothing already waiting is skipped when the loop gives up.
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // The quit message is posted again so the outer message loop ends as well.
        PostQuitMessage(static_cast<int>(m.wParam));
        end = ModalEnd::Quit;
        break;
      }
      // Only the post aimed at this window counts, and it is never dispatched.
      if (m.message == kAnswerWaiting && m.hwnd == window) {
        takeAnswer();
        continue;
      }
      TranslateMessage(&m);
      DispatchMessage(&m);
      continue;
    }
    if (nobodyToAnswer()) {
      qv::desktop::Recorder::record("unanswered", {caption});
      end = ModalEnd::Unanswered;
      break;
    }
    WaitMessage();
  }
  qv::desktop::Recorder::removeAnswerListener(listener);
  // The owner is enabled before the window is destroyed, so activation can go back to it.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  DestroyWindow(window);
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  // The control that had the focus gets it back, as the owner's activation
  // gives it on the platform.
  if (focusBefore && IsWindow(focusBefore)) SetFocus(focusBefore);
  return end;
}

}  // namespace qv::os::user
