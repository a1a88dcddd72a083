/*
 * Starts documents, URLs and programs, copies files, and maps special folders to fixed paths on
 * the C: drive. ShellExecuteA and ShellExecuteExA go through run, which records each call and
 * hands it to execute. execute sorts the target into URL, folder, program or document, and checks
 * documents with hasVerb: HKEY_CLASSES_ROOT first, then the stock tables. SHFileOperationA first
 * expands and checks every source into a list of items, then copies each one with copyOne, which
 * asks before it replaces a file. Item id lists hold one tagged path, which SHGetPathFromIDListA
 * reads back.
 */
#include "platform/os/kernel/Shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Files.h"
#include "platform/os/kernel/LastError.h"
#include "platform/os/kernel/Paths.h"
#include "platform/os/kernel/Registry.h"

// Passed to posix_spawnp so that xdg-open inherits this process's environment.
extern char** environ;

namespace qv::os {
namespace {

// Success code for execute; ShellExecuteExA treats any result of 32 or below as failure, so this
// must stay above 32.
constexpr int kShellOk = 42;

// A function-local static holds the hook from setReplaceQuestion; while it is null, copyOne takes
// the scripted answer instead.
ReplaceQuestion& replaceQuestion() {
  static ReplaceQuestion ask = nullptr;
  return ask;
}

// Rows are searched with strstr for " ext ", which is why every list has a blank at each end: "
// jpg " finds the image row, while "jp", searched as " jp ", finds nothing.
struct StockType {
  const char* extensions;  // blank-separated, with a blank at each end
  const char* defaultVerb;
  const char* verbs;
};

// What a stock desktop opens without further software.
constexpr StockType kStock[] = {
    {" htm html shtml mht mhtml url hta xml ", "open", " open print edit "},
    {" txt log ini inf nfo ", "open", " open print "},
    {" rtf doc wri ", "open", " open print "},
    {" bmp dib jpg jpeg jpe gif png tif tiff ico ", "open", " open print "},
    {" wav mid midi rmi avi mpg mpeg mp3 wma wmv asf ", "play", " play open "},
    {" chm hlp ", "open", " open "},
    {" zip ", "open", " open explore "},
};

// Fallback schemes, used only when the registry has no shell key for the scheme.
constexpr const char* kUrlSchemes[] = {"http", "https", "ftp", "mailto", "file", "news", "nntp", "about", "res"};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The dot must come after the last separator: "C:\dir.d\file" gives "" and "a\b.TXT" gives "txt";
// a trailing dot also gives "".
std::string extensionOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return lower(path.substr(dot + 1));
}

// "scheme:..." with a scheme longer than a drive letter.
std::optional<std::string> urlScheme(const std::string& s) {
  size_t colon = s.find(':');
  if (colon == std::string::npos || colon < 2) return std::nullopt;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.') || (i == 0 && !std::isalpha(c))) return std::nullopt;
  }
  return lower(s.substr(0, colon));
}

