#include "platform/os/user/ModalLoop.h"

#include <cctype>

#include "platform/desktop/Clock.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/User.h"

namespace qv::os::user {
namespace {

HFONT fontOf(LOGFONTA NONCLIENTMETRICSA::*which) {
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return CreateFontIndirect(&(ncm.*which));
  return CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
}

}  // namespace

char mnemonicOf(const std::string& caption) {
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

bool nobodyToAnswer() {
  return qv::desktop::Clock::isVirtual() && !qv::desktop::Recorder::scriptRunning();
}

}  // namespace qv::os::user
