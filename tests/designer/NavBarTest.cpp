// The designer's navigation bar: the bar as the form resource streams it
// (its groups, links, images, cursors and default styles checked as data),
// shown by the new and open commands and hidden by close with the pages
// beside it, and each of its eight links clicked by injected mouse input
// selecting its page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesignerFixture.h"
#include "navbar/uiNavBar.h"
#include "navbar/uiNavBarStyles.h"
#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/ImgList.h"
#include "platform/os/gdi/DrawText.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/Paint.h"
#include "platform/os/user/Window.h"

namespace {

using qv::os::ansi;

// One link of the bar: the item's component name, its caption as streamed (a doubled ampersand
// kept as it is), its small image index and the notebook page its click must select; a row's place
// in its group's vector is its link index, and the outer vector's index is the group index.
struct LinkRow {
  const char* item;
  std::string caption;
  int smallImage;
  const char* page;
};

// Every link, group by group, with the page its click selects.
const std::vector<std::vector<LinkRow>>& linkTable() {
  // Built once on first call; the caption with the umlaut goes through ansi so that it compares
  // with the streamed caption in the same encoding.
  static const std::vector<std::vector<LinkRow>> table = {
      {{"SettingsNavBarItem", "Einstellungen", 12, "Autorun"},
       {"OptionalNavBarItem", "Optionale Einstellungen", 14, "Other"}},
      {{"GeneralNavBarItem", "Allgemein", 10, "General"},
       {"PositionAndSizeNavBarItem", ansi(u8"Position && Größe"), 5, "Position"},
       {"ToolbarAndButtonsNavBarItem", "Toolbar && Buttons", 8, "Toolbar"},
       {"SkinNavBarItem", "Skin", 15, "Skin"}},
      {{"BackgroundMusicNavBarItem", "Hintergrund-Musik", 6, "Music"},
       {"PluginNavBarItem", "Erweiterungen", 17, "Extensions"}},
  };
  // Both the streaming test and the click test walk this one table, so its order is the bar's link
  // order and the order of expected pages.
  return table;
}

// Each test records what its step callbacks see into locals captured by reference and checks them
// only after launch() returns.
class DesignerNavBarTest : public qvtest::DesignerTest {
 protected:
  // Clicks the link as a person does: move there, press, release.
  static void clickLink(TuiNavBar* bar, TuiNavBarItemLink* link) {
    // Repainting first brings the view info up to date, so the bounds read below match what is on
    // screen.
    bar->Repaint();
    TuiNavBarLinkViewInfo* info = bar->GetViewInfo()->FindLinkViewInfo(link);
    // A failed ASSERT inside this void helper leaves only the helper, not the calling test; the
    // message names the item whose link had no view info.
    ASSERT_NE(info, nullptr) << link->Item()->Name();
    const TRect& r = info->TextBounds;
    // The text's centre in client coordinates, turned into screen coordinates for the injected
    // input; for example, text bounds 30..90 by 100..116 give client point (60, 108).
    const POINT at = bar->ClientToScreen(TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // The move comes before the press so that the bar sees the pointer over the link first, as it
    // would for a real click.
    qv::os::injectMouse(WM_MOUSEMOVE, at);
    qv::os::injectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
    qv::os::injectMouse(WM_LBUTTONUP, at);
    // Dispatches the queued input, so the link's click handler has run before the caller reads the
    // active page.
    qv::os::pumpMessages();
  }
};

TEST_F(DesignerNavBarTest, TheFormStreamsTheBarWithItsGroupsLinksImagesCursorsAndStyles) {
  // The defaults are set against the expected values (visible true, hotGroup 1, drag-link
  // allowed), so a step that never ran fails the checks instead of passing them.
  struct Seen {
    bool visible = true;
    TAlign align = alNone;
    int width = 0, view = -1, activeGroup = -1;
    TuiNavBarDragDropFlags dragDrop{fAllowDragLink};
    bool imagesAreGlyphs = false;
    TCursor drag = 0, dragCopy = 0, hotLink = 0, hotGroup = 1;
    std::vector<std::string> groups, links, problems;
  } seen;
  step([&](TQVDesigner* d) {
    TuiNavBar* bar = d->TaskNavBar;
    seen.visible = bar->Visible();
    seen.align = bar->Align();
    seen.width = bar->Width();
    seen.view = bar->View();
    seen.activeGroup = bar->ActiveGroupIndex();
    seen.dragDrop = bar->DragDropFlags();
    // Compares pointers: the bar must use the designer's own BtnGlyphs list, not an equal copy.
    seen.imagesAreGlyphs = bar->SmallImages() == d->BtnGlyphs;
    seen.drag = bar->DragCursor();
    seen.dragCopy = bar->DragCopyCursor();
    seen.hotLink = bar->HotTrackedLinkCursor();
    seen.hotGroup = bar->HotTrackedGroupCursor();
    for (int g = 0; g < bar->Groups()->Count(); ++g) {
      TuiNavBarGroup* group = bar->Groups()->Items(g);
      seen.groups.push_back(group->Name() + " " + group->Caption());
      // Every group must use small images for itself and its links, have no selected link, start
      // at link 0, not be in icon view, not show its control, and be visible; any breach adds
      // "<name> flags".
      if (!group->LinksUseSmallImages() || !group->UseSmallImages() || group->SelectedLinkIndex() != -1 ||
          group->TopVisibleLinkIndex() != 0 || group->ShowAsIconView() || group->ShowControl() || !group->Visible())
        seen.problems.push_back(group->Name() + " flags");
      // Only group 0 may use a control; for groups 1 and 2, UseControl must be false.
      if (group->UseControl() != (g == 0)) seen.problems.push_back(group->Name() + " UseControl");
      for (int l = 0; l < group->LinkCount(); ++l) {
        TuiNavBarItem* item = group->Links(l)->Item();
        seen.links.push_back(std::to_string(g) + " " + item->Name() + " " + item->Caption() + " " +
                             std::to_string(item->SmallImageIndex()));
        // Every item must be enabled, have no large image (-1) and have an OnClick handler
        // assigned.
        if (!item->Enabled() || item->LargeImageIndex() != -1 || !item->OnClick)
          seen.problems.push_back(item->Name() + " flags");
      }
    }
    // The holder is group 0's control; the null check comes first, so Name() is never called on a
    // missing holder.
    TuiNavBarGroupControl* holder = bar->Groups()->Items(0)->Control();
    if (!holder || holder->Name() != "TaskNavBarGroupHolder" || holder->OriginalHeight() != 41 ||
        holder->ControlCount() != 0)
      seen.problems.push_back("TaskNavBarGroupHolder");
  });
  launch();
  EXPECT_FALSE(seen.visible) << "hidden while no project is open";
  EXPECT_EQ(seen.align, alLeft);
  EXPECT_EQ(seen.width, 177);
  EXPECT_EQ(seen.view, 10);
  EXPECT_EQ(seen.activeGroup, 0);
  // The expected drag-drop set is empty, unlike the fAllowDragLink default in Seen.
  EXPECT_EQ(seen.dragDrop, TuiNavBarDragDropFlags{});
  EXPECT_TRUE(seen.imagesAreGlyphs);
  EXPECT_EQ(seen.drag, -1120);
  EXPECT_EQ(seen.dragCopy, -1119);
  EXPECT_EQ(seen.hotLink, -1118);
  EXPECT_EQ(seen.hotGroup, crDefault);
  EXPECT_EQ(seen.groups, (std::vector<std::string>{"ProjectNavBarGroup CD-ROM Projekt",
                                                   "WindowNavBarGroup Fenster-Layout", "OtherNavBarGroup Sonstiges"}));
  std::vector<std::string> expectedLinks;
  for (std::size_t g = 0; g < linkTable().size(); ++g)
    for (const LinkRow& row : linkTable()[g])
      expectedLinks.push_back(std::to_string(g) + " " + row.item + " " + row.caption + " " +
                              std::to_string(row.smallImage));
  EXPECT_EQ(seen.links, expectedLinks);
  // On failure the message lists the name of every broken check.
  EXPECT_TRUE(seen.problems.empty()) << ::testing::PrintToString(seen.problems);
}

TEST_F(DesignerNavBarTest, EveryDefaultStyleHoldsItsStreamedColoursAndFont) {
  struct Row {
    const char* style;
    TColor back, back2, font;
    int alpha;
  };
  // Row i is checked against StyleNames[i] and Styles(i), so the rows follow the style index
  // order.
  const Row rows[] = {
      {"Background", clNone, clNone, clWindowText, 255},
      {"Button", clBtnFace, clBtnFace, clWindowText, 255},
      {"ButtonPressed", clBtnFace, clBtnFace, clWindowText, 255},
      {"ButtonHotTracked", clBtnFace, clBtnFace, clWindowText, 255},
      {"GroupBackground", clWindow, clWindow, clWindowText, 255},
      {"GroupControl", clNone, clNone, clWindowText, 255},
      {"GroupHeader", clNone, clNone, clBtnText, 255},
      {"GroupHeaderActive", clNone, clNone, clNone, 255},
      {"GroupHeaderActiveHotTracked", clNone, clNone, clNone, 255},
      {"GroupHeaderActivePressed", clNone, clNone, clNone, 255},
      {"GroupHeaderHotTracked", clNone, clNone, clBtnText, 255},
      {"GroupHeaderPressed", clNone, clNone, clBtnText, 255},
      {"Hint", clInfoBk, clInfoBk, clInfoText, 255},
      {"Item", clWhite, clWhite, clHighlight, 255},
      {"ItemDisabled", clWhite, clWhite, clNone, 255},
      {"ItemHotTracked", clWhite, clWhite, clHotLight, 255},
      {"ItemPressed", clWhite, clWhite, clHighlight, 255},
      {"DropTargetGroup", clHighlight, clHighlight, clWindowText, 60},
      {"DropTargetLink", clBlack, clWhite, clWindowText, 255},
      {"NavigationPaneHeader", clWhite, clWhite, clWindowText, 255},
  };
  std::vector<std::string> wrong;
  int count = -1;
  step([&](TQVDesigner* d) {
    TuiNavBarDefaultStyles* styles = d->TaskNavBar->DefaultStyles();
    count = TuiNavBarDefaultStyles::StyleCount;
    for (int i = 0; i < TuiNavBarDefaultStyles::StyleCount; ++i) {
      const Row& row = rows[i];
      TuiNavBarDefaultStyle* s = styles->Styles(i);
      TFont* f = s->Font();
      // One combined check per style covers the name, both back colours, the font colour, both
      // alpha values against the same alpha, the font's name, height, charset and empty style, and
      // left alignment; any mismatch records only the style name.
      if (std::string(TuiNavBarDefaultStyles::StyleNames[i]) != row.style || s->BackColor() != row.back ||
          s->BackColor2() != row.back2 || f->Color() != row.font || s->AlphaBlending() != row.alpha ||
          s->AlphaBlending2() != row.alpha || f->Name() != "MS Shell Dlg" || f->Height() != -11 ||
          f->Charset() != DEFAULT_CHARSET || !f->Style().Empty() || s->HAlignment() != haLeft)
        wrong.push_back(row.style);
    }
  });
  launch();
  EXPECT_EQ(count, static_cast<int>(std::size(rows)));
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// An author's way through the bar: a new project shows it with the pages
// beside it; each link selects its page and leaves the bar's active group
// and selected links as they were; close hides it, open brings it back.
TEST_F(DesignerNavBarTest, NewShowsTheBarItsLinksSelectThePagesCloseHidesItAndOpenShowsItAgain) {
  struct Seen {
    bool bar = false, workspace = false;
    int barRight = 0, workspaceLeft = 0, workspaceRight = 0;
  };
  auto look = [](TQVDesigner* d) {
    Seen s;
    // The bar counts as shown only if both its Visible property and its OS window report visible.
    s.bar = d->TaskNavBar->Visible() && IsWindowVisible(d->TaskNavBar->Handle());
    s.workspace = d->Workspace->Visible();
    s.barRight = d->TaskNavBar->Left() + d->TaskNavBar->Width();
    s.workspaceLeft = d->Workspace->Left();
    s.workspaceRight = d->Workspace->Left() + d->Workspace->Width();
    return s;
  };
  Seen afterNew, afterClose, afterOpen;
  std::vector<std::string> pages, selection;
  std::string pageAfterOpen;
  answer("dialog", projectPath());
  step([&](TQVDesigner* d) {
    d->BtnNewClick(d->BtnNew);
    afterNew = look(d);
  });
  step([&](TQVDesigner* d) {
    TuiNavBar* bar = d->TaskNavBar;
    for (std::size_t g = 0; g < linkTable().size(); ++g)
      for (std::size_t l = 0; l < linkTable()[g].size(); ++l) {
        // Start each click from another page, so that a click that runs no
        // handler cannot pass for one that selects the page shown.
        d->Notebook->SetActivePage(l == 0 ? "Extensions" : "Autorun");
        clickLink(bar, bar->Groups()->Items(static_cast<int>(g))->Links(static_cast<int>(l)));
        pages.push_back(d->Notebook->ActivePage());
        // The form is the active group index, then each group's selected link, for example "0 -1
        // -1 -1" with three groups.
        std::string sel = std::to_string(bar->ActiveGroupIndex());
        for (int i = 0; i < bar->Groups()->Count(); ++i) sel += " " + std::to_string(bar->Groups()->Items(i)->SelectedLinkIndex());
        selection.push_back(sel);
      }
  });
  step([&](TQVDesigner* d) {
    // The save writes the project to projectPath(), which the Open step below reopens.
    d->BtnSaveClick(d->BtnSave);
    d->BtnCloseClick(d->BtnClose);
    afterClose = look(d);
  });
  answer("dialog", projectPath());
  step([&](TQVDesigner* d) {
    d->Notebook->SetActivePage("Skin");
    d->BtnOpenClick(d->BtnOpen);
    afterOpen = look(d);
    pageAfterOpen = d->Notebook->ActivePage();
  });
  launch();
  EXPECT_TRUE(afterNew.bar);
  EXPECT_TRUE(afterNew.workspace);
  EXPECT_EQ(afterNew.barRight, 177);
  EXPECT_EQ(afterNew.workspaceLeft, 177) << "the pages lie beside the bar";
  EXPECT_EQ(afterNew.workspaceRight, 574);
  std::vector<std::string> expectedPages;
  for (const auto& group : linkTable())
    for (const LinkRow& row : group) expectedPages.push_back(row.page);
  EXPECT_EQ(pages, expectedPages);
  // None of the eight clicks may change the active group (0) or leave a link selected in any
  // group.
  EXPECT_EQ(selection, std::vector<std::string>(expectedPages.size(), "0 -1 -1 -1"));
  EXPECT_FALSE(afterClose.bar);
  EXPECT_FALSE(afterClose.workspace);
  EXPECT_TRUE(afterOpen.bar);
  EXPECT_TRUE(afterOpen.workspace);
  EXPECT_EQ(pageAfterOpen, "Autorun");
}

// "&&" in a caption is one "&" on the screen: the link is laid out as wide
// as the text with one ampersand.
TEST_F(DesignerNavBarTest, ADoubledAmpersandInACaptionShowsAsOne) {
  // Distinct starting values, so laidOut cannot equal one unless the step ran.
  int laidOut = -1, one = -2, two = -3;
  answer("dialog", projectPath());
  step([&](TQVDesigner* d) {
    d->BtnNewClick(d->BtnNew);
    TuiNavBar* bar = d->TaskNavBar;
    bar->Repaint();
    // Group 1, link 1 is PositionAndSizeNavBarItem, whose caption holds "&&".
    TuiNavBarItemLink* link = bar->Groups()->Items(1)->Links(1);
    TuiNavBarLinkViewInfo* info = bar->GetViewInfo()->FindLinkViewInfo(link);
    ASSERT_NE(info, nullptr);
    laidOut = info->TextBounds.right - info->TextBounds.left;
    // Measuring on the bar's back-buffer canvas with the link's own font gives widths in the same
    // terms as the layout.
    TCanvas* canvas = bar->BackBuffer()->Canvas();
    canvas->SetFont(info->GetFont());
    auto width = [&](const std::string& text) {
      RECT r{0, 0, 1000, 100};
      DrawText(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r,
               DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      return static_cast<int>(r.right - r.left);
    };
    one = width(ansi(u8"Position & Größe"));
    two = width(ansi(u8"Position && Größe"));
  });
  launch();
  EXPECT_EQ(laidOut, one);
  EXPECT_NE(one, two);
}

// A group's caption folds it as a person clicks it (move, press, release):
// its links go and the next group moves up; a second click unfolds it. The
// page and the project's modified flag stay.
TEST_F(DesignerNavBarTest, ClickingAGroupsCaptionFoldsItAndClickingAgainUnfoldsIt) {
  struct Seen {
    bool expanded = false, linkShown = false, modified = true;
    int nextGroupTop = 0;
    std::string page;
  };
  std::vector<Seen> seen;
  answer("dialog", projectPath());
  step([&](TQVDesigner* d) {
    d->BtnNewClick(d->BtnNew);
    d->FModified = false;
    TuiNavBar* bar = d->TaskNavBar;
    TuiNavBarGroup* group = bar->Groups()->Items(1);
    auto look = [&] {
      bar->Repaint();
      Seen s;
      s.expanded = group->Expanded();
      s.linkShown = bar->GetViewInfo()->FindLinkViewInfo(group->Links(0)) != nullptr;
      // Group 2's header top measures the fold: it moves up when group 1's links are removed and
      // returns when they come back.
      s.nextGroupTop = bar->GetViewInfo()->FindGroupViewInfo(bar->Groups()->Items(2))->HeaderBounds.top;
      s.page = d->Notebook->ActivePage();
      s.modified = d->FModified;
      seen.push_back(s);
    };
    look();
    for (int click = 0; click < 2; ++click) {
      const TRect r = bar->GetViewInfo()->FindGroupViewInfo(group)->HeaderTextBounds;
      // The point lies just inside the left end of the caption text, at its vertical middle.
      const POINT at = bar->ClientToScreen(TPoint{r.left + 4, (r.top + r.bottom) / 2});
      qv::os::injectMouse(WM_MOUSEMOVE, at);
      qv::os::injectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
      qv::os::injectMouse(WM_LBUTTONUP, at);
      qv::os::pumpMessages();
      look();
    }
  });
  launch();
  // Three snapshots: before any click, after the first click and after the second.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].expanded);
  EXPECT_TRUE(seen[0].linkShown);
  EXPECT_FALSE(seen[1].expanded);
  EXPECT_FALSE(seen[1].linkShown);
  EXPECT_LT(seen[1].nextGroupTop, seen[0].nextGroupTop);
  EXPECT_TRUE(seen[2].expanded);
  EXPECT_TRUE(seen[2].linkShown);
  EXPECT_EQ(seen[2].nextGroupTop, seen[0].nextGroupTop);
  for (const Seen& s : seen) {
    // The Autorun page must stay in all three snapshots.
    EXPECT_EQ(s.page, "Autorun");
    EXPECT_FALSE(s.modified);
  }
}

// A link under the pointer is hot; when the pointer leaves the bar from it
// to the pages beside it, the link is drawn as before, not left hot.
TEST_F(DesignerNavBarTest, ALinkIsNotLeftHotWhenThePointerLeavesTheBarFromIt) {
  // The starting values are the opposite of the expected results, so a step that never ran fails.
  bool hotOver = false, hotAfter = true;
  int changedOver = 0, changedAfter = -1;
  answer("dialog", projectPath());
  step([&](TQVDesigner* d) {
    d->BtnNewClick(d->BtnNew);
    TuiNavBar* bar = d->TaskNavBar;
    // Group 1, link 0 is the General link.
    TuiNavBarItemLink* link = bar->Groups()->Items(1)->Links(0);
    bar->Repaint();
    const TRect r = bar->GetViewInfo()->FindLinkViewInfo(link)->TextBounds;
    // Reads the link's text rectangle pixel by pixel from the bar's window DC; each GetDC is
    // paired with a ReleaseDC.
    auto pixels = [&] {
      std::vector<COLORREF> out;
      HDC dc = GetDC(bar->Handle());
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(GetPixel(dc, x, y));
      ReleaseDC(bar->Handle(), dc);
      return out;
    };
    // Counts positions that differ; both vectors come from the same rectangle, so they have the
    // same length.
    auto changed = [](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
      int n = 0;
      for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
      return n;
    };
    const std::vector<COLORREF> before = pixels();
    const POINT over = bar->ClientToScreen(TPoint{r.left + 4, (r.top + r.bottom) / 2});
    qv::os::injectMouse(WM_MOUSEMOVE, over);
    qv::os::pumpMessages();
    // Update makes pending painting happen now, so the pixels read next show the hot or plain
    // drawing.
    bar->Update();
    hotOver = bar->GetViewInfo()->FindLinkViewInfo(link)->GetState().Contains(nbsHotTracked);
    changedOver = changed(before, pixels());
    // Straight out of the bar's right edge, onto the page area.
    const POINT out = d->Workspace->ClientToScreen(TPoint{20, over.y - d->Workspace->ClientOrigin().y});
    qv::os::injectMouse(WM_MOUSEMOVE, out);
    qv::os::pumpMessages();
    bar->Update();
    hotAfter = bar->GetViewInfo()->FindLinkViewInfo(link)->GetState().Contains(nbsHotTracked);
    changedAfter = changed(before, pixels());
  });
  launch();
  EXPECT_TRUE(hotOver);
  EXPECT_GT(changedOver, 0) << "the hot link is drawn as hot";
  EXPECT_FALSE(hotAfter);
  // Zero changed pixels means the repaint restored the link exactly as it was drawn before
  // hovering.
  EXPECT_EQ(changedAfter, 0);
}

}  // namespace