// Reads the unnamed default value; *exists reports only that the key opened, even when the value
// is missing or not a string. strnlen is bounded by the returned size, so a value without a NUL is
// not overread.
std::string regDefault(HKEY root, const std::string& sub, bool* exists) {
  HKEY k = nullptr;
  *exists = false;
  if (RegOpenKeyEx(root, sub.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "";
  *exists = true;
  char buf[512];
  DWORD size = sizeof buf, type = 0;
  std::string out;
  if (RegQueryValueEx(k, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ))
    out.assign(buf, strnlen(buf, std::min<DWORD>(size, sizeof buf)));
  RegCloseKey(k);
  return out;
}

// Whether a document type (extension or URL scheme) has the verb; an empty
// verb asks for the default one.
bool hasVerb(const std::string& type, bool isScheme, const std::string& verb) {
  // For an extension the class is the default of ".ext"; for a scheme the scheme is the class, and
  // exists becomes true only if its shell key is present.
  bool exists = false;
  std::string progId = isScheme ? type : regDefault(HKEY_CLASSES_ROOT, "." + type, &exists);
  if (isScheme) regDefault(HKEY_CLASSES_ROOT, type + "\\shell", &exists);
  if (!progId.empty() && exists) {
    bool shellExists = false;
    std::string def = regDefault(HKEY_CLASSES_ROOT, progId + "\\shell", &shellExists);
    // An empty verb takes the class's shell default, else "open"; a default of "play" makes an
    // empty verb check shell\play.
    std::string v = verb.empty() ? (def.empty() ? "open" : def) : verb;
    bool verbExists = false;
    regDefault(HKEY_CLASSES_ROOT, progId + "\\shell\\" + v, &verbExists);
    return verbExists;
  }
  // Without a registry class, a listed scheme allows only the default verb or "open".
  if (isScheme) {
    for (const char* s : kUrlSchemes)
      if (type == s) return verb.empty() || verb == "open";
    return false;
  }
  // The first stock row that holds the extension decides; verbs are matched with blanks around
  // them, as extensions are.
  for (const auto& t : kStock) {
    if (!std::strstr(t.extensions, (" " + type + " ").c_str())) continue;
    return verb.empty() || std::strstr(t.verbs, (" " + verb + " ").c_str());
  }
  return false;
}

// Executable extensions decide by name alone; a file without an extension is a program only if it
// is a regular host file with the user execute bit; any other extension makes it a document.
bool isProgramFile(const std::string& windowsPath, const std::string& host) {
  std::string ext = extensionOf(windowsPath);
  if (ext == "exe" || ext == "com" || ext == "bat" || ext == "cmd" || ext == "pif" || ext == "scr") return true;
  if (!ext.empty()) return false;
  struct stat sb;
  return ::stat(host.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && (sb.st_mode & S_IXUSR);
}

// Does nothing unless the profile has a host desktop; xdg-open is found through PATH and reaped on
// a detached thread so no zombie remains. A failed spawn is ignored, and callers still report
// success.
void handToDesktop(const std::string& target) {
  if (!qv::desktop::profile().hostDesktop) return;
  std::string prog = "xdg-open";
  std::string arg = target;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) {
    std::thread([pid] {
      int st;
      while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
}

// Unlisted errors become SE_ERR_ACCESSDENIED; the bad-format codes become ERROR_BAD_FORMAT, which
// errorFromSe turns into ERROR_BAD_EXE_FORMAT.
int seFromError(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
      return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
      return SE_ERR_ACCESSDENIED;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_BAD_FORMAT:
      return ERROR_BAD_FORMAT;
    case ERROR_NOT_ENOUGH_MEMORY:
      return SE_ERR_OOM;
    default:
      return SE_ERR_ACCESSDENIED;
  }
}

// Used for SetLastError after ShellExecuteExA fails; an unknown code gives ERROR_SUCCESS.
DWORD errorFromSe(int code) {
  switch (code) {
    case SE_ERR_FNF:
      return ERROR_FILE_NOT_FOUND;
    case SE_ERR_PNF:
      return ERROR_PATH_NOT_FOUND;
    case SE_ERR_ACCESSDENIED:
      return ERROR_ACCESS_DENIED;
    case SE_ERR_OOM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ERROR_BAD_FORMAT:
      return ERROR_BAD_EXE_FORMAT;
    case SE_ERR_NOASSOC:
      return ERROR_NO_ASSOCIATION;
    default:
      return ERROR_SUCCESS;
  }
}

int execute(const std::string& verbIn, const std::string& file, const std::string& params, const std::string& dir,
            bool asFolder, HANDLE* process) {
  const std::string verb = lower(verbIn);
  if (file.empty()) return SE_ERR_FNF;
  if (auto scheme = urlScheme(file)) {
    if (!hasVerb(*scheme, true, verb)) return SE_ERR_NOASSOC;
    handToDesktop(file);
    return kShellOk;
  }
  // A relative name counts from the given folder, then from the current one.
  std::optional<std::string> host;
  std::string windowsPath;
  // Relative means no drive letter and no leading separator: "sub\a.txt" is relative, "C:\a.txt"
  // and "\a.txt" are not. file is not empty here, so file[0] exists.
  const bool relative = !(file.size() >= 2 && file[1] == ':') && file[0] != '\\' && file[0] != '/';
  std::vector<std::string> tries;
  // With dir "C:\work" and file "a.txt" the tries are "C:\work\a.txt", then "a.txt"; a separator
  // is added only when dir has none at its end.
  if (relative && !dir.empty()) tries.push_back(dir + (dir.back() == '\\' || dir.back() == '/' ? "" : "\\") + file);
  tries.push_back(file);
  for (const auto& t : tries) {
    auto h = toHostPath(t);
    struct stat sb;
    if (h && ::stat(h->c_str(), &sb) == 0) {
      host = h;
      windowsPath = t;
      break;
    }
  }
  // Only bare names without separators reach the program search; the quotes keep a name with
  // blanks as one token.
  if (!host && relative && file.find_first_of("\\/") == std::string::npos) {
    // A bare program name is searched for as the platform searches programs.
    DWORD err = 0;
    if (auto h = findProgram("\"" + file + "\"", nullptr, &err)) {
      host = h;
      windowsPath = toWindowsPath(*h);
    }
  }
  // The error comes from the first candidate; when it resolves, missingPathError tells a missing
  // file from a missing folder.
  if (!host) {
    DWORD err = 0;
    auto h = resolveHostPath(tries.front(), &err);
    return seFromError(h ? missingPathError(*h) : err);
  }
  struct stat sb;
  ::stat(host->c_str(), &sb);
  // Folders accept only an empty verb, "open" or "explore".
  if (S_ISDIR(sb.st_mode) || asFolder) {
    if (!verb.empty() && verb != "open" && verb != "explore") return SE_ERR_NOASSOC;
    handToDesktop(*host);
    return kShellOk;
  }
  if (isProgramFile(windowsPath, *host)) {
    // "runas" is accepted and runs exactly like "open".
    if (!verb.empty() && verb != "open" && verb != "runas") return SE_ERR_NOASSOC;
    std::string full = fullWindowsPath(windowsPath).value_or(windowsPath);
    // The full path is quoted and params are appended unchanged.
    std::string cmd = "\"" + full + "\"" + (params.empty() ? "" : " " + params);
    std::string folder;
    // A given folder must exist as a host directory, or the call fails with SE_ERR_PNF before
    // anything is spawned; an empty dir passes an empty folder.
    if (!dir.empty()) {
      auto d = toHostPath(dir);
      struct stat ds;
      if (!d || ::stat(d->c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) return SE_ERR_PNF;
      folder = *d;
    }
    // process receives the handle only when the caller passed a non-null pointer.
    if (!spawnProgram(*host, cmd, folder, process)) return seFromError(GetLastError());
    return kShellOk;
  }
  if (!hasVerb(extensionOf(windowsPath), false, verb)) return SE_ERR_NOASSOC;
  handToDesktop(*host);
  return kShellOk;
}

// Null strings become empty. Every call is recorded with its show value and its result, whatever
// the outcome; show is otherwise unused.
int run(LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show, bool asFolder, HANDLE* process) {
  std::string v = verb ? verb : "", f = file ? file : "", p = params ? params : "", d = dir ? dir : "";
  int result = execute(v, f, p, d, asFolder, process);
  qv::desktop::Recorder::record("shell", {v, f, p, d, std::to_string(show), std::to_string(result)});
  return result;
}

// Splits a list of NUL-ended names ended by one more NUL: "a\0b\0\0" gives {"a","b"}; null gives
// an empty list.
std::vector<std::string> nameList(LPCSTR list) {
  std::vector<std::string> out;
  if (!list) return out;
  for (const char* p = list; *p; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

// Only the last component is checked: "C:\d?r\x" has no wildcard.
bool hasWildcard(const std::string& s) {
  size_t cut = s.find_last_of("\\/");
  return s.find_first_of("*?", cut == std::string::npos ? 0 : cut + 1) != std::string::npos;
}

// "C:\a\b.txt" gives "b.txt"; a name without separators is returned whole.
std::string nameOf(const std::string& windowsPath) {
  size_t cut = windowsPath.find_last_of("\\/");
  return cut == std::string::npos ? windowsPath : windowsPath.substr(cut + 1);
}

// "C:\a\b.txt" gives "C:\a"; a name without separators gives "".
std::string folderOf(const std::string& windowsPath) {
  size_t cut = windowsPath.find_last_of("\\/");
  return cut == std::string::npos ? "" : windowsPath.substr(0, cut);
}

// One job is shared by the whole operation and its recursion; aborted, set on "cancel", stops both
// the folder loops and SHFileOperationA.
struct CopyJob {
  FILEOP_FLAGS flags;
  bool aborted = false;
};

// 0, or the error that stopped the copy.
DWORD copyOne(CopyJob& job, const std::string& from, const std::string& to) {
  // Folders are copied recursively and skipped silently under FOF_FILESONLY; a missing target
  // folder is created. A folder that FindFirstFileA cannot list counts as copied.
  if (directoryExists(from)) {
    if (job.flags & FOF_FILESONLY) return 0;
    if (!directoryExists(to) && !CreateDirectoryA(to.c_str(), nullptr)) return GetLastError();
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((from + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    DWORD err = 0;
    do {
      std::string n = fd.cFileName;
      // continue in a do-while jumps to the condition, so FindNextFileA still advances.
      if (n == "." || n == "..") continue;
      err = copyOne(job, from + "\\" + n, to + "\\" + n);
    } while (!err && !job.aborted && FindNextFileA(h, &fd));
    FindClose(h);
    return err;
  }
  // A file may not replace a folder.
  if (directoryExists(to)) return ERROR_ACCESS_DENIED;
  if (fileExists(to)) {
    // The hook answers first, else the next scripted answer, else "yes"; the answer is recorded.
    // Only "no" and "cancel" are special; any other answer replaces the file.
    if (!(job.flags & FOF_NOCONFIRMATION)) {
      const std::string target = fullWindowsPath(to).value_or(to);
      std::string answer = replaceQuestion()
                               ? replaceQuestion()(target)
                               : lower(qv::desktop::Recorder::popAnswer("shellconfirm").value_or("yes"));
      qv::desktop::Recorder::record("shellconfirm", {"replace", target, answer});
      if (answer == "no") return 0;
      if (answer == "cancel") {
        job.aborted = true;
        return ERROR_CANCELLED;
      }
    }
    // The read-only flag is cleared so that CopyFileA can overwrite the target.
    DWORD attrs = GetFileAttributesA(to.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesA(to.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY);
  }
  // FALSE lets CopyFileA overwrite an existing target.
  return CopyFileA(from.c_str(), to.c_str(), FALSE) ? 0 : GetLastError();
}

// The shell's own error box for a failed copy.
void reportCopyError(const std::string& source, DWORD error) {
  qv::desktop::Recorder::record("shellerror", {"copy", source, std::to_string(error)});
}

// Creates every missing level on the host; errors are ignored, and a path with no host form is
// skipped.
void makeFolders(const std::string& windowsPath) {
  if (auto h = toHostPath(windowsPath)) {
    std::error_code ec;
    std::filesystem::create_directories(*h, ec);
  }
}

}  // namespace

// CSIDL_FLAG_CREATE is masked off, so CSIDL_APPDATA|CSIDL_FLAG_CREATE (0x801A) gives the same
// path; per-user folders use the profile's user name.
std::string specialFolder(int csidl) {
  const std::string user = "C:\\Documents and Settings\\" + qv::desktop::profile().userName;
  const std::string all = "C:\\Documents and Settings\\All Users";
  switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      return user + "\\Desktop";
    case CSIDL_PROGRAMS:
      return user + "\\Start Menu\\Programs";
    case CSIDL_PERSONAL:
      return user + "\\My Documents";
    case CSIDL_FAVORITES:
      return user + "\\Favorites";
    case CSIDL_STARTUP:
      return user + "\\Start Menu\\Programs\\Startup";
    case CSIDL_RECENT:
      return user + "\\Recent";
    case CSIDL_SENDTO:
      return user + "\\SendTo";
    case CSIDL_STARTMENU:
      return user + "\\Start Menu";
    case CSIDL_MYMUSIC:
      return user + "\\My Documents\\My Music";
    case CSIDL_FONTS:
      return "C:\\WINDOWS\\Fonts";
    case CSIDL_TEMPLATES:
      return user + "\\Templates";
    case CSIDL_COMMON_DESKTOPDIRECTORY:
      return all + "\\Desktop";
    case CSIDL_APPDATA:
      return user + "\\Application Data";
    case CSIDL_LOCAL_APPDATA:
      return user + "\\Local Settings\\Application Data";
    case CSIDL_COMMON_APPDATA:
      return all + "\\Application Data";
    case CSIDL_WINDOWS:
      return "C:\\WINDOWS";
    case CSIDL_SYSTEM:
      return "C:\\WINDOWS\\system32";
    case CSIDL_PROGRAM_FILES:
      return "C:\\Program Files";
    case CSIDL_MYPICTURES:
      return user + "\\My Documents\\My Pictures";
    case CSIDL_PROFILE:
      return user;
    case CSIDL_COMMON_DOCUMENTS:
      return all + "\\Documents";
    default:
      return "";
  }
}

namespace {
// sizeof includes the NUL, so the tag takes 7 bytes and its NUL ends the match in
// SHGetPathFromIDListA.
constexpr char kPathItemTag[] = "QVPATH";
}

// For "C:\x" (4 chars): item = 2 + 7 + 4 + 1 = 14, and the allocation is 16, with the final zero
// USHORT ending the list.
LPITEMIDLIST itemListFromPath(const std::string& windowsPath) {
  // One item (size, tag, path, NUL) and the empty item that ends the list.
  const size_t item = sizeof(USHORT) + sizeof kPathItemTag + windowsPath.size() + 1;
  // cb is a USHORT, so an item above 0xFFFF bytes cannot be encoded.
  if (item > 0xFFFF) return nullptr;
  // Allocated with malloc so that ILFree's free matches.
  auto* bytes = static_cast<BYTE*>(std::malloc(item + sizeof(USHORT)));
  if (!bytes) return nullptr;
  USHORT cb = static_cast<USHORT>(item);
  std::memcpy(bytes, &cb, sizeof cb);
  std::memcpy(bytes + sizeof cb, kPathItemTag, sizeof kPathItemTag);
  std::memcpy(bytes + sizeof cb + sizeof kPathItemTag, windowsPath.c_str(), windowsPath.size() + 1);
  std::memset(bytes + item, 0, sizeof(USHORT));
  return reinterpret_cast<LPITEMIDLIST>(bytes);
}

// Passing null restores the scripted fallback.
void setReplaceQuestion(ReplaceQuestion ask) { replaceQuestion() = ask; }

}  // namespace qv::os

using namespace qv::os;

// *list stays null on any failure; the folder is created before the list is built.
HRESULT SHGetSpecialFolderLocation(HWND, int csidl, LPITEMIDLIST* list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  std::string f = specialFolder(csidl);
  if (f.empty()) return E_INVALIDARG;
  makeFolders(f);
  *list = itemListFromPath(f);
  return *list ? S_OK : E_OUTOFMEMORY;
}

// The path buffer must hold MAX_PATH bytes. cb must exceed the header and the tag must match;
// strnlen bounds the read to cb - head, and a path of MAX_PATH or more fails with path left empty.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path) {
  if (!list || !path) return FALSE;
  path[0] = '\0';
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb;
  std::memcpy(&cb, bytes, sizeof cb);
  const size_t head = sizeof cb + sizeof kPathItemTag;
  if (cb <= head || std::memcmp(bytes + sizeof cb, kPathItemTag, sizeof kPathItemTag) != 0) return FALSE;
  const char* p = reinterpret_cast<const char*>(bytes + head);
  size_t n = strnlen(p, cb - head);
  if (n >= MAX_PATH) return FALSE;
  std::memcpy(path, p, n);
  path[n] = '\0';
  return TRUE;
}

// free(nullptr) does nothing, so a null list is fine.
void ILFree(LPITEMIDLIST list) { std::free(list); }

// The code is returned as an HINSTANCE; it is no module.
HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCommand) {
  int r = run(verb, file, parameters, directory, showCommand, false, nullptr);
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(r));
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  // cbSize must equal this struct's size exactly.
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Needs both the mask and the class "folder", compared without case.
  bool asFolder = (info->fMask & SEE_MASK_CLASSNAME) && info->lpClass && lower(info->lpClass) == "folder";
  // An item id list names the file when no file name is given.
  LPCSTR file = info->lpFile;
  char listPath[MAX_PATH] = {};
  // The id list is used only when the file name is null or empty; listPath stays alive until run
  // returns.
  if ((info->fMask & SEE_MASK_IDLIST) && info->lpIDList && (!file || !*file)) {
    if (!SHGetPathFromIDListA(static_cast<LPCITEMIDLIST>(info->lpIDList), listPath)) {
      info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_FNF));
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    file = listPath;
  }
  HANDLE process = nullptr;
  int r = run(info->lpVerb, file, info->lpParameters, info->lpDirectory, info->nShow, asFolder,
              (info->fMask & SEE_MASK_NOCLOSEPROCESS) ? &process : nullptr);
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(r));
  info->hProcess = process;
  // 32 or below is failure; the last error comes from errorFromSe.
  if (r <= 32) {
    SetLastError(errorFromSe(r));
    return FALSE;
  }
  return TRUE;
}

// Supports FO_COPY only. It works in two phases: expand and check every source into items, then
// copy them in order. fAnyOperationsAborted is reset first.
int SHFileOperationA(LPSHFILEOPSTRUCTA op) {
  if (!op) return ERROR_INVALID_PARAMETER;
  op->fAnyOperationsAborted = FALSE;
  if (op->wFunc != FO_COPY) return ERROR_NOT_SUPPORTED;
  std::vector<std::string> from = nameList(op->pFrom), to = nameList(op->pTo);
  if (from.empty()) return ERROR_INVALID_PARAMETER;
  // Multiple targets need both the flag and more than one target; with a single target the flag is
  // ignored.
  const bool multi = (op->fFlags & FOF_MULTIDESTFILES) && to.size() > 1;
  if (multi && to.size() != from.size()) return ERROR_INVALID_PARAMETER;
  // With no targets, copies go into the current directory.
  std::string dest = to.empty() ? currentDirectory() : to[0];

  // Sources with their wildcards expanded; each checked before anything is copied.
  struct Item {
    std::string source;
    std::string target;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < from.size(); ++i) {
    // Relative sources are made full so that folderOf and nameOf work on full paths.
    std::string src = fullWindowsPath(from[i]).value_or(from[i]);
    std::string target = multi ? to[i] : dest;
    std::vector<std::string> matched;
    if (hasWildcard(src)) {
      WIN32_FIND_DATAA fd;
      HANDLE h = FindFirstFileA(src.c_str(), &fd);
      if (h != INVALID_HANDLE_VALUE) {
        do {
          std::string n = fd.cFileName;
          if (n != "." && n != "..") matched.push_back(folderOf(src) + "\\" + n);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
      }
      if (matched.empty()) continue;  // a pattern that finds nothing copies nothing
    } else {
      // A missing plain source stops the whole operation before anything is copied.
      if (!fileExists(src) && !directoryExists(src)) {
        if (!(op->fFlags & FOF_NOERRORUI)) reportCopyError(src, ERROR_FILE_NOT_FOUND);
        return ERROR_FILE_NOT_FOUND;
      }
      matched.push_back(src);
    }
    // Into an existing folder, or (one plain source) to that name, or into a
    // new folder for several.
    const bool oneName = multi || (from.size() == 1 && !hasWildcard(src));
    const bool intoFolder = directoryExists(target) || !oneName;
    for (const auto& m : matched)
      items.push_back({m, intoFolder ? target + (target.back() == '\\' ? "" : "\\") + nameOf(m) : target});
    if (!oneName || !directoryExists(target)) makeFolders(oneName ? folderOf(target) : target);
  }
  // One job for all items, so "cancel" on one stops the rest.
  CopyJob job{op->fFlags};
  for (const auto& it : items) {
    DWORD err = copyOne(job, it.source, it.target);
    // Cancel is checked before the error, so a cancel returns ERROR_CANCELLED and sets
    // fAnyOperationsAborted.
    if (job.aborted) {
      op->fAnyOperationsAborted = TRUE;
      return static_cast<int>(ERROR_CANCELLED);
    }
    if (err) {
      if (!(op->fFlags & FOF_NOERRORUI)) reportCopyError(it.source, err);
      return static_cast<int>(err);
    }
  }
  return 0;
}

// The create flag is ignored: the folder is always made. The path is truncated to MAX_PATH - 1
// characters and always NUL-ended.
BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL) {
  std::string f = specialFolder(csidl);
  if (f.empty() || !path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  makeFolders(f);
  std::strncpy(path, f.c_str(), MAX_PATH - 1);
  path[MAX_PATH - 1] = '\0';
  return TRUE;
}

HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE, DWORD, LPSTR path) {
  if (!path) return E_INVALIDARG;
  // Cleared first so that a failure leaves an empty string.
  path[0] = '\0';
  return SHGetSpecialFolderPathA(hwnd, path, csidl, TRUE) ? S_OK : E_INVALIDARG;
}
