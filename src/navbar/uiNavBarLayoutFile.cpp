// The layout save of a navigation bar into a file store: the layout is
// written into a copy beside the file, which then takes the file's place in
// one step, as the designer saves its settings. Written key by key into the
// file itself, a save killed half-way would leave a layout that is neither
// the old nor the new one.
#include "navbar/uiNavBar.h"
#include "platform/classlib/IniFiles.h"
#include "platform/classlib/SysUtils.h"
#include "platform/os/kernel/Files.h"
#include "platform/os/kernel/LastError.h"
#include "platform/os/kernel/Paths.h"

namespace {

// The file a profile store names: a bare name lies in the Windows folder,
// where the profile functions look for it.
std::string profileFile(const std::string& AFileName) {
  if (AFileName.find_first_of("\\/:") != std::string::npos) return AFileName;
  char folder[MAX_PATH] = {};
  GetWindowsDirectory(folder, MAX_PATH);
  return IncludeTrailingBackslash(folder) + AFileName;
}

[[noreturn]] void cannotWrite(const std::string& AFileName, DWORD AError) {
  throw EFCreateError("Cannot create file \"%s\". %s", {AFileName, SysErrorMessage(AError)});
}

}  // namespace

void TuiCustomNavBar::SaveToIniFile(TCustomIniFile* AStorage, bool AStoreStyles) {
  auto* file = dynamic_cast<TIniFile*>(AStorage);
  // A store in memory or elsewhere changes as its owner makes it.
  if (file == nullptr) {
    writeLayout(AStorage, AStoreStyles);
    return;
  }
  const std::string target = profileFile(file->FileName());
  // A copy a killed save left is overwritten here.
  const std::string copy = target + ".qvlayout";
  if (FileExists(target)) {
    if (!CopyFile(target.c_str(), copy.c_str(), FALSE)) cannotWrite(target, GetLastError());
    SetFileAttributes(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
  } else {
    DeleteFile(copy.c_str());
  }
  try {
    TIniFile staged(copy);
    writeLayout(&staged, AStoreStyles);
    staged.UpdateFile();
  } catch (...) {
    DeleteFile(copy.c_str());
    throw;
  }
  // A refused save (nothing to write) leaves no copy and no new file.
  if (!FileExists(copy)) return;
  if (!MoveFileEx(copy.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFile(copy.c_str());
    cannotWrite(target, error);
  }
}
