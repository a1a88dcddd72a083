// The runtime on pages whose scripts ask for what disc menus ask for: a
// popup of the runtime's own from window.open, the end of the run from
// window.close, printing, script errors with and without the error box.
// Each step is what a person does on the page (a click on a link); what
// happens is the pages' own scripts' doing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "browserhost/WebHost.h"
#include "platform/classlib/Forms.h"
#include "platform/desktop/Clock.h"
#include "runtime/Browser.h"
#include "runtime/Client.h"

namespace {

using qv::browser::WebBrowser;

class ScriptPagesTest : public qvtest::RuntimeTest {
 protected:
  static WebBrowser* mainPage() {
    return BrowserWindow == nullptr ? nullptr : qv::browser::webBrowserOf(BrowserWindow->WebBrowser->DefaultInterface());
  }
  static std::vector<TClientWindow*> popups() {
    std::vector<TClientWindow*> out;
    for (int i = 0; Application != nullptr && i < Application->ComponentCount(); ++i)
      if (auto* popup = dynamic_cast<TClientWindow*>(Application->Components(i))) out.push_back(popup);
    return out;
  }
  // The start page with `body`; `steps` a second apart once it has loaded,
  // then the main window closes unless the run ended before.
  void run(const std::string& keys, const std::string& body, std::vector<std::function<void()>> steps,
           const std::string& popupBody = "<p>Small window</p>") {
    writeSettings(("startpage=index.html\r\nhidesplashscreen=1\r\n" + keys).c_str());
    writePage("index.html", "Start", body);
    writePage("popup.html", "Popup", popupBody);
    closeAt_ = launchWithSteps(std::move(steps));
  }
  bool endedByPage() const { return qv::desktop::Clock::now() < closeAt_; }
  static void click(const char* text) { ASSERT_TRUE(mainPage() && mainPage()->clickLinkText(text)) << text; }
  // The text of the element `id` on a control's page ("" when there is none).
  static std::string textOf(WebBrowser* page, const char* id) {
    qv::browser::Element* e = page && page->document() ? page->document()->elementById(id) : nullptr;
    return e ? e->innerText() : std::string();
  }

 private:
  std::uint64_t closeAt_ = 0;
};

TEST_F(ScriptPagesTest, WindowOpenFromAnOnclickShowsTheRuntimesPopupAsAsked) {
  struct Seen {
    int count = 0, left = 0, top = 0, width = 0, height = 0;
    TFormBorderStyle border = bsSizeable;
  } seen;
  run("", "<a href=\"#\" onclick=\"window.open('popup.html', 'extra', "
          "'width=300,height=200,left=40,top=30,resizable=no'); return false\">help</a>",
      {[] { click("help"); },
       [&] {
         auto all = popups();
         seen.count = static_cast<int>(all.size());
         if (all.empty()) return;
         seen.left = all[0]->Left();
         seen.top = all[0]->Top();
         seen.width = all[0]->ClientWidth();
         seen.height = all[0]->ClientHeight();
         seen.border = all[0]->BorderStyle();
       }});
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.left, 40);
  EXPECT_EQ(seen.top, 30);
  EXPECT_EQ(seen.width, 300);
  EXPECT_EQ(seen.height, 200);
  EXPECT_NE(seen.border, bsSizeable);
  // The onclick's false kept the main page where it was.
  EXPECT_EQ(navigations().size(), 2u);  // the start page and the popup's page
}

TEST_F(ScriptPagesTest, TheOpenerAndItsPopupReachEachOthersPagesAndTheOpenerClosesIt) {
  std::string mainOpener, popupSaw, openerSaw;
  std::size_t popupsOpen = 0, popupsAfterClose = 99;
  run("",
      "<p id=\"mine\">?</p><p id=\"seen\">?</p>"
      "<script>document.getElementById('mine').innerText = String(window.opener)</script>"
      "<a href=\"#\" onclick=\"w = window.open('popup.html', 'extra', 'width=300,height=200'); return false\">help</a> "
      "<a href=\"#\" onclick=\"document.getElementById('seen').innerText = w.document.title; return false\">read</a> "
      "<a href=\"#\" onclick=\"w.close(); return false\">shut</a>",
      {[] { click("help"); },
       [&] {
         auto all = popups();
         popupsOpen = all.size();
         if (!all.empty()) popupSaw = textOf(qv::browser::webBrowserOf(all[0]->WebBrowser->DefaultInterface()), "from");
         click("read");
         openerSaw = textOf(mainPage(), "seen");
         mainOpener = textOf(mainPage(), "mine");
         click("shut");
       },
       [&] { popupsAfterClose = popups().size(); }},
      "<p id=\"from\">?</p><script>document.getElementById('from').innerText = opener.document.title</script>");
  EXPECT_EQ(mainOpener, "null");  // not opened by a script
  EXPECT_EQ(popupsOpen, 1u);
  EXPECT_EQ(popupSaw, "Start");
  EXPECT_EQ(openerSaw, "Popup");
  EXPECT_EQ(popupsAfterClose, 0u);
  EXPECT_FALSE(endedByPage());
}

