// The driver's commands on the front browser control's page: each reaches
// the page as a person's action (or a page script's request) would, and a
// command that finds nothing to act on is refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopTest.h"
#include "platform/browser/WebBrowser.h"
#include "platform/com/ComPtr.h"
#include "platform/desktop/Recorder.h"
#include "platform/driver/Driver.h"
#include "platform/os/kernel/Paths.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/Window.h"

namespace {

using qv::desktop::Recorder;

class BrowserCommandsTest : public qvtest::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // The page has a link whose text contains "Second" and a form searchform with a field
    // searchterm that sends to results.html; the commands in the tests name these.
    writeFile("disc/index.html",
              "<html><head><title>Start</title></head><body>"
              "<a href=\"second.html\">Second page</a>"
              "<form name=\"searchform\" action=\"results.html\">"
              "<input name=\"searchterm\" value=\"\"></form></body></html>");
    writeFile("disc/second.html", "<html><head><title>Second</title></head><body>Two</body></html>");
    writeFile("disc/results.html", "<html><body>Results</body></html>");
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QvDriverHost";
    RegisterClass(&wc);
    host = CreateWindowEx(0, "QvDriverHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                          nullptr, nullptr, nullptr);
    wb = qv::browser::createWebBrowser();
    qv::com::ComPtr<IOleObject> ole;
    wb->QueryInterface(IID_IOleObject, ole.putVoid());
    RECT r{0, 0, 600, 400};
    // In-place activation gives the control a window inside host; the refusal test hides host so
    // no browser control is found.
    ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host, &r);
    qv::com::Variant url(qv::os::toWindowsPath(hostPath("disc/index.html")));
    wb->Navigate2(url.get(), nullptr, nullptr, nullptr, nullptr);
    // Messages are pumped so the start page's own navigation is logged before clearEvents, leaving
    // only the commands' navigations for the tests to see.
    qv::os::pumpMessages();
    Recorder::clearEvents();
  }
  // The OLE object is closed before the pointer is released and the host window destroyed.
  void TearDown() override {
    qv::com::ComPtr<IOleObject> ole;
    wb->QueryInterface(IID_IOleObject, ole.putVoid());
    ole->Close(0);
    wb = nullptr;
    DestroyWindow(host);
    DesktopTest::TearDown();
  }
  // Runs one command and lets the page react; answers the refusal's reason.
  std::string run(const std::string& line) {
    std::string error;
    const bool ok = qv::desktop::runDriverCommand(line, error);
    qv::os::pumpMessages();
    // An empty string means success, so a refusal without a reason becomes "refused" and can never
    // pass as success.
    return ok ? std::string() : (error.empty() ? "refused" : error);
  }
  std::vector<std::string> navigated() const {
    std::vector<std::string> out;
    // Field 0 of each navigate event is the URL that was navigated to.
    for (const auto& e : Recorder::eventsOf("navigate")) out.push_back(e.fields.at(0));
    return out;
  }
  HWND host = nullptr;
  qv::com::ComPtr<IWebBrowser2> wb;
};

TEST_F(BrowserCommandsTest, LinkFieldAndSubmitActOnThePage) {
  EXPECT_EQ(run("link Second"), "");
  ASSERT_EQ(navigated().size(), 1u);
  EXPECT_NE(navigated()[0].find("second.html"), std::string::npos);

  // The test goes back and clears the log so the form commands start on index.html with no earlier
  // navigation recorded.
  wb->GoBack();
  qv::os::pumpMessages();
  Recorder::clearEvents();
  EXPECT_EQ(run("field searchterm cd rom"), "");
  EXPECT_EQ(run("submit searchform"), "");
  ASSERT_EQ(navigated().size(), 1u);
  // The form is sent as a query with the blank encoded as '+', so "cd rom" becomes cd+rom.
  EXPECT_NE(navigated()[0].find("results.html?searchterm=cd+rom"), std::string::npos) << navigated()[0];
}

TEST_F(BrowserCommandsTest, ScriptRequestsAndRightClickAreRaised) {
  // "open" raises a new-window request instead of navigating the front control.
  EXPECT_EQ(run("open second.html width=300,height=200"), "");
  ASSERT_EQ(Recorder::eventsOf("newwindow").size(), 1u);
  EXPECT_NE(Recorder::eventsOf("newwindow")[0].fields.at(0).find("second.html"), std::string::npos);

  // The arguments are line, character, code, URL and message; field 0 of the recorded event is the
  // line.
  EXPECT_EQ(run("scripterror 12 5 0 file:///D:/index.html 'x' is undefined"), "");
  ASSERT_EQ(Recorder::eventsOf("scripterror").size(), 1u);
  EXPECT_EQ(Recorder::eventsOf("scripterror")[0].fields.at(0), "12");

  EXPECT_EQ(run("rclick-page 20 30"), "");
  EXPECT_EQ(Recorder::eventsOf("contextmenu").size(), 1u);
}

// eval runs on the page as its own scripts do: what it opens goes the way
// of a page's window.open, what it changes is the page's.
TEST_F(BrowserCommandsTest, EvalRunsAScriptOnThePage) {
  EXPECT_EQ(run("eval document.forms.searchform.searchterm.value = 'cd rom'; window.open('second.html')"), "");
  ASSERT_EQ(Recorder::eventsOf("newwindow").size(), 1u);
  EXPECT_NE(Recorder::eventsOf("newwindow")[0].fields.at(0).find("second.html"), std::string::npos);
  qv::browser::WebBrowser* b = qv::browser::frontBrowser();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->document()->elementsByName("searchterm").at(0)->value(), "cd rom");
  EXPECT_EQ(run("eval location.href = 'second.html'"), "");
  ASSERT_EQ(navigated().size(), 1u);
  EXPECT_NE(navigated()[0].find("second.html"), std::string::npos);
}

TEST_F(BrowserCommandsTest, AnAnswerIsTypedIntoAScriptsPromptOrCancelsIt) {
  const struct {
    const char* answer;
    const char* title;
  } cases[] = {{"answer Jürgen Weiß", "Jürgen Weiß"}, {"answer ok", "Guest"}, {"answer cancel", "null"}};
  // Each answer is set before the prompt runs: typed text becomes the result, "ok" keeps the
  // default Guest and "cancel" gives null.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(run(c.answer), "");
    EXPECT_EQ(run("eval document.title = String(prompt('Your name?', 'Guest'))"), "");
    qv::browser::WebBrowser* b = qv::browser::frontBrowser();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->document()->title(), c.title);
  }
  // Each of the three prompts is recorded once, whatever its answer.
  EXPECT_EQ(Recorder::eventsOf("prompt").size(), 3u);
}

TEST_F(BrowserCommandsTest, CommandsThatFindNothingAreRefused) {
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"link Nowhere", "no link with Nowhere"},
      {"field nosuchfield x", "no field nosuchfield"},
      {"submit noform", "no form noform"},
      {"scripterror twelve 5 0 u m", "expected LINE CHARACTER CODE URL MESSAGE"},
      {"rclick-page 20", "expected X Y"},
  };
  // Each line is well formed except for the target, or has wrong arguments, and must be refused
  // with its own reason.
  for (const Case& c : cases) EXPECT_EQ(run(c.line), c.reason) << c.line;
  EXPECT_TRUE(navigated().empty());

  // With host hidden there is no browser control to act on, so even a link that exists is refused.
  ShowWindow(host, SW_HIDE);
  EXPECT_EQ(run("link Second"), "no browser control");
}

}  // namespace
