/*
 * Implements the platform's ANSI file calls on host folders using POSIX calls. Each path entry
 * point first goes through resolveOrFail, which sets the last error when a path does not resolve;
 * errno failures are mapped to platform codes after that. Open files and directory listings are
 * stored as FileObject and FindObject through addHandle, and later calls get them back with
 * handleAs. Whole-file writes and copies are written to a hidden temporary sibling and then
 * renamed over the target, so a reader sees either the old file or the complete new one. Read-only
 * is taken from the owner write bit, and hidden from a leading dot.
 */
#include "platform/os/kernel/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/desktop/Clock.h"
#include "platform/desktop/WriteStop.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/LastError.h"
#include "platform/os/kernel/Paths.h"
#include "platform/os/kernel/SysInfo.h"

namespace qv::os {
namespace {

// Owns a host descriptor and the access granted when it was opened. The destructor closes the
// descriptor and, for delete-on-close, unlinks the host path, so deletion happens when the last
// shared reference to the handle object goes away.
class FileObject : public KernelObject {
 public:
  FileObject(int fd, std::string host, bool canRead, bool canWrite, bool deleteOnClose)
      : fd_(fd), host_(std::move(host)), read_(canRead), write_(canWrite), deleteOnClose_(deleteOnClose) {}
  ~FileObject() override {
    ::close(fd_);
    if (deleteOnClose_) ::unlink(host_.c_str());
  }
  int fd() const { return fd_; }
  bool canRead() const { return read_; }
  bool canWrite() const { return write_; }

