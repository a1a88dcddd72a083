/*
 * Provides text-only clipboard calls backed by a file, clipboard.txt in the Windows folder under
 * the profile's C: root. Process-wide state records whether the clipboard is open, its owner, and
 * the block last handed out. Callers must open it first; Empty, Set and Get each fail with
 * ERROR_CLIPBOARD_NOT_OPEN otherwise, and Close frees any block Get returned. Set writes the text
 * to a fresh file and renames it over the old one, while Get reads the whole file into new global
 * memory. The qv::os helpers wrap an open, one call and a close.
 */
#include "platform/os/user/Clipboard.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/desktop/Profile.h"
#include "platform/os/kernel/LastError.h"
#include "platform/os/kernel/Memory.h"

namespace {

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50L
#endif

// One instance serves the whole process, so a second OpenClipboard in this process fails until
// CloseClipboard. Other programs share only the file.
struct ClipboardState {
  bool open = false;
  HWND owner = nullptr;
  // What GetClipboardData handed out; freed when the clipboard closes.
  HGLOBAL given = nullptr;
};

// A function-local static, so the state exists before the first clipboard call, whichever call
// that is.
ClipboardState& state() {
  static ClipboardState s;
  return s;
}

std::filesystem::path clipboardFile() {
  return std::filesystem::path(qv::desktop::cDriveRoot()) / "Windows" / "clipboard.txt";
}

// Called by CloseClipboard, by EmptyClipboard and before each new GetClipboardData allocation. A
// block from Get therefore stays valid only until one of these runs.
void releaseGiven() {
  if (state().given) GlobalFree(state().given);
  state().given = nullptr;
}

bool requireOpen() {
  if (state().open) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// A missing file is reported as false, so GetClipboardData returns null when nothing has been
// copied yet. The bytes are taken as they are, with no decoding.
bool readText(std::string& text) {
  std::ifstream in(clipboardFile(), std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return true;
}

// Written to a fresh file and renamed over the old one, so a reader in
// another program never sees half a text.
bool writeText(const std::string& text) {
  std::error_code ec;
  const std::filesystem::path file = clipboardFile();
  // A failure here is ignored; it shows up as a failed open of the temporary file just below.
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path fresh = file.string() + ".new";
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) return false;
  }
  // The rename is the step that replaces the text, so a failure leaves the previous clipboard.txt
  // in place and returns false.
  std::filesystem::rename(fresh, file, ec);
  return !ec;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  // Opening twice, even from the same caller, is refused with ERROR_ACCESS_DENIED.
  if (state().open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  state().open = true;
  state().owner = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  if (!requireOpen()) return FALSE;
  releaseGiven();
  state().open = false;
  state().owner = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!requireOpen()) return FALSE;
  releaseGiven();
  std::error_code ec;
  // A missing file already means an empty clipboard, so an error from remove is ignored and the
  // call still succeeds.
  std::filesystem::remove(clipboardFile(), ec);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (!requireOpen()) return nullptr;
  // Only CF_TEXT with a non-null handle is accepted. Any other format fails with
  // ERROR_NOT_SUPPORTED.
  if (format != CF_TEXT || data == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto mem = static_cast<HGLOBAL>(data);
  const SIZE_T size = GlobalSize(mem);
  const char* p = static_cast<const char*>(GlobalLock(mem));
  if (p == nullptr) return nullptr;
  // strnlen stops at the block's size, so a block with no NUL still yields its whole contents. A
  // 5-byte block "abc\0\0" yields "abc".
  const std::string text(p, strnlen(p, size));
  GlobalUnlock(mem);
  if (!writeText(text)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // The clipboard owns the memory now; its copy is the file.
  GlobalFree(mem);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!requireOpen()) return nullptr;
  std::string text;
  if (format != CF_TEXT || !readText(text)) return nullptr;
  // The previous handout is freed only after the read succeeds, so a failed read leaves it valid.
  releaseGiven();
  // One extra byte holds the terminating NUL that the memcpy below copies from c_str().
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (mem == nullptr) return nullptr;
  char* p = static_cast<char*>(GlobalLock(mem));
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(mem);
  state().given = mem;
  return mem;
}

// Needs no open clipboard; it only checks that the file exists.
BOOL IsClipboardFormatAvailable(UINT format) {
  std::error_code ec;
  return format == CF_TEXT && std::filesystem::exists(clipboardFile(), ec) ? TRUE : FALSE;
}

namespace qv::os {

bool clipboardText(std::string& text) {
  if (!OpenClipboard(nullptr)) return false;
  HANDLE data = GetClipboardData(CF_TEXT);
  if (data) {
    // The text is copied out before CloseClipboard, because closing frees the block that
    // GetClipboardData returned.
    text = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(data)));
    GlobalUnlock(static_cast<HGLOBAL>(data));
  }
  CloseClipboard();
  return data != nullptr;
}

bool setClipboardText(const std::string& text) {
  if (!OpenClipboard(nullptr)) return false;
  // Clears the file first, so a failed write leaves the clipboard empty rather than holding the
  // old text.
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  bool done = false;
  if (mem) {
    std::memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    done = SetClipboardData(CF_TEXT, mem) != nullptr;
    // The block is freed here only when SetClipboardData did not take it over.
    if (!done) GlobalFree(mem);
  }
  CloseClipboard();
  return done;
}

}  // namespace qv::os
