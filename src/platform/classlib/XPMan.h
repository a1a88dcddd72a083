// The visual-style manifest component. A program places it on its main form
// to say that it carries the manifest asking for the common controls of
// version 6; the manifest itself is a resource of the program (type
// MANIFEST, id 1), with which the platform draws the program's standard
// controls in the desktop's visual style (see Themes.h). The component does
// nothing at run time.
#pragma once

#include "platform/classlib/Classes.h"

class TXPManifest : public TComponent {
  QV_CLASS(TXPManifest, TComponent)
  explicit TXPManifest(TComponent* AOwner) : TComponent(AOwner) {}
};
