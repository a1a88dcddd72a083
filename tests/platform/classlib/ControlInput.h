// What the tests of controls do by hand and look at: keys pressed together
// through the input queue, and the pixels a control paints now.
#pragma once

#include <vector>

#include "platform/classlib/Forms.h"
#include "platform/classlib/Graphics.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/User.h"

// Keys pressed together: the modifiers first, released last; then the
// application's loop takes what they caused.
inline void pressKeys(const std::vector<UINT>& keys) {
  for (UINT k : keys) qv::os::injectKey(k, true);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) qv::os::injectKey(*it, false);
  Application->ProcessMessages();
}

// The control painted into a bitmap of its size, row by row.
inline std::vector<COLORREF> paintedPixels(TWinControl* c) {
  TBitmap bmp;
  bmp.SetSize(c->Width(), c->Height());
  c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), 0);
  std::vector<COLORREF> px;
  for (int y = 0; y < c->Height(); ++y)
    for (int x = 0; x < c->Width(); ++x) px.push_back(GetPixel(bmp.Canvas()->Handle(), x, y));
  return px;
}