 private:
  // Closed only by the destructor; the accessors below hand out the raw descriptor without giving
  // up ownership.
  int fd_;
  // Kept only so that delete-on-close can unlink the same host path when the object is destroyed.
  std::string host_;
  bool read_, write_, deleteOnClose_;
};

// Holds a finished search: FindFirstFileA fills entries with every matching, stat'ed and sorted
// entry up front, and next indexes the entry that FindNextFileA returns next.
class FindObject : public KernelObject {
 public:
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

// When h is not a file handle, returns null and sets ERROR_INVALID_HANDLE, so callers only test
// the pointer and return.
std::shared_ptr<FileObject> fileOf(HANDLE h) {
  auto f = handleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// A null path fails with ERROR_INVALID_PARAMETER. Otherwise the error code from resolveHostPath
// becomes the last error, so an empty result lets callers return at once.
std::optional<std::string> resolveOrFail(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  DWORD err = 0;
  auto host = resolveHostPath(path, &err);
  if (!host) SetLastError(err);
  return host;
}

FILETIME toFileTime(const struct timespec& ts) {
  // 100-ns intervals since 1601-01-01.
  ULONGLONG t =
      (static_cast<ULONGLONG>(ts.tv_sec) + 11644473600ull) * 10000000ull + static_cast<ULONGLONG>(ts.tv_nsec) / 100;
  // Worked value: tv_sec 0 and tv_nsec 0 give 116444736000000000; the low 32 bits go in the first
  // field and the high 32 bits in the second.
  return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

// Only the owner write bit is checked, so a mode of 0244 is writable here and 0444 is read-only.
bool isReadOnly(const struct stat& sb) { return (sb.st_mode & S_IWUSR) == 0; }

// A directory gets DIRECTORY, any other entry gets ARCHIVE, and READONLY and HIDDEN are then added
// on top.
DWORD attributesOf(const struct stat& sb, const std::string& name) {
  DWORD a = S_ISDIR(sb.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (isReadOnly(sb)) a |= FILE_ATTRIBUTE_READONLY;
  // The size test excludes "." and the comparison excludes "..", so ".profile" is hidden while "."
  // and ".." are not.
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a;
}

// Trailing slashes are removed first, but a lone "/" is kept: "/a/b/" gives "b", "/" gives "/",
// and "x" gives "x".
std::string baseName(const std::string& host) {
  std::string h = host;
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  size_t s = h.rfind('/');
  return s == std::string::npos ? h : h.substr(s + 1);
}

// Uses the same trimming as baseName: "/a/b/" gives "/a", "/a" gives "/", and "x" gives ".".
std::string parentOf(const std::string& host) {
  std::string h = host;
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  size_t s = h.rfind('/');
  if (s == std::string::npos) return ".";
  return s == 0 ? "/" : h.substr(0, s);
}

// Sets the error for a host path that could not be stat'ed.
void failStat(const std::string& host) {
  // Reads errno, so it has to be called straight after the failed call. ENOENT goes to
  // missingPathError with the host path so that it can choose the code.
  if (errno == ENOENT)
    SetLastError(missingPathError(host));
  else
    setLastErrorFromErrno();
}

// Case-sensitive glob in which '?' matches one character and '*' matches any run. After a mismatch
// it returns to the last star and lets that star take one more character. Trace for "A*C" against
// "ABBC": the star first takes nothing, 'C' fails against 'B' twice, and the third try matches.
bool globMatch(const char* p, const char* n) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '?' || (*p && *p != '*' && *p == *n)) {
      ++p;
      ++n;
    } else if (*p == '*') {
      star = p++;
      resume = n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

// Reads until read returns 0 and finishes partial writes in the inner loop. EINTR is retried, and
// a false result leaves errno from the call that failed.
bool copyContents(int in, int out) {
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(in, buf, sizeof buf);
    if (r == 0) return true;
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < r;) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(r - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

// The name goes in the target's own folder, so the rename that follows stays on one filesystem.
// The pid and a counter shared by all threads keep names from clashing. Example: the first call
// for "/d/a.txt" in pid 42 gives "/d/.a.txt.qvtmp-42-1".
std::string tempSibling(const std::string& host) {
  static std::atomic<unsigned> counter{0};
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".qvtmp-%d-%u", static_cast<int>(::getpid()), ++counter);
  // Cut so that a name as long as the platform allows (255) still has a
  // sibling the host can make.
  return parentOf(host) + "/." + baseName(host).substr(0, 64) + suffix;
}

// Copies a host file beside the target and renames it into place, keeping
// its permission bits (a read-only file stays read-only, as it does when the
// platform copies from a disc) and its time of last change.
bool copyHostFile(const std::string& from, const std::string& to, const struct stat& sb) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    setLastErrorFromErrno();
    return false;
  }
  std::string tmp = tempSibling(to);
  // Created as 0600 so that no one else can read the copy before fchmod applies the source's bits.
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    if (errno == ENOENT)
      SetLastError(ERROR_PATH_NOT_FOUND);
    else
      setLastErrorFromErrno();
    ::close(in);
    return false;
  }
  bool ok = copyContents(in, out);
  // Runs before the close calls so that errno still holds the failure from read or write.
  if (!ok) setLastErrorFromErrno();
  ::close(in);
  if (ok) {
    ::fchmod(out, sb.st_mode & 07777);
    // futimens takes the access time first and the modification time second.
    struct timespec times[2] = {sb.st_atim, sb.st_mtim};
    ::futimens(out, times);
  }
  // A close failure counts only when the copy had succeeded, so an earlier error code is not
  // overwritten.
  if (::close(out) != 0 && ok) {
    setLastErrorFromErrno();
    ok = false;
  }
  if (ok && ::rename(tmp.c_str(), to.c_str()) != 0) {
    setLastErrorFromErrno();
    ok = false;
  }
  // Any failure removes the temporary file and leaves the target as it was.
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace

// Sets no error. A path that does not resolve or cannot be stat'ed gives false, and stat follows
// symlinks.
bool fileExists(const std::string& path) {
  auto host = toHostPath(path);
  struct stat sb;
  return host && ::stat(host->c_str(), &sb) == 0 && !S_ISDIR(sb.st_mode);
}

bool directoryExists(const std::string& path) {
  auto host = toHostPath(path);
  struct stat sb;
  return host && ::stat(host->c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// On success, bytes holds the whole file. It is cleared only once the open and the directory check
// have passed, so an early failure leaves the caller's bytes untouched.
bool readWholeFile(const std::string& path, std::string& bytes) {
  auto host = resolveOrFail(path.c_str());
  if (!host) return false;
  int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failStat(*host);
    return false;
  }
  struct stat sb;
  if (::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  bytes.clear();
  char buf[65536];
  ssize_t r;
  while ((r = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(r));
  bool ok = r == 0;
  if (!ok) setLastErrorFromErrno();
  ::close(fd);
  return ok;
}

// Directories and read-only targets are refused before anything is written. A target that does not
// exist yet is allowed, because the stat then fails and the check is skipped.
bool writeWholeFile(const std::string& path, const std::string& bytes) {
  auto host = resolveOrFail(path.c_str());
  if (!host) return false;
  struct stat sb;
  if (::stat(host->c_str(), &sb) == 0 && (S_ISDIR(sb.st_mode) || isReadOnly(sb))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::string tmp = tempSibling(*host);
  // The mode 0666 is reduced by the process umask, and rename gives the new file this mode in
  // place of the old file's.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ENOENT)
      SetLastError(ERROR_PATH_NOT_FOUND);
    else
      setLastErrorFromErrno();
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0)
      ok = false;
    else
      done += static_cast<size_t>(w);
  }
  // fsync runs before the rename so that the data is on disk before the name points at it.
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(tmp.c_str(), host->c_str()) == 0;
  if (!ok) {
    // errno comes from whichever of write, fsync, close or rename failed last.
    setLastErrorFromErrno();
    ::unlink(tmp.c_str());
  }
  if (ok) qv::desktop::fileChanged();
  return ok;
}

// Both sides are upper-cased first, so matching ignores case. Example: "README.*" does not
// glob-match "README" because the '.' needs a character, but the name has no dot, so "README" is
// matched instead.
bool matchFilePattern(const std::string& pattern, const std::string& name) {
  std::string p = ansiUpperCase(pattern), n = ansiUpperCase(name);
  if (p == "*" || p == "*.*") return true;
  if (globMatch(p.c_str(), n.c_str())) return true;
  // "NAME.*" also finds "NAME" without an extension.
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 && n.find('.') == std::string::npos)
    return globMatch(p.substr(0, p.size() - 2).c_str(), n.c_str());
  return false;
}

}  // namespace qv::os

using namespace qv::os;

// Only the path, access, disposition and flags are used; share mode, security and template are
// ignored. The existing file is checked with stat before open so that platform error codes can be
// chosen.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  auto host = resolveOrFail(fileName);
  if (!host) return INVALID_HANDLE_VALUE;
  // Only dispositions from CREATE_NEW to TRUNCATE_EXISTING are accepted.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // GENERIC_ALL grants both read and write. An access of 0 grants neither, and the file is then
  // opened O_RDONLY.
  const bool wantRead = access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
  const bool wantWrite = access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
  struct stat sb;
  const bool existed = ::stat(host->c_str(), &sb) == 0;
  if (existed) {
    if (S_ISDIR(sb.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (disposition == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    // Checked here, not left to the host: a privileged host user could
    // write a file that the platform keeps read-only.
    if (isReadOnly(sb) && (wantWrite || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  } else if (errno != ENOENT) {
    setLastErrorFromErrno();
    return INVALID_HANDLE_VALUE;
  } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
    SetLastError(missingPathError(*host));
    return INVALID_HANDLE_VALUE;
  }
  // Truncating needs write access even though the open itself could proceed.
  if (disposition == TRUNCATE_EXISTING && !wantWrite) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int oflags = O_CLOEXEC | (wantRead && wantWrite ? O_RDWR : wantWrite ? O_WRONLY : O_RDONLY);
  switch (disposition) {
    case CREATE_NEW:
      oflags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      oflags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_ALWAYS:
      oflags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      oflags |= O_TRUNC;
      break;
    default:
      break;
  }
  // Creating or truncating a file needs a writable descriptor at the host level. The FileObject
  // still records the caller's wantWrite, so WriteFile on this handle is refused.
  if ((oflags & (O_CREAT | O_TRUNC)) && !wantWrite) oflags = (oflags & ~O_ACCMODE) | O_RDWR;
  // Applied only when the file is created, and then reduced by the umask; an existing file keeps
  // its mode.
  mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = ::open(host->c_str(), oflags, mode);
  if (fd < 0) {
    // The file can appear or vanish between the stat and the open, so errno is mapped again here,
    // with EEXIST from O_EXCL becoming ERROR_FILE_EXISTS.
    if (errno == ENOENT)
      SetLastError(missingPathError(*host));
    else if (errno == EEXIST)
      SetLastError(ERROR_FILE_EXISTS);
    else
      setLastErrorFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h =
      addHandle(std::make_shared<FileObject>(fd, *host, wantRead, wantWrite, (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0));
  // ERROR_ALREADY_EXISTS on success tells the caller that CREATE_ALWAYS or OPEN_ALWAYS found an
  // existing file; otherwise the last error is cleared.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return h;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  // The count is zeroed first so that every early failure reports 0 bytes.
  if (read) *read = 0;
  auto f = fileOf(file);
  if (!f) return FALSE;
  if (!f->canRead()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (toRead > 0 && !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // With an OVERLAPPED, OffsetHigh:Offset gives an absolute position read with pread, and the file
  // pointer does not move; OffsetHigh 1 with Offset 16 is 4294967312. Without one, -1 selects read
  // at the current pointer.
  off_t at =
      overlapped ? static_cast<off_t>((static_cast<ULONGLONG>(overlapped->OffsetHigh) << 32) | overlapped->Offset) : -1;
  DWORD done = 0;
  auto* out = static_cast<char*>(buffer);
  // Short reads are continued until toRead bytes arrive; end of file stops early and still
  // succeeds.
  while (done < toRead) {
    ssize_t r =
        at >= 0 ? ::pread(f->fd(), out + done, toRead - done, at + done) : ::read(f->fd(), out + done, toRead - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      setLastErrorFromErrno();
      if (read) *read = done;
      return FALSE;
    }
    if (r == 0) break;  // end of file: success with what there was
    done += static_cast<DWORD>(r);
  }
  if (read) *read = done;
  // The call runs synchronously, so the count is already final when it is stored in InternalHigh.
  if (overlapped) overlapped->InternalHigh = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  auto f = fileOf(file);
  if (!f) return FALSE;
  if (!f->canWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (toWrite > 0 && !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Positions are chosen as in ReadFile: pwrite at the OVERLAPPED offset, or write at the current
  // pointer.
  off_t at =
      overlapped ? static_cast<off_t>((static_cast<ULONGLONG>(overlapped->OffsetHigh) << 32) | overlapped->Offset) : -1;
  DWORD done = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (done < toWrite) {
    ssize_t w =
        at >= 0 ? ::pwrite(f->fd(), in + done, toWrite - done, at + done) : ::write(f->fd(), in + done, toWrite - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      setLastErrorFromErrno();
      if (written) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(w);
  }
  if (written) *written = done;
  if (overlapped) overlapped->InternalHigh = done;
  // Runs after every successful call, including one that writes zero bytes.
  qv::desktop::fileChanged();
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD moveMethod) {
  auto f = fileOf(file);
  if (!f) return INVALID_SET_FILE_POINTER;
  // With a high part, the two halves form one signed 64-bit distance: high -1 and low 0xFFFFFFFE
  // give -2. Without one, the LONG is sign-extended.
  LONGLONG move = distanceHigh
                      ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                              static_cast<DWORD>(distance))
                      : static_cast<LONGLONG>(distance);
  int whence = moveMethod == FILE_BEGIN     ? SEEK_SET
               : moveMethod == FILE_CURRENT ? SEEK_CUR
               : moveMethod == FILE_END     ? SEEK_END
                                            : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // For FILE_CURRENT and FILE_END, lseek reports the current position or the end, and the new
  // position is then computed here.
  off_t base = whence == SEEK_SET ? 0 : ::lseek(f->fd(), 0, whence);
  // Checked before seeking, so a result below zero gives ERROR_NEGATIVE_SEEK and not the host's
  // error code.
  if (base + move < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  off_t pos = ::lseek(f->fd(), static_cast<off_t>(base + move), SEEK_SET);
  if (pos < 0) {
    setLastErrorFromErrno();
    return INVALID_SET_FILE_POINTER;
  }
  // Writes the high half of the new position back to the caller.
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<ULONGLONG>(pos) >> 32);
  SetLastError(ERROR_SUCCESS);  // a low part of 0xFFFFFFFF is then a real position
  return static_cast<DWORD>(pos);
}

BOOL SetEndOfFile(HANDLE file) {
  auto f = fileOf(file);
  if (!f) return FALSE;
  if (!f->canWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // ftruncate shrinks or grows the file to the current pointer.
  off_t pos = ::lseek(f->fd(), 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(f->fd(), pos) != 0) {
    setLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  auto f = fileOf(file);
  if (!f) return INVALID_FILE_SIZE;
  struct stat sb;
  if (::fstat(f->fd(), &sb) != 0) {
    setLastErrorFromErrno();
    return INVALID_FILE_SIZE;
  }
  ULONGLONG size = static_cast<ULONGLONG>(sb.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  // Clears the error so that a low part equal to INVALID_FILE_SIZE can be told apart from a
  // failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = fileOf(file);
  if (!f) return FALSE;
  if (!f->canWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::fsync(f->fd()) != 0) {
    setLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

// Checks run in order: the source exists and is not a directory, then failIfExists, then a
// directory or read-only target, then copying a file onto itself. stat follows symlinks on both
// sides.
BOOL CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists) {
  auto from = resolveOrFail(existing);
  if (!from) return FALSE;
  auto to = resolveOrFail(newName);
  if (!to) return FALSE;
  struct stat src, dst;
  if (::stat(from->c_str(), &src) != 0) {
    failStat(*from);
    return FALSE;
  }
  if (S_ISDIR(src.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::stat(to->c_str(), &dst) == 0) {
    if (failIfExists) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(dst.st_mode) || isReadOnly(dst)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Copying a file onto itself: the platform finds it in use.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  // Copies through a temporary sibling and keeps the source's permission bits and times.
  if (!copyHostFile(*from, *to, src)) return FALSE;
  qv::desktop::fileChanged();
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags) {
  // The stand-in's drives are host folders, where a move across them is a
  // copy and a delete, as MoveFile does for files.
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) return MoveFileA(existing, newName);
  auto from = resolveOrFail(existing);
  if (!from) return FALSE;
  auto to = resolveOrFail(newName);
  if (!to) return FALSE;
  struct stat src, dst;
  if (::lstat(from->c_str(), &src) != 0) {
    failStat(*from);
    return FALSE;
  }
  // lstat is used, so a target symlink counts as existing. When the target is absent, no
  // replacement is needed and the plain move applies.
  if (::lstat(to->c_str(), &dst) != 0) return MoveFileA(existing, newName);
  // When an existing target is replaced, a directory on either side and a read-only target are all
  // refused.
  if (S_ISDIR(dst.st_mode) || S_ISDIR(src.st_mode) || isReadOnly(dst)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // With write-through, the source data is synced before the rename and the target's folder is
  // synced after it, so both the content and the new name reach disk.
  if (flags & MOVEFILE_WRITE_THROUGH) {
    int fd = ::open(from->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  if (::rename(from->c_str(), to->c_str()) != 0) {
    // A move across filesystems falls back to copy and delete only when MOVEFILE_COPY_ALLOWED is
    // set and the source is a regular file; the result of unlink is not checked.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(src.st_mode)) {
      if (!copyHostFile(*from, *to, src)) return FALSE;
      ::unlink(from->c_str());
      qv::desktop::fileChanged();
      return TRUE;
    }
    if (errno == EXDEV)
      SetLastError(ERROR_NOT_SAME_DEVICE);
    else
      setLastErrorFromErrno();
    return FALSE;
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    int dir = ::open(parentOf(*to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  qv::desktop::fileChanged();
  return TRUE;
}

BOOL MoveFileA(LPCSTR existing, LPCSTR newName) {
  auto from = resolveOrFail(existing);
  if (!from) return FALSE;
  auto to = resolveOrFail(newName);
  if (!to) return FALSE;
  struct stat src, dst;
  if (::lstat(from->c_str(), &src) != 0) {
    failStat(*from);
    return FALSE;
  }
  // A rename that only changes the case is allowed: it names the same entry.
  bool sameEntry = ::lstat(to->c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino;
  // An existing target that is a different entry fails with ERROR_ALREADY_EXISTS; an existing
  // directory never gets replaced here.
  if (::lstat(to->c_str(), &dst) == 0 && !sameEntry) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  std::string target = *to;
  // The part of newName after its last '\\' or '/' is converted to UTF-8 and put in place of the
  // last component of *to. Example: "C:\\Docs\\Readme.TXT" becomes parentOf(*to) + "/Readme.TXT".
  if (sameEntry) {
    // The new spelling of the name, in the folder the entry is in.
    std::string given = newName;
    size_t cut = given.find_last_of("\\/");
    target = parentOf(*to) + "/" + ansiToUtf8(cut == std::string::npos ? given : given.substr(cut + 1));
  }
  if (::rename(from->c_str(), target.c_str()) == 0) {
    qv::desktop::fileChanged();
    return TRUE;
  }
  // Unlike MoveFileExA, a plain move copies across filesystems without needing any flag, but only
  // for regular files.
  if (errno == EXDEV && S_ISREG(src.st_mode)) {
    if (!copyHostFile(*from, target, src)) return FALSE;
    ::unlink(from->c_str());
    qv::desktop::fileChanged();
    return TRUE;
  }
  if (errno == ENOENT)
    SetLastError(ERROR_PATH_NOT_FOUND);
  else
    setLastErrorFromErrno();
  return FALSE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  auto host = resolveOrFail(fileName);
  if (!host) return FALSE;
  struct stat sb;
  // lstat is used, so a symlink is removed itself and not its target. A symlink's own mode bits
  // are skipped by the read-only check.
  if (::lstat(host->c_str(), &sb) != 0) {
    failStat(*host);
    return FALSE;
  }
  if (S_ISDIR(sb.st_mode) || (!S_ISLNK(sb.st_mode) && isReadOnly(sb))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(host->c_str()) != 0) {
    setLastErrorFromErrno();
    return FALSE;
  }
  qv::desktop::fileChanged();
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  auto host = resolveOrFail(pathName);
  if (!host) return FALSE;
  // The mode 0777 is reduced by the umask. ENOENT means the parent is missing, and EEXIST goes
  // through the generic mapping.
  if (::mkdir(host->c_str(), 0777) != 0) {
    if (errno == ENOENT)
      SetLastError(ERROR_PATH_NOT_FOUND);
    else
      setLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
  auto host = resolveOrFail(pathName);
  if (!host) return FALSE;
  struct stat sb;
  if (::lstat(host->c_str(), &sb) != 0) {
    failStat(*host);
    return FALSE;
  }
  if (!S_ISDIR(sb.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (::rmdir(host->c_str()) != 0) {
    // POSIX lets rmdir report a non-empty directory as EEXIST or ENOTEMPTY; EEXIST is mapped here,
    // and ENOTEMPTY goes through setLastErrorFromErrno.
    if (errno == EEXIST)
      SetLastError(ERROR_DIR_NOT_EMPTY);
    else
      setLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR fileName) {
  auto host = resolveOrFail(fileName);
  if (!host) return INVALID_FILE_ATTRIBUTES;
  struct stat sb;
  if (::stat(host->c_str(), &sb) != 0) {
    failStat(*host);
    return INVALID_FILE_ATTRIBUTES;
  }
  // stat follows symlinks, but HIDDEN is taken from the host base name of the path as given.
  return attributesOf(sb, baseName(*host));
}

BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes) {
  auto host = resolveOrFail(fileName);
  if (!host) return FALSE;
  struct stat sb;
  if (::stat(host->c_str(), &sb) != 0) {
    failStat(*host);
    return FALSE;
  }
  mode_t mode = sb.st_mode & 07777;
  // Only READONLY has an effect. Setting it clears all three write bits (0644 becomes 0444);
  // clearing it adds back only the owner write bit (0444 becomes 0644).
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  if (::chmod(host->c_str(), mode) != 0) {
    setLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA data) {
  if (!fileName || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Splits the input into folder and pattern: "C:\\dir\\*.txt" gives "C:\\dir\\" and "*.txt",
  // "C:*.txt" gives "C:" and "*.txt", and "*.txt" searches ".".
  std::string wanted = fileName;
  size_t cut = wanted.find_last_of("\\/");
  std::string folder, pattern;
  if (cut != std::string::npos) {
    folder = wanted.substr(0, cut + 1);
    pattern = wanted.substr(cut + 1);
  } else if (wanted.size() >= 2 && wanted[1] == ':') {
    folder = wanted.substr(0, 2);
    pattern = wanted.substr(2);
  } else {
    folder = ".";
    pattern = wanted;
  }
  // A plain name is looked up as the platform names files: without its
  // trailing dots and blanks ("setup.exe." is "setup.exe").
  if (pattern.find_first_of("*?") == std::string::npos)
    while (!pattern.empty() && (pattern.back() == '.' || pattern.back() == ' ')) pattern.pop_back();
  // A pattern that is empty, from a trailing separator or a plain name made only of dots and
  // blanks, matches nothing.
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto dir = resolveOrFail(folder.c_str());
  if (!dir) return INVALID_HANDLE_VALUE;
  DIR* d = ::opendir(dir->c_str());
  if (!d) {
    // Every opendir failure other than ENOTDIR is reported as ERROR_PATH_NOT_FOUND.
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) names.push_back(e->d_name);
  ::closedir(d);
  // Listing order must not depend on the host: "." and ".." first, then by
  // name ignoring case.
  const bool isRoot = *dir == "/" || fullWindowsPath(folder).value_or("").size() <= 3;
  auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    int c = ansiCompareText(utf8ToAnsi(a), utf8ToAnsi(b));
    // When two names are equal ignoring case, their raw bytes decide, so the order is total and
    // the same on every run.
    return c != 0 ? c < 0 : a < b;
  });
  auto find = std::make_shared<FindObject>();
  for (const std::string& name : names) {
    if (isRoot && (name == "." || name == "..")) continue;
    std::string shown = utf8ToAnsi(name);
    // The pattern is matched against the ANSI spelling that the caller will see, not the host
    // UTF-8 name.
    if (!matchFilePattern(pattern, shown)) continue;
    struct stat sb;
    // An entry that vanishes or cannot be stat'ed after the listing is skipped. stat follows
    // symlinks, so a link reports its target's size and type.
    if (::stat((*dir + (dir->back() == '/' ? "" : "/") + name).c_str(), &sb) != 0) continue;
    WIN32_FIND_DATAA fd{};
    fd.dwFileAttributes = attributesOf(sb, name);
    // stat gives no creation time here, so the modification time is used for it.
    fd.ftCreationTime = toFileTime(sb.st_mtim);
    fd.ftLastAccessTime = toFileTime(sb.st_atim);
    fd.ftLastWriteTime = toFileTime(sb.st_mtim);
    ULONGLONG size = S_ISDIR(sb.st_mode) ? 0 : static_cast<ULONGLONG>(sb.st_size);
    fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    fd.nFileSizeLow = static_cast<DWORD>(size);
    // The zero-initialized struct plus the MAX_PATH-1 limit keep cFileName terminated even when a
    // name is cut short.
    std::strncpy(fd.cFileName, shown.c_str(), MAX_PATH - 1);
    find->entries.push_back(fd);
  }
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = find->entries[0];
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  return addHandle(find);
}

BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  auto find = handleAs<FindObject>(h);
  if (!find || !data) {
    // A null data pointer with a valid handle gives ERROR_INVALID_PARAMETER; a handle that is not
    // a search gives ERROR_INVALID_HANDLE.
    SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE h) {
  // Only search handles are accepted, so passing a file handle here fails and leaves it open.
  if (!handleAs<FindObject>(h) || !removeHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (!pathName || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto dir = resolveOrFail(pathName);
  if (!dir) return 0;
  struct stat sb;
  if (::stat(dir->c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  std::string base = pathName;
  // A separator is added unless the path already ends in '\\', '/' or ':', so "C:" stays
  // drive-relative.
  if (!base.empty() && base.back() != '\\' && base.back() != '/' && base.back() != ':') base += '\\';
  std::string pre = prefix ? std::string(prefix).substr(0, std::min<size_t>(3, std::strlen(prefix))) : "";
  // The name is up to three prefix characters, four upper-case hex digits of the low 16 bits, and
  // ".tmp": prefix "tmp" with 0x1A2B gives "tmp1A2B.tmp".
  auto nameFor = [&](UINT n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", n & 0xFFFF);
    return pre + hex + ".tmp";
  };
  auto deliver = [&](UINT n) -> bool {
    std::string full = base + nameFor(n);
    if (full.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return false;
    }
    std::memcpy(tempFileName, full.c_str(), full.size() + 1);
    return true;
  };
  // With a caller-chosen number, only the name is built: no file is created and nothing is checked
  // on disk.
  if (unique != 0) return deliver(unique) ? (unique & 0xFFFF) : 0;
  // The platform counts up from the tick count and skips names in use; 0 is
  // never a number.
  UINT n = GetTickCount() & 0xFFFF;
  // Makes at most 65535 tries, wrapping at 16 bits and skipping 0, before giving up with
  // ERROR_FILE_EXISTS.
  for (UINT tries = 0; tries < 0xFFFF; ++tries, n = (n + 1) & 0xFFFF) {
    if (n == 0) n = 1;
    std::string host = (dir->back() == '/' ? *dir : *dir + "/") + ansiToUtf8(nameFor(n));
    // O_EXCL makes creating the file the claim on the name; the empty file stays on disk for the
    // caller.
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      // When the platform path does not fit in MAX_PATH, the file just created is removed, so a
      // failure leaves nothing behind.
      if (!deliver(n)) {
        ::unlink(host.c_str());
        return 0;
      }
      SetLastError(ERROR_SUCCESS);
      return n;
    }
    if (errno != EEXIST) {
      setLastErrorFromErrno();
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
