/*
 * Menu items, menus and popup menus built over platform menu handles, plus conversion between
 * shortcuts and their text. Each TMenuItem takes a 16-bit command id when constructed and enters
 * it in a process-wide table, so WM_COMMAND, WM_MEASUREITEM and WM_DRAWITEM arriving at the hidden
 * popup-list window can be routed back to the item by id. A TMenu owns a root item whose children
 * form the tree, and each Handle call rebuilds a platform menu from that tree through appendTo.
 * TPopupMenu shows that menu owned by the popup-list window, so its clicks and owner-draw requests
 * reach popupListProc.
 */
#include "platform/classlib/Menus.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/User.h"

namespace {

// A function-local static, built on first use, so items constructed during static initialisation
// still find it. The TMenuItem constructor adds entries and the destructor erases them.
std::map<UINT, TMenuItem*>& commands() {
  static std::map<UINT, TMenuItem*> table;
  return table;
}

// Command ids of the platform are 16 bits; 0 means no command.
UINT nextCommand() {
  // Counts up and wraps from 0xFFFF back to 1, skipping 0 and every id still in the table. For
  // example, after 0xFFFF with id 1 still held by a live item, the next id is 2.
  static UINT next = 0;
  do {
    next = next >= 0xFFFF ? 1 : next + 1;
  } while (commands().count(next));
  return next;
}

std::string lower(std::string s) {
  // The cast to unsigned char keeps std::tolower defined for chars with the high bit set.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Names for keys that are neither digits, letters nor F-keys; keyName searches this table
// linearly.
const std::pair<WORD, const char*> kKeyNames[] = {
    {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},     {VK_ESCAPE, "Esc"},   {VK_RETURN, "Enter"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"},  {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},       {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

// Digits and capital letters name themselves, and VK_F1 to VK_F1+11 become F1 to F12 (VK_F1+4
// gives "F5"). Any other key comes from the table, and an unnamed key gives an empty string, which
// callers treat as "no text".
std::string keyName(WORD key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F1 + 11) return "F" + std::to_string(key - VK_F1 + 1);
  for (const auto& [k, name] : kKeyNames)
    if (k == key) return name;
  return {};
}

// A canvas on a screen DC for measuring.
class ScreenCanvas {
 public:
  // The destructor detaches the canvas before releasing the DC, so the canvas never holds a
  // released handle.
  ScreenCanvas() : FDC(GetDC(nullptr)) { FCanvas.SetHandle(FDC); }
  ~ScreenCanvas() {
    FCanvas.SetHandle(nullptr);
    ReleaseDC(nullptr, FDC);
  }
  TCanvas* get() { return &FCanvas; }

 private:
  HDC FDC;
  TCanvas FCanvas;
};

// The window procedure of the popup-list window. It looks up the item by command id and hands the
// message to it. Ids with no item fall through to DefWindowProc.
LRESULT popupListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // A high word of 0 marks a WM_COMMAND sent from a menu rather than from an accelerator or a
      // control.
      if (HIWORD(wParam) == 0) {
        if (TMenuItem* item = TMenuItem::FindCommand(LOWORD(wParam))) {
          item->Click();
          return 0;
        }
      }
      break;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (mis && mis->CtlType == ODT_MENU) {
        if (TMenuItem* item = TMenuItem::FindCommand(mis->itemID)) {
          ScreenCanvas canvas;
          // The item starts from the size the platform proposes and may change it. Negative
          // results are clamped to 0 because the struct fields are unsigned.
          int w = static_cast<int>(mis->itemWidth), h = static_cast<int>(mis->itemHeight);
          item->MeasureItem(canvas.get(), w, h);
          mis->itemWidth = static_cast<UINT>(std::max(w, 0));
          mis->itemHeight = static_cast<UINT>(std::max(h, 0));
          return TRUE;
        }
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (dis && dis->CtlType == ODT_MENU) {
        if (TMenuItem* item = TMenuItem::FindCommand(dis->itemID)) {
          TCanvas canvas;
          canvas.SetHandle(dis->hDC);
          // Saving the DC lets RestoreDC undo any pen, brush or font changes made by the item's
          // drawing. The canvas is detached first so it does not keep the handle.
          const int saved = SaveDC(dis->hDC);
          // Translates the platform's ODS_ flags into a TOwnerDrawState one by one; other flags
          // are dropped.
          TOwnerDrawState state;
          if (dis->itemState & ODS_SELECTED) state.Include(odSelected);
          if (dis->itemState & ODS_GRAYED) state.Include(odGrayed);
          if (dis->itemState & ODS_DISABLED) state.Include(odDisabled);
          if (dis->itemState & ODS_CHECKED) state.Include(odChecked);
          const RECT& r = dis->rcItem;
          item->AdvancedDrawItem(&canvas, TRect{r.left, r.top, r.right, r.bottom}, state, false);
          canvas.SetHandle(nullptr);
          RestoreDC(dis->hDC, saved);
          return TRUE;
        }
      }
      break;
    }
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------------------
TShortCut ShortCut(WORD Key, TShiftState Shift) {
  // A key must fit the low byte. For example, 'S' (0x53) with Ctrl gives 0x53 | scCtrl.
  if (Key & 0xFF00) return scNone;
  TShortCut s = Key;
  if (Shift.Contains(ssShift)) s |= scShift;
  if (Shift.Contains(ssCtrl)) s |= scCtrl;
  if (Shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

void ShortCutToKey(TShortCut ShortCut, WORD& Key, TShiftState& Shift) {
  // Only the low byte is kept as the key, and Shift is rebuilt from scratch so earlier contents
  // are discarded.
  Key = ShortCut & 0xFF;
  Shift = {};
  if (ShortCut & scShift) Shift.Include(ssShift);
  if (ShortCut & scCtrl) Shift.Include(ssCtrl);
  if (ShortCut & scAlt) Shift.Include(ssAlt);
}

std::string ShortCutToText(TShortCut ShortCut) {
  // Modifiers are written in the order Shift, Ctrl, Alt, so 'S' with scCtrl|scShift gives
  // "Shift+Ctrl+S". A key with no name yields "" even when modifier bits are set.
  std::string name = keyName(ShortCut & 0xFF);
  if (name.empty()) return {};
  std::string out;
  if (ShortCut & scShift) out += "Shift+";
  if (ShortCut & scCtrl) out += "Ctrl+";
  if (ShortCut & scAlt) out += "Alt+";
  return out + name;
}

TShortCut TextToShortCut(const std::string& Text) {
  // Matching ignores case. The prefix loop repeats until no prefix matches, so "alt+ctrl+x" and
  // "ctrl+alt+x" give the same result, and a repeated prefix sets its bit only once.
  std::string rest = lower(Text);
  TShortCut mods = 0;
  for (bool found = true; found;) {
    found = false;
    for (auto [prefix, bit] : {std::pair<const char*, TShortCut>{"shift+", scShift}, {"ctrl+", scCtrl}, {"alt+", scAlt}}) {
      std::string p = prefix;
      // A prefix is stripped only if something follows it, so "ctrl+" alone stays unparsed and the
      // function returns 0.
      if (rest.compare(0, p.size(), p) == 0 && rest.size() > p.size()) {
        rest.erase(0, p.size());
        mods |= bit;
        found = true;
      }
    }
  }
  // Tries every key code from 1 to 0xFF against its name; for example "pgdn" matches VK_NEXT. Text
  // naming no key returns 0.
  for (WORD key = 1; key < 0x100; ++key)
    if (!keyName(key).empty() && lower(keyName(key)) == rest) return static_cast<TShortCut>(key | mods);
  return 0;
}

// Each single prefix character is dropped, a doubled prefix leaves one literal prefix character,
// and a trailing single prefix is dropped.
std::string StripHotkey(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == cHotkeyPrefix) {
      if (i + 1 < Text.size() && Text[i + 1] == cHotkeyPrefix) out += cHotkeyPrefix;
      else continue;
      ++i;
      continue;
    }
    out += Text[i];
  }
  return out;
}

// One hidden, zero-size popup window for the whole process. It is created on first use and created
// again when the old one is no longer a window or a desktop reset has cleared the handle. The
// class is registered only if GetClassInfoA does not already find it.
HWND qv::classlib::popupListWindow() {
  static HWND window = nullptr;
  static bool hooked = false;
  if (!hooked) {
    // A fresh desktop has none of the old windows; a handle kept across
    // could name a new window of someone else.
    qv::desktop::onReset([] { window = nullptr; });
    hooked = true;
  }
  if (window && IsWindow(window)) return window;
  const char* className = "QvPopupList";
  WNDCLASSA wc{};
  if (!GetClassInfoA(nullptr, className, &wc)) {
    wc.lpfnWndProc = popupListProc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
  }
  window = CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return window;
}

// ---------------------------------------------------------------------------
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(nextCommand()) {
  // Registration happens at construction, so a command can be routed to the item even before the
  // item is in any menu.
  commands()[FCommand] = this;
}

TMenuItem::~TMenuItem() {
  // Each child's destructor removes itself from FItems through FParent->Remove, which is what lets
  // this loop advance. The id is erased last so it can be reused.
  Destroying();
  while (!FItems.empty()) delete FItems.back();
  if (FParent) FParent->Remove(this);
  commands().erase(FCommand);
}

// Checking a radio item unchecks every sibling radio item with the same GroupIndex. It writes
// their FChecked directly, so no recursion occurs. Unchecking leaves the siblings alone.
void TMenuItem::SetChecked(bool Value) {
  FChecked = Value;
  if (Value && FRadioItem && FParent) {
    for (TMenuItem* other : FParent->FItems)
      if (other != this && other->FRadioItem && other->FGroupIndex == FGroupIndex) other->FChecked = false;
  }
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EMenuError("Menu index out of range");
  return FItems[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// A null item is ignored. An item that already has a parent must be removed first. Index may equal
// Count, which appends.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (Item == nullptr) return;
  if (Item->FParent != nullptr) throw EMenuError("Menu inserted twice");
  if (Index < 0 || Index > Count()) throw EMenuError("Menu index out of range");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

// Only deletes the item; the item's destructor takes it out of this list.
void TMenuItem::Delete(int Index) { delete Items(Index); }

// Unlinks the item without deleting it; an item that is not a child is ignored.
void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  Item->FParent = nullptr;
}

void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Hotkey prefixes and case are ignored on both sides, and the first match wins.
TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
  std::string want = lower(StripHotkey(ACaption));
  for (TMenuItem* item : FItems)
    if (lower(StripHotkey(item->FCaption)) == want) return item;
  return nullptr;
}

// Walks up to the root. Only a root created by TMenu has FMenu set, so a detached tree gives null.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->FParent) item = item->FParent;
  return item->FMenu;
}

TMenuItem* TMenuItem::FindCommand(UINT Command) {
  auto it = commands().find(Command);
  return it == commands().end() ? nullptr : it->second;
}

void TMenuItem::Click() {
  // A disabled item ignores the click entirely, OnClick included. AutoCheck toggles before the
  // handler runs, so the handler sees the new state.
  if (!FEnabled) return;
  if (FAutoCheck) SetChecked(!FChecked);
  if (OnClick) OnClick(this);
}

void TMenuItem::MeasureItem(TCanvas* ACanvas, int& Width, int& Height) {
  TMenu* menu = GetParentMenu();
  TCustomImageList* images = menu ? menu->Images() : nullptr;
  if (IsLine()) {
    Width = 10;
    Height = 8;
  } else {
    std::string text = StripHotkey(FCaption);
    std::string keys = ShortCutToText(FShortCut);
    // The left column holds the image or the check mark. With 16-pixel-wide images it is 22
    // pixels; text and shortcut text each add a 16-pixel gap.
    int column = images ? images->Width() + 6 : GetSystemMetrics(SM_CXMENUCHECK) + 4;
    Width = column + ACanvas->TextWidth(text) + 16 + (keys.empty() ? 0 : ACanvas->TextWidth(keys) + 16);
    Height = std::max(ACanvas->TextHeight("Wg") + 4, images ? images->Height() + 4 : GetSystemMetrics(SM_CYMENU));
  }
  // OnMeasureItem runs after the defaults are computed and may overwrite them.
  if (OnMeasureItem) OnMeasureItem(this, ACanvas, Width, Height);
}

void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel) {
  (void)TopLevel;
  // OnAdvancedDrawItem replaces all drawing. Failing that, OnDrawItem does, and receives only the
  // selected flag.
  if (OnAdvancedDrawItem) {
    OnAdvancedDrawItem(this, ACanvas, ARect, State);
    return;
  }
  bool selected = State.Contains(odSelected);
  if (OnDrawItem) {
    OnDrawItem(this, ACanvas, ARect, selected);
    return;
  }
  TMenu* menu = GetParentMenu();
  TCustomImageList* images = menu ? menu->Images() : nullptr;
  ACanvas->Brush()->SetColor(selected ? clHighlight : clMenu);
  ACanvas->FillRect(ARect);
  if (IsLine()) {
    // The etched separator's top edge sits one pixel above the vertical centre of the item.
    RECT line{ARect.left, ARect.top + (ARect.bottom - ARect.top) / 2 - 1, ARect.right, ARect.bottom};
    DrawEdge(ACanvas->Handle(), &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  int column = images ? images->Width() + 6 : GetSystemMetrics(SM_CXMENUCHECK) + 4;
  bool disabled = !FEnabled || State.Contains(odDisabled) || State.Contains(odGrayed);
  // An image shows only for an in-range index; otherwise a checked item draws a check or a radio
  // bullet in the column.
  if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
    images->Draw(ACanvas, ARect.left + 3, ARect.top + (ARect.bottom - ARect.top - images->Height()) / 2, FImageIndex,
                 !disabled);
  } else if (FChecked) {
    RECT check{ARect.left, ARect.top, ARect.left + column, ARect.bottom};
    DrawFrameControl(ACanvas->Handle(), &check, DFC_MENU, FRadioItem ? DFCS_MENUBULLET : DFCS_MENUCHECK);
  }
  ACanvas->Brush()->SetStyle(bsClear);
  // Grey wins over selection, so a disabled selected item still draws grey text.
  ACanvas->Font()->SetColor(disabled ? clGrayText : selected ? clHighlightText : clMenuText);
  RECT text{ARect.left + column + 2, ARect.top, ARect.right - 4, ARect.bottom};
  std::string caption = FCaption;
  // DrawText is called without DT_NOPREFIX, so it handles the hotkey prefix. The shortcut is
  // right-aligned in the same rectangle.
  DrawText(ACanvas->Handle(), caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  std::string keys = ShortCutToText(FShortCut);
  if (!keys.empty()) DrawText(ACanvas->Handle(), keys.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  ACanvas->Brush()->SetStyle(bsSolid);
}

TComponent* TMenuItem::GetParentComponent() const {
  // Items directly under a menu's root report the menu, so the hidden root never appears as a
  // parent.
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (FParent) FParent->Remove(this);
  if (auto* item = dynamic_cast<TMenuItem*>(Value)) item->Add(this);
  else if (auto* menu = dynamic_cast<TMenu*>(Value)) menu->Items()->Add(this);
}

void TMenuItem::GetChildren(const qv::classlib::TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  for (TMenuItem* item : FItems) Proc(item);
}

// Recurses into submenus. Invisible items are skipped, so positions in the platform menu can
// differ from FItems indices. The item pointer is stored in dwItemData.
void TMenuItem::appendTo(HMENU Menu, bool OwnerDraw) {
  for (TMenuItem* item : FItems) {
    if (!item->FVisible) continue;
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA;
    mii.wID = item->FCommand;
    mii.dwItemData = reinterpret_cast<ULONG_PTR>(item);
    std::string text = item->FCaption;
    if (item->IsLine()) {
      mii.fType = MFT_SEPARATOR;
    } else {
      std::string keys = ShortCutToText(item->FShortCut);
      if (!keys.empty()) text += "\t" + keys;
      mii.fMask |= MIIM_STRING;
      // The string stays alive until InsertMenuItemA runs later in this same iteration.
      mii.dwTypeData = text.data();
      mii.cch = static_cast<UINT>(text.size());
      if (OwnerDraw) mii.fType |= MFT_OWNERDRAW;
      if (item->FRadioItem) mii.fType |= MFT_RADIOCHECK;
      if (item->FChecked) mii.fState |= MFS_CHECKED;
      if (!item->FEnabled) mii.fState |= MFS_GRAYED;
      if (item->FDefault) mii.fState |= MFS_DEFAULT;
      if (!item->FItems.empty()) {
        HMENU sub = CreatePopupMenu();
        item->appendTo(sub, OwnerDraw);
        mii.fMask |= MIIM_SUBMENU;
        mii.hSubMenu = sub;
      }
    }
    InsertMenuItemA(Menu, static_cast<UINT>(GetMenuItemCount(Menu)), TRUE, &mii);
  }
}

// ---------------------------------------------------------------------------
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

TMenu::~TMenu() {
  Destroying();
  // Deleting the root deletes the whole item tree.
  delete FItems;
  if (FHandle) DestroyMenu(FHandle);
}

void TMenu::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  // Free notification lets Notification clear FImages when the image list is destroyed.
  if (FImages) FImages->FreeNotification(this);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

HMENU TMenu::Handle() {
  // Rebuilt on every call, destroying the previous menu, so a handle obtained earlier becomes
  // invalid at the next call.
  if (FHandle) DestroyMenu(FHandle);
  FHandle = IsPopup() ? CreatePopupMenu() : CreateMenu();
  FItems->appendTo(FHandle, FOwnerDraw);
  return FHandle;
}

TMenuItem* TMenu::FindItem(UINT Command) const {
  // Narrows the process-wide lookup to items in this menu's tree.
  TMenuItem* item = TMenuItem::FindCommand(Command);
  return item && item->GetParentMenu() == this ? item : nullptr;
}

bool TMenu::DispatchCommand(UINT Command) {
  TMenuItem* item = FindItem(Command);
  if (item == nullptr) return false;
  item->Click();
  return true;
}

void TMenu::GetChildren(const qv::classlib::TGetChildProc& Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

// ---------------------------------------------------------------------------
TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
  if (FPopupComponent == Value) return;
  if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = Value;
  if (FPopupComponent) FPopupComponent->FreeNotification(this);
}

void TPopupMenu::Popup(int X, int Y) {
  FPopupPoint = {X, Y};
  // OnPopup runs before Handle() builds the menu, so item changes made in the handler appear in
  // the shown menu.
  if (OnPopup) OnPopup(this);
  static const UINT kAlign[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
  // kAlign is indexed by FAlignment. The popup-list window owns the menu, so the chosen command
  // reaches popupListProc.
  TrackPopupMenu(Handle(), kAlign[FAlignment] | TPM_RIGHTBUTTON, X, Y, 0, qv::classlib::popupListWindow(), nullptr);
}