// The opener sees the popup's address through w.location, sends it on by
// assigning to it or to its href, and sees it closed.
TEST_F(ScriptPagesTest, TheOpenerReadsAndMovesThePopupsLocationAndSeesItClosed) {
  writePage("second.html", "Second", "<p>Second</p>");
  std::vector<std::string> seen, titles;
  const auto popupTitle = [&] {
    auto all = popups();
    WebBrowser* popup = all.empty() ? nullptr : qv::browser::webBrowserOf(all[0]->WebBrowser->DefaultInterface());
    titles.push_back(popup && popup->document() ? popup->document()->title() : std::string("(none)"));
  };
  const auto read = [&] {
    click("read");
    seen.push_back(textOf(mainPage(), "seen"));
  };
  run("",
      "<p id=\"seen\">?</p><script>function show() { var h = String(w.location.href);"
      " document.getElementById('seen').innerText = w.closed + ' ' + h.substring(h.lastIndexOf('/') + 1)"
      " + ' ' + (String(w.location) == h) + ' ' + w.location.protocol }</script>"
      "<a href=\"#\" onclick=\"w = window.open('popup.html', 'extra', 'width=300,height=200'); return false\">help</a> "
      "<a href=\"#\" onclick=\"show(); return false\">read</a> "
      "<a href=\"#\" onclick=\"w.location.href = 'second.html?x#y'; return false\">next</a> "
      "<a href=\"#\" onclick=\"w.location = 'popup.html'; return false\">back</a> "
      "<a href=\"#\" onclick=\"w.close(); return false\">shut</a>",
      {[] { click("help"); },
       [&] {
         popupTitle();
         read();
         click("next");
       },
       [&] {
         popupTitle();
         read();
         click("back");
       },
       [&] {
         popupTitle();
         read();
         click("shut");
       },
       [&] { read(); }});
  EXPECT_EQ(titles, (std::vector<std::string>{"Popup", "Second", "Popup"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"false popup.html true file:", "false second.html?x#y true file:",
                                            "false popup.html true file:", "true popup.html true file:"}));
  EXPECT_FALSE(endedByPage());
}

TEST_F(ScriptPagesTest, AScriptsWindowCloseEndsTheRun) {
  run("", "<a href=\"#\" onclick=\"window.close()\">leave</a>", {[] { click("leave"); }});
  EXPECT_TRUE(endedByPage());
}

TEST_F(ScriptPagesTest, APrintAddressPrintsOnceThroughTheRuntime) {
  run("hideheaderfooter=1\r\n", "<a href=\"javascript:print()\">paper</a>", {[] { click("paper"); }});
  // The runtime's path prints without header and footer; the browser does
  // not run the address a second time.
  ASSERT_EQ(events("print").size(), 1u);
  EXPECT_EQ(events("print")[0].fields, (std::vector<std::string>{" ", " "}));
}

TEST_F(ScriptPagesTest, ACloseAddressEndsTheRun) {
  run("", "<a href=\"javascript:window.close()\">leave</a>", {[] { click("leave"); }});
  EXPECT_TRUE(endedByPage());
}

class ScriptErrorSettingTest : public ScriptPagesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ScriptErrorSettingTest, AnErrorOnThePageShowsTheBoxUnlessDisableScriptErrors) {
  run(std::string("disablescripterrors=") + (GetParam() ? "1" : "0") + "\r\n",
      "<a href=\"#\" onclick=\"noSuchFunction(); return false\">broken</a>", {[] { click("broken"); }});
  EXPECT_EQ(events("scripterror").size(), GetParam() ? 0u : 1u);
  std::vector<std::string> boxes;
  for (const auto& e : events("msgbox")) boxes.push_back(e.fields.at(0));
  EXPECT_EQ(boxes, GetParam() ? std::vector<std::string>{} : std::vector<std::string>{"Script Error"});
}
INSTANTIATE_TEST_SUITE_P(Setting, ScriptErrorSettingTest, ::testing::Bool());

}  // namespace
