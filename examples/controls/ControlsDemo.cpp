// controls_demo: shows a form with one of each standard control, read from
// its form resource, on the headless desktop and saves the screen as PNG.
// With --show it then stays on the person's display (QV_DISPLAY rules as for
// the programs) until the form is closed.
//
//   controls_demo OUT.png [--show]
#include <cstdio>
#include <memory>

#include <cstring>

#include "platform/classlib/Forms.h"
#include "platform/driver/HostWindow.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/Screen.h"

namespace {

class TDemoForm : public TForm {
  QV_CLASS(TDemoForm, TForm)
  explicit TDemoForm(TComponent* AOwner) : TForm(AOwner) {}
};

}  // namespace

int main(int argc, char** argv) {
  const bool show = argc == 3 && std::strcmp(argv[2], "--show") == 0;
  if (argc != 2 && !show) {
    std::fprintf(stderr, "usage: controls_demo OUT.png [--show]\n");
    return 2;
  }
  RegisterClass(TDemoForm::StaticClass());
  std::unique_ptr<TDemoForm> form;
  try {
    form.reset(qv::classlib::newForm<TDemoForm>(nullptr));
  } catch (const Exception& e) {
    std::fprintf(stderr, "controls_demo: %s\n", e.Message().c_str());
    return 1;
  }
  // Shown, the screenshot is of what the display shows (with its taskbar).
  const bool shown = show && qv::desktop::startDisplayFromEnvironment("controls_demo");
  form->Show();
  qv::os::pumpMessages();
  if (shown) qv::desktop::showDisplayNow();
  if (!qv::os::saveScreenshot(argv[1])) {
    std::fprintf(stderr, "controls_demo: cannot write %s\n", argv[1]);
    return 1;
  }
  if (shown) {
    MSG m;
    while (IsWindowVisible(form->Handle()) && GetMessage(&m, nullptr, 0, 0) > 0) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  return 0;
}
