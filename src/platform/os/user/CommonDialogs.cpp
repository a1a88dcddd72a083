/*
 * Implements the open and save file dialogs and the folder browser on top of window modules that
 * run each modal dialog. runFileDialog checks the caller's OPENFILENAMEA, chooses a starting
 * folder and title, records the dialog, and fills a FileDialogSpec. Its accept callback can reject
 * a choice and keep the dialog open. After the window returns, it writes the path, its offsets,
 * flags and file title back into the structure. Errors go into a per-thread value that
 * CommDlgExtendedError reports; it is cleared at the start of each file dialog.
 */
#include "platform/os/user/CommonDialogs.h"

#include <cctype>
#include <cstring>
#include <strings.h>
#include <optional>
#include <string>

#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Files.h"
#include "platform/os/kernel/Paths.h"
#include "platform/os/user/FileDialogWindow.h"
#include "platform/os/user/FolderBrowserWindow.h"
#include "platform/os/user/MessageBox.h"
#include "platform/os/user/Window.h"

namespace {

thread_local DWORD t_dialogError = 0;

// langId is compared with 1031. text() returns the second string, converted by qv::os::ansi, when
// that matches, and the first otherwise.
bool german() { return qv::desktop::profile().langId == 1031; }
std::string text(const char* en, const char8_t* de) { return german() ? qv::os::ansi(de) : std::string(en); }

// Joins the filter's double-NUL list with '|'. "Text\0*.txt\0All\0*.*\0\0" becomes
// "Text|*.txt|All|*.*". A null filter gives an empty string.
std::string filterText(LPCSTR filter) {
  std::string out;
  if (filter == nullptr) return out;
  for (const char* p = filter; *p; p += std::strlen(p) + 1) {
    if (!out.empty()) out += '|';
    out += p;
  }
  return out;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The buffer is zeroed, so a failed call yields an empty string rather than garbage.
std::string currentFolder() {
  char buf[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof buf, buf);
  return buf;
}

bool isFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFile(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Gives the index just past the last '\' or '/', or 0 when there is none. "C:\dir\a.txt" gives 7.
size_t nameStart(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? 0 : slash + 1;
}

BOOL runFileDialog(LPOPENFILENAMEA ofn, bool save) {
  t_dialogError = 0;
  if (ofn == nullptr) {
    t_dialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  // Both the full structure size and the shorter size that ends before pvReserved are accepted;
  // any other size fails with CDERR_STRUCTSIZE.
  if (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400) {
    t_dialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    t_dialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  // The preset name is read no further than nMaxFile, so an unterminated buffer is not overrun.
  std::string preset(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  std::string folder;
  // The starting folder is lpstrInitialDir when it is non-empty, else the preset's folder, else
  // the current directory.
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) folder = ofn->lpstrInitialDir;
  else if (!folderOf(preset).empty()) folder = folderOf(preset);
  else folder = currentFolder();
  std::string title = ofn->lpstrTitle ? ofn->lpstrTitle
                                       : save ? text("Save As", u8"Speichern unter")
                                              : text("Open", u8"Öffnen");
  qv::desktop::Recorder::record(save ? "savedialog" : "opendialog", {title, folder, filterText(ofn->lpstrFilter)});

  // A choice the dialog refuses (a missing file, a declined overwrite) is
  // told or asked in a message box and leaves the dialog open.
  qv::os::user::FileDialogSpec spec;
  spec.owner = ofn->hwndOwner;
  spec.title = title;
  spec.folder = folder;
  spec.name = preset.substr(nameStart(preset));
  spec.save = save;
  // Description and pattern strings are read in pairs. A trailing description with no pattern
  // string gets an empty pattern and ends the loop.
  if (ofn->lpstrFilter)
    for (const char* p = ofn->lpstrFilter; *p;) {
      std::string description = p;
      p += description.size() + 1;
      std::string patterns = *p ? p : "";
      if (*p) p += patterns.size() + 1;
      spec.filters.emplace_back(description, patterns);
    }
  // nFilterIndex is 1-based, while the spec counts from 0. An index of 0 selects the first filter.
  spec.filterIndex = ofn->nFilterIndex > 0 ? ofn->nFilterIndex - 1 : 0;
  std::string path;
  // Runs for each candidate path. Returning false keeps the dialog open, and path keeps the last
  // candidate seen, which is the one written back after an accept.
  spec.accept = [&](const std::string& chosen) {
    path = chosen;
    size_t start = nameStart(path);
    // A name without an extension takes the default one; the open dialog
    // keeps a file that exists as typed.
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && path.find('.', start) == std::string::npos &&
        (save || !isFile(path)))
      path += std::string(".") + ofn->lpstrDefExt;
    // Either flag requires the folder part of the path to exist.
    if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !isFolder(folderOf(path))) {
      MessageBoxA(ofn->hwndOwner, (path + text("\nThe path does not exist.", u8"\nDer Pfad existiert nicht.")).c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
      return false;
    }
    if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !isFile(path)) {
      MessageBoxA(ofn->hwndOwner, (path + text("\nFile not found.", u8"\nDatei nicht gefunden.")).c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
      return false;
    }
    // No is the default: a replace needs a Yes.
    if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && isFile(path)) {
      std::string prompt = path + text(" already exists.\nDo you want to replace it?",
                                        u8" ist bereits vorhanden.\nMöchten Sie sie ersetzen?");
      if (MessageBoxA(ofn->hwndOwner, prompt.c_str(), title.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    }
    return true;
  };
  const std::optional<std::string> chosen = qv::os::user::runFileDialogWindow(spec);
  // The filter index the person ended on is written back even when the dialog is cancelled.
  if (!spec.filters.empty()) ofn->nFilterIndex = static_cast<DWORD>(spec.filterIndex + 1);
  if (!chosen) return FALSE;

  // The path plus its NUL must fit. For "C:\a.txt" (8 characters) and nMaxFile 8, 9 is needed, so
  // the call fails and stores 9 in the first two bytes.
  if (path.size() + 1 > ofn->nMaxFile) {
    // The needed size goes into the buffer's first two bytes.
    if (ofn->nMaxFile >= 2) {
      WORD need = static_cast<WORD>(path.size() + 1 > 0xFFFF ? 0xFFFF : path.size() + 1);
      std::memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    t_dialogError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  size_t start = nameStart(path);
  // A dot counts only inside the name part. For "C:\my.dir\file" the dot lies before start, so
  // nFileExtension points at the terminating NUL and ext is empty.
  size_t dot = path.find_last_of('.');
  ofn->nFileOffset = static_cast<WORD>(start);
  ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= start ? dot + 1 : path.size());
  std::string ext = dot != std::string::npos && dot >= start ? path.substr(dot + 1) : std::string();
  // The flag is set when the extension differs from lpstrDefExt, ignoring case, and is cleared
  // otherwise, including when there is no default.
  if (ofn->lpstrDefExt && strcasecmp(ext.c_str(), ofn->lpstrDefExt) != 0) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  else ofn->Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::string name = path.substr(start);
    // The file title is cut to nMaxFileTitle - 1 characters so that the NUL always fits.
    size_t n = name.size() < ofn->nMaxFileTitle - 1 ? name.size() : ofn->nMaxFileTitle - 1;
    std::memcpy(ofn->lpstrFileTitle, name.c_str(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  // The current directory changes to the chosen file's folder unless OFN_NOCHANGEDIR is set.
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryA(folderOf(path).c_str());
  return TRUE;
}


}  // namespace

// Both calls run the same code; only the title, the recording name and the save-only checks
// differ.
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return runFileDialog(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return runFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return t_dialogError; }

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info) {
  if (info == nullptr) return nullptr;
  qv::os::user::FolderBrowserSpec spec;
  spec.owner = info->hwndOwner;
  spec.title = info->lpszTitle ? info->lpszTitle : "";
  // A root item list is turned into a path and used as the browser's initial selection. If the
  // conversion fails, no selection is preset.
  if (info->pidlRoot) {
    char buf[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListA(info->pidlRoot, buf)) spec.selection = buf;
  }
  HWND window = nullptr;
  // The window handle is kept for selectionChanged, which stays silent until BFFM_INITIALIZED has
  // been sent.
  spec.initialized = [&](HWND hwnd) {
    window = hwnd;
    if (info->lpfn) info->lpfn(hwnd, BFFM_INITIALIZED, 0, info->lParam);
  };
  spec.selectionChanged = [&](const std::string& path) {
    if (!info->lpfn || !window) return;
    // Each change builds a fresh item list for the callback and frees it right after, so the
    // callback must not keep it.
    LPITEMIDLIST list = qv::os::itemListFromPath(path);
    info->lpfn(window, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list), info->lParam);
    ILFree(list);
  };
  const std::optional<std::string> chosen = qv::os::user::runFolderBrowserWindow(spec);
  if (!chosen) return nullptr;
  const std::string& path = *chosen;
  if (info->pszDisplayName) {
    std::string name = path.substr(nameStart(path));
    // A path ending in a separator, such as "C:\", has an empty last part, so the whole path is
    // shown. Names are cut to MAX_PATH - 1 characters plus the NUL.
    if (name.empty()) name = path;
    if (name.size() > MAX_PATH - 1) name.resize(MAX_PATH - 1);
    std::memcpy(info->pszDisplayName, name.c_str(), name.size() + 1);
  }
  // A new list is returned on each success; the caller owns it.
  return qv::os::itemListFromPath(path);
}
