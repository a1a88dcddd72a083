// theme_gallery_demo: the parts of the desktop's visual style in their
// states side by side, one block per colour scheme (blue, olive, silver),
// drawn through the visual-styles library as any program draws them.
//
//   theme_gallery_demo OUT.png
#include <cstdio>
#include <string>
#include <vector>

#include "common/SavePicture.h"
#include "platform/classlib/Graphics.h"
#include "platform/desktop/Profile.h"
#include "platform/modules/UxTheme.h"
#include "platform/os/gdi/Gdi.h"

namespace {

// The left column that holds the row labels; the three scheme blocks start to its right.
constexpr int kLabelWidth = 96;
constexpr int kCell = 34;
// Each cell's box is kCell wide and kRowHeight high, and its part is centred in that box at the
// part's own size.
constexpr int kRowHeight = 34;
constexpr int kHeadHeight = 22;
constexpr int kCells = 9;
// One scheme's block: nine cells of 34 plus a 12-pixel gap, 9 * 34 + 12 = 318 pixels wide.
constexpr int kBlock = kCells * kCell + 12;

// One themed part, given by its class, part and state numbers and drawn at its own width and
// height.
struct Cell {
  const char16_t* cls;
  int part;
  int state;
  int width;
  int height;
  // A second part over the first, in the same rectangle (the thumb's
  // gripper, a caption's button), or 0.
  int overPart = 0;
  int overState = 0;
};

// A labelled row of the gallery; its cells must number at most kCells, as each block is only that
// many cells wide.
struct Row {
  const char* label;
  std::vector<Cell> cells;
};

// The table is built once, on the first call, as a function-local static, so main's many calls all
// read the same rows.
const std::vector<Row>& rows() {
  static const std::vector<Row> kRows = {
      {"Button",
       {{u"Button", 1, 1, 30, 22},
        {u"Button", 1, 2, 30, 22},
        {u"Button", 1, 3, 30, 22},
        {u"Button", 1, 4, 30, 22},
        {u"Button", 1, 5, 30, 22}}},
      {"Check box",
       {{u"Button", 3, 1, 13, 13},
        {u"Button", 3, 2, 13, 13},
        {u"Button", 3, 3, 13, 13},
        {u"Button", 3, 4, 13, 13},
        {u"Button", 3, 5, 13, 13},
        {u"Button", 3, 6, 13, 13},
        {u"Button", 3, 7, 13, 13},
        {u"Button", 3, 8, 13, 13},
        {u"Button", 3, 9, 13, 13}}},
      {"Radio",
       {{u"Button", 2, 1, 13, 13},
        {u"Button", 2, 2, 13, 13},
        {u"Button", 2, 3, 13, 13},
        {u"Button", 2, 4, 13, 13},
        {u"Button", 2, 5, 13, 13},
        {u"Button", 2, 6, 13, 13},
        {u"Button", 2, 7, 13, 13},
        {u"Button", 2, 8, 13, 13}}},
      {"Arrows",
       {{u"Scrollbar", 1, 1, 17, 17},
        {u"Scrollbar", 1, 2, 17, 17},
        {u"Scrollbar", 1, 3, 17, 17},
        {u"Scrollbar", 1, 4, 17, 17},
        {u"Scrollbar", 1, 5, 17, 17},
        {u"Scrollbar", 1, 9, 17, 17},
        {u"Scrollbar", 1, 13, 17, 17},
        {u"Scrollbar", 10, 1, 17, 17}}},
      {"Thumbs",
       {{u"Scrollbar", 3, 1, 17, 30, 9, 1},
        {u"Scrollbar", 3, 2, 17, 30, 9, 1},
        {u"Scrollbar", 3, 3, 17, 30, 9, 1},
        {u"Scrollbar", 3, 4, 17, 30},
        {u"Scrollbar", 2, 1, 30, 17, 8, 1},
        {u"Scrollbar", 2, 2, 30, 17, 8, 1},
        {u"Scrollbar", 6, 1, 17, 30},
        {u"Scrollbar", 6, 3, 17, 30},
        {u"Scrollbar", 4, 1, 30, 17}}},
      {"Edit, combo",
       {{u"Edit", 1, 1, 30, 21},
        {u"Edit", 1, 4, 30, 21},
        {u"Combobox", 1, 1, 17, 19},
        {u"Combobox", 1, 2, 17, 19},
        {u"Combobox", 1, 3, 17, 19},
        {u"Combobox", 1, 4, 17, 19},
        {u"Spin", 1, 1, 15, 10},
        {u"Spin", 2, 2, 15, 10},
        {u"Button", 4, 1, 30, 24}}},
      {"Header, tab",
       {{u"Header", 1, 1, 32, 20},
        {u"Header", 1, 2, 32, 20},
        {u"Header", 1, 3, 32, 20},
        {u"Tab", 1, 1, 30, 20},
        {u"Tab", 1, 2, 30, 20},
        {u"Tab", 1, 3, 30, 22},
        {u"Tab", 1, 4, 30, 20},
        {u"Tab", 9, 1, 30, 24}}},
      {"Toolbar",
       {{u"Toolbar", 1, 1, 24, 22},
        {u"Toolbar", 1, 2, 24, 22},
        {u"Toolbar", 1, 3, 24, 22},
        {u"Toolbar", 1, 5, 24, 22},
        {u"Toolbar", 2, 2, 24, 22},
        {u"Toolbar", 5, 1, 8, 22},
        {u"Rebar", 1, 1, 6, 22},
        {u"Rebar", 4, 1, 14, 22},
        {u"Rebar", 4, 2, 14, 22}}},
      {"Status, tips",
       {{u"Progress", 1, 1, 30, 14, 0, 0},
        {u"Progress", 3, 1, 30, 10},
        {u"Status", 3, 1, 16, 16},
        {u"Status", 1, 1, 30, 20},
        {u"Tooltip", 1, 1, 30, 18},
        {u"Tooltip", 3, 1, 30, 18},
        {u"Treeview", 2, 1, 9, 9},
        {u"Treeview", 2, 2, 9, 9},
        {u"Trackbar", 1, 1, 30, 4}}},
      {"Window",
       {{u"Window", 1, 1, 32, 24},
        {u"Window", 1, 2, 32, 24},
        {u"Window", 18, 1, 21, 21},
        {u"Window", 18, 2, 21, 21},
        {u"Window", 18, 3, 21, 21},
        {u"Window", 15, 1, 21, 21},
        {u"Window", 17, 1, 21, 21},
        {u"Window", 21, 2, 21, 21},
        {u"Window", 23, 1, 21, 21}}},
      {"Task pane",
       {{u"ExplorerBar", 1, 1, 32, 30},
        {u"ExplorerBar", 8, 1, 32, 25},
        {u"ExplorerBar", 6, 1, 22, 22},
        {u"ExplorerBar", 7, 2, 22, 22},
        {u"ExplorerBar", 6, 3, 22, 22},
        {u"ExplorerBar", 12, 1, 32, 25},
        {u"ExplorerBar", 10, 1, 22, 22},
        {u"ExplorerBar", 11, 2, 22, 22},
        {u"ExplorerBar", 5, 1, 32, 30}}},
      {"Task pane",
       {{u"ExplorerBar", 2, 1, 16, 16},
        {u"ExplorerBar", 2, 2, 16, 16},
        {u"ExplorerBar", 3, 2, 16, 16},
        {u"ExplorerBar", 4, 1, 16, 16},
        {u"ExplorerBar", 9, 1, 32, 30}}},
  };
  return kRows;
}

// A part with its cell's background behind it: the explorer bar's parts
// on the pane's blue, everything else on the dialog face.
void drawCell(HDC dc, const Cell& cell, const RECT& box) {
  // The theme is opened without a window; a class the theme cannot give yields null, and that cell
  // stays blank on the page colour.
  HTHEME theme = OpenThemeData(nullptr, cell.cls);
  if (!theme) return;
  // Centring by integer division, for example a 13-wide part in a 34-wide box: x = left + (34 -
  // 13) / 2 = left + 10.
  const int x = box.left + (box.right - box.left - cell.width) / 2;
  const int y = box.top + (box.bottom - box.top - cell.height) / 2;
  const RECT r{x, y, x + cell.width, y + cell.height};
  // Only explorer-bar parts other than part 1 get a background: part 1 state 1 fills the whole box
  // behind them, while part 1 itself is drawn straight on the page colour.
  if (std::u16string(cell.cls) == u"ExplorerBar" && cell.part != 1) {
    HTHEME bar = OpenThemeData(nullptr, u"ExplorerBar");
    DrawThemeBackground(bar, dc, 1, 1, &box, nullptr);
    CloseThemeData(bar);
  }
  DrawThemeBackground(theme, dc, cell.part, cell.state, &r, nullptr);
  // The second part is drawn after the first and in the same rectangle, so it lies on top; an
  // overPart of 0 draws nothing more.
  if (cell.overPart) DrawThemeBackground(theme, dc, cell.overPart, cell.overState, &r, nullptr);
  // Each cell opens and closes its own handles, so no handle outlives the scheme it was opened
  // under.
  CloseThemeData(theme);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: theme_gallery_demo OUT.png\n");
    return 2;
  }
  // Visual styles are switched on and marked active in the desktop profile before the
  // visual-styles library is registered.
  auto& profile = qv::desktop::profile();
  profile.visualStyles = qv::desktop::ModuleProfile::Themed;
  profile.themesActive = true;
  qv::modules::registerUxTheme();

  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  // Width 96 + 3 * 318 = 1050; height 22 for the headings, plus 34 for each of the 12 rows, plus 6
  // at the bottom: 22 + 408 + 6 = 436.
  bitmap.SetSize(kLabelWidth + 3 * kBlock, kHeadHeight + static_cast<int>(rows().size()) * kRowHeight + 6);
  TCanvas* canvas = bitmap.Canvas();
  // This page colour is the dialog face that every part except the explorer bar's is drawn on.
  canvas->Brush()->SetColor(static_cast<TColor>(RGB(236, 233, 216)));
  canvas->FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()});
  canvas->Brush()->SetStyle(bsClear);
  // The labels are drawn once, shared by all three blocks, 10 pixels down into each row.
  for (size_t i = 0; i < rows().size(); ++i)
    canvas->TextOut(6, kHeadHeight + static_cast<int>(i) * kRowHeight + 10, rows()[i].label);

  // Each pair is the colour-scheme name handed to the theme profile, followed by the heading shown
  // above its block.
  const char* const schemes[3][2] = {
      {"NormalColor", "Blue (NormalColor)"}, {"HomeStead", "Olive (HomeStead)"}, {"Metallic", "Silver (Metallic)"}};
  // A fresh profile with only its colour name set is applied before its block is drawn, so each
  // block shows one scheme.
  for (int s = 0; s < 3; ++s) {
    qv::modules::ThemeProfile theme;
    theme.colorName = schemes[s][0];
    qv::modules::setThemeProfile(theme);
    const int left = kLabelWidth + s * kBlock;
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(left + 2, 4, schemes[s][1]);
    for (size_t i = 0; i < rows().size(); ++i) {
      const int top = kHeadHeight + static_cast<int>(i) * kRowHeight;
      for (size_t j = 0; j < rows()[i].cells.size(); ++j) {
        // For example, cell j = 2 in scheme 1 starts at 96 + 318 + 2 * 34 = 482.
        const int x = left + static_cast<int>(j) * kCell;
        drawCell(canvas->Handle(), rows()[i].cells[j], RECT{x, top, x + kCell, top + kRowHeight});
      }
    }
  }
  // A picture that cannot be written ends with 1; a wrong argument count ends with 2.
  if (!qvexamples::savePicture(bitmap, argv[1])) {
    std::fprintf(stderr, "theme_gallery_demo: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
