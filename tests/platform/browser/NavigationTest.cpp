// Navigation of the web-browser control over the small local site: events
// and their order, history, clicks, forms, new windows, errors, a page from
// the loopback server.
#include "BrowserHarness.h"
#include "LoopbackServer.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/user/Paint.h"

namespace qvtest {
namespace {

using qv::com::ComPtr;
using qv::com::Variant;

// Fixture over BrowserTest that adds the file URLs of two pages of the local site. Tests compare
// the sink's event lines against these URLs, not against the Windows paths that go() and Navigate2
// are given.
class NavigationTest : public BrowserTest {
 protected:
  // siteUrl turns a site-relative path into the URL form that events and get_LocationURL report,
  // so each expectation below can be built from the same path that was navigated to.
  std::string index() const { return siteUrl("site/index.html"); }
  // As the start page's link names it; the file itself is upper case.
  std::string page2() const { return siteUrl("site/page2.html"); }
};

// Checks both the exact order of events for a page that has one frame and which of them are raised
// synchronously.
TEST_F(NavigationTest, PageWithFrameRaisesEventsInOrderFromTheMessageLoop) {
  Variant url(qv::os::utf8ToUtf16(windowsPath("site/index.html")));
  // Navigate2 takes the address as a UTF-16 Windows path in a VARIANT, with the flags, target
  // frame, post data and headers all left null. The events still report it as the file URL
  // index().
  ASSERT_EQ(wb->Navigate2(url.get(), nullptr, nullptr, nullptr, nullptr), S_OK);
  // Only BeforeNavigate2 comes at once; the rest follows from the message loop.
  EXPECT_EQ(sink->lines, std::vector<std::string>{"BeforeNavigate2 " + index()});
  // Busy is read before pumping; at that point the load has only been queued, so it must still be
  // VARIANT_TRUE.
  VARIANT_BOOL busy = VARIANT_FALSE;
  wb->get_Busy(&busy);
  EXPECT_EQ(busy, VARIANT_TRUE);
  // Drains the thread's message queue, which is where the rest of the load runs.
  qv::os::pumpMessages();
  // The frame's DocumentComplete arrives before the top document's. NavigateComplete2 and
  // TitleChange are raised only for the top page.
  EXPECT_EQ(sink->lines, (std::vector<std::string>{
                             "BeforeNavigate2 " + index(),
                             "NavigateComplete2 " + index(),
                             "TitleChange Start Page",
                             "DocumentComplete frame " + siteUrl("site/frame/side.htm"),
                             "DocumentComplete top " + index(),
                         }));
  READYSTATE rs{};
  wb->get_ReadyState(&rs);
  EXPECT_EQ(rs, READYSTATE_COMPLETE);
  qv::com::Bstr location;
  wb->get_LocationURL(location.put());
  EXPECT_EQ(location.toAnsi(), index());
  // The frame's own load adds nothing to navigateLog; only the top-level address is logged.
  EXPECT_EQ(navigateLog(), std::vector<std::string>{index()});
}

// Back and forward move through a history of two entries. CommandStateChange 1 and 2 are the
// forward and back commands, and each change is reported with its new enabled state.
TEST_F(NavigationTest, BackAndForwardFollowHistoryWithCommandStates) {
  // With an empty history, GoBack fails with E_FAIL instead of doing nothing.
  EXPECT_EQ(wb->GoBack(), E_FAIL);  // nothing to go back to
  go(windowsPath("site/index.html"));
  ASSERT_TRUE(control->clickLinkText("page2"));
  qv::os::pumpMessages();
  // page2 is the newest entry, so there is nothing to go forward to.
  EXPECT_EQ(wb->GoForward(), E_FAIL);
  ASSERT_EQ(wb->GoBack(), S_OK);
  qv::os::pumpMessages();
  ASSERT_EQ(wb->GoForward(), S_OK);
  qv::os::pumpMessages();
  // Tracing the states: the first load changes no command. After page2, back turns on. After
  // GoBack, forward turns on and back turns off. After GoForward, forward turns off and back turns
  // on again.
  EXPECT_EQ(sink->only({"CommandStateChange", "NavigateComplete2"}),
            (std::vector<std::string>{
                "NavigateComplete2 " + index(),
                "NavigateComplete2 " + page2(),
                "CommandStateChange 2 true",
                "NavigateComplete2 " + index(),
                "CommandStateChange 1 true",
                "CommandStateChange 2 false",
                "NavigateComplete2 " + page2(),
                "CommandStateChange 1 false",
                "CommandStateChange 2 true",
            }));
  // Each history move is logged as a navigation of its own, so two loads plus one back and one
  // forward give four entries.
  EXPECT_EQ(navigateLog(), (std::vector<std::string>{index(), page2(), index(), page2()}));
  // Going back and forward adds no entries; the history still holds exactly the two pages.
  EXPECT_EQ(control->history().size(), 2u);
}

// Returning true from the BeforeNavigate2 handler must stop the load before any later event is
// raised.
TEST_F(NavigationTest, CancelInBeforeNavigate2StopsTheNavigation) {
  go(windowsPath("site/index.html"));
  // The callback gets the URL and a second string that this test ignores. Only URLs containing
  // "page2" are cancelled, so the start page itself is unaffected.
  sink->cancelNavigation = [](const std::string& url, const std::string&) {
    return url.find("page2") != std::string::npos;
  };
  sink->lines.clear();
  control->clickLinkText("Second page");
  qv::os::pumpMessages();
  // The cancelled navigation leaves BeforeNavigate2 as its only event: no NavigateComplete2 and no
  // DocumentComplete.
  EXPECT_EQ(sink->lines, std::vector<std::string>{"BeforeNavigate2 " + page2()});
  // The start page stays loaded, and the log keeps only its first load.
  EXPECT_EQ(control->document()->title(), "Start Page");
  EXPECT_EQ(navigateLog().size(), 1u);
}

TEST_F(NavigationTest, ScriptAndAboutAddressesReachBeforeNavigate2AsTheyStand) {
  // Both addresses must reach BeforeNavigate2 exactly as written, without being turned into file
  // URLs or otherwise rewritten.
  for (const std::string url : {"javascript:window.close()", "about:close"}) {
    SCOPED_TRACE(url);
    sink->lines.clear();
    // Only about:close is cancelled. The javascript: address is allowed through, and the
    // assertions below show that it is still never loaded.
    sink->cancelNavigation = [](const std::string& u, const std::string&) { return u == "about:close"; };
    go(url);
    ASSERT_FALSE(sink->lines.empty());
    EXPECT_EQ(sink->lines.front(), "BeforeNavigate2 " + url);
    EXPECT_EQ(sink->lines.size(), 1u);  // never loaded
  }
  // Neither address counts as a navigation in the log.
  EXPECT_TRUE(navigateLog().empty());
}

// A link with target _blank raises NewWindow2. While the handler runs, the clicked link must be
// the document's active element.
TEST_F(NavigationTest, TargetLinkRaisesNewWindow2WithTheLinkActive) {
  go(windowsPath("site/index.html"));
  std::string href, target;
  // Returning true from this callback cancels the new window. The callback runs inside the
  // NewWindow2 handler, so it sees the document as it is at that moment.
  sink->cancelNewWindow = [&] {
    // What the host reads in its handler: the document's active element.
    ComPtr<IDispatch> d;
    wb->get_Document(d.put());
    Variant active, value;
    qv::com::getProperty(d.get(), "activeElement", active);
    // getAttribute gets the attribute name and a flags value of 0. value_or("") keeps the result
    // empty when the returned value is not a string.
    qv::com::invokeByName(active.raw().pdispVal, "getAttribute", DISPATCH_METHOD, {Variant("href"), Variant(LONG(0))},
                          value.put());
    href = value.toString().value_or("");
    qv::com::invokeByName(active.raw().pdispVal, "getAttribute", DISPATCH_METHOD, {Variant("target"), Variant(LONG(0))},
                          value.put());
    target = value.toString().value_or("");
    return true;
  };
  sink->lines.clear();
  ASSERT_TRUE(control->clickLinkText("External"));
  // The click raises NewWindow2 synchronously. No BeforeNavigate2 follows, because nothing is
  // pumped and the window was cancelled.
  EXPECT_EQ(sink->lines, std::vector<std::string>{"NewWindow2"});
  EXPECT_EQ(href, "http://example.test/ext");
  EXPECT_EQ(target, "_blank");
  EXPECT_TRUE(qv::desktop::Recorder::eventsOf("newwindow").empty());  // cancelled

  // Neither cancelled nor given a control: nothing opens here; it is recorded.
  sink->cancelNewWindow = nullptr;
  // Without a handler the control gets no new control to load into, so it only records one
  // "newwindow" event carrying the link's URL.
  control->clickLinkText("External");
  ASSERT_EQ(qv::desktop::Recorder::eventsOf("newwindow").size(), 1u);
  EXPECT_EQ(qv::desktop::Recorder::eventsOf("newwindow")[0].fields, std::vector<std::string>{"http://example.test/ext"});
}

// A named target that no frame has opens through a control that the host returns. That control
// then loads the page under the target's name.
TEST_F(NavigationTest, ReturnedControlContinuesWithTheWindowName) {
  writeFile("site/pop.html", "<html><head><title>Pop</title></head><body>"
                             "<a href=\"page2.html\" target=\"copyfile\">Copy</a></body></html>");
  go(windowsPath("site/pop.html"));
  // A second control with its own sink. It is added to extra so that it shares the fixture's
  // lifetime.
  ComPtr<IWebBrowser2> popup = qv::browser::createWebBrowser();
  extra.push_back(popup);
  auto popupSink = qv::com::makeObject<EventSink>();
  advise(popup, popupSink.get());
  // The host hands back the popup's Application dispatch as the new window's object. The click's
  // navigation must then run in the popup instead of the opener.
  sink->newWindowTarget = [&] {
    IDispatch* app = nullptr;
    popup->get_Application(&app);
    return app;
  };
  control->clickLinkText("Copy");
  qv::os::pumpMessages();
  ASSERT_FALSE(popupSink->lines.empty());
  // The popup's first event carries the target name as its frame.
  EXPECT_EQ(popupSink->lines.front(), "BeforeNavigate2 " + page2() + " frame=copyfile");
  auto* other = qv::browser::webBrowserOf(popup.get());
  ASSERT_TRUE(other->document());
  EXPECT_EQ(other->document()->windowName(), "copyfile");
  EXPECT_EQ(control->document()->title(), "Pop");  // the opener stays
}

// The features string given to window.open reaches the new control's events as separate window
// settings.
TEST_F(NavigationTest, WindowOpenPassesFeaturesToTheNewControl) {
  go(windowsPath("site/index.html"));
  ComPtr<IWebBrowser2> popup = qv::browser::createWebBrowser();
  extra.push_back(popup);
  auto popupSink = qv::com::makeObject<EventSink>();
  advise(popup, popupSink.get());
  sink->newWindowTarget = [&] {
    IDispatch* app = nullptr;
    popup->get_Application(&app);
    return app;
  };
  // The features string mixes ", " and "," as separators, and both forms must parse. Resizable is
  // absent from it and is reported as false.
  control->windowOpen("page2.html", "info", "width=320, height=240,left=10,top=20");
  qv::os::pumpMessages();
  // only() keeps just the listed event kinds, in the order they were raised. The size reaches
  // ClientToHostWindow as 320 by 240.
  EXPECT_EQ(popupSink->only({"WindowSetResizable", "WindowSetLeft", "WindowSetTop", "WindowSetWidth",
                             "WindowSetHeight", "ClientToHostWindow", "BeforeNavigate2"}),
            (std::vector<std::string>{"WindowSetResizable false", "WindowSetLeft 10", "WindowSetTop 20",
                                      "WindowSetWidth 320", "WindowSetHeight 240", "ClientToHostWindow 320 240",
                                      "BeforeNavigate2 " + page2() + " frame=info"}));
}

TEST_F(NavigationTest, WindowCloseAsksTheHost) {
  go(windowsPath("site/index.html"));
  sink->lines.clear();
  // window.close() raises WindowClosing synchronously, with no pumping, and raises no other event.
  control->windowClose();
  EXPECT_EQ(sink->lines, std::vector<std::string>{"WindowClosing false"});
}

// A form that targets a frame submits as a GET. The field's current value is sent, with the space
// encoded as "+".
TEST_F(NavigationTest, SearchFormReachesBeforeNavigate2WithTheTypedValue) {
  writeFile("site/search.html",
            "<html><body><iframe name=\"main\" src=\"page2.html\"></iframe>"
            "<form name=\"searchform\" action=\"searchform.htm\" target=\"main\">"
            "<input name=\"searchterm\" value=\"\"></form></body></html>");
  go(windowsPath("site/search.html"));
  std::string typed, seenUrl;
  // Runs during BeforeNavigate2. It reads the field from the live document, to show that the typed
  // value is already in place when the event fires.
  sink->onBeforeNavigate = [&](const std::string& url) {
    seenUrl = url;
    auto doc = control->document();
    typed = doc->elementsByName("searchterm").at(0)->value();
  };
  // Cancelling the search URL keeps the event lines down to the single BeforeNavigate2.
  sink->cancelNavigation = [](const std::string& url, const std::string&) {
    return url.find("searchform") != std::string::npos;
  };
  sink->lines.clear();
  ASSERT_TRUE(control->setField("searchterm", "cd rom"));
  ASSERT_TRUE(control->submitForm("searchform"));
  EXPECT_EQ(sink->lines, std::vector<std::string>{"BeforeNavigate2 " + siteUrl("site/searchform.htm") +
                                                  "?searchterm=cd+rom frame=main"});
  EXPECT_EQ(typed, "cd rom");
}

// Navigating inside a frame replaces only that frame's document, and top-level navigation with a
// frame name targets that frame.
TEST_F(NavigationTest, NavigationTargetingAFrameReplacesOnlyThatFrame) {
  go(windowsPath("site/index.html"));
  sink->lines.clear();
  // A link inside the frame without a target loads into that frame.
  ASSERT_TRUE(control->clickLinkText("Back to two"));
  qv::os::pumpMessages();
  // No TitleChange and no top-level DocumentComplete are raised, because only the frame changed.
  EXPECT_EQ(sink->lines, (std::vector<std::string>{"BeforeNavigate2 " + page2() + " frame=side",
                                                   "NavigateComplete2 " + page2(),
                                                   "DocumentComplete frame " + page2()}));
  EXPECT_EQ(control->document()->title(), "Start Page");
  EXPECT_EQ(control->document()->frameDocument("side")->title(), "Second");
  EXPECT_EQ(control->document()->frameDocument("side")->windowName(), "side");
  // A link navigation inside a frame is logged, unlike the frame's first load in the first test.
  EXPECT_EQ(navigateLog().back(), page2());

  // Navigate2 with the frame's name, as hosts show results in a frame.
  sink->lines.clear();
  // The frame is named "SIDE" in upper case, yet frame "side" is the one replaced. The name
  // matches without regard to case.
  Variant url(qv::os::utf8ToUtf16(windowsPath("site/index.html"))), frame("SIDE");
  ASSERT_EQ(wb->Navigate2(url.get(), nullptr, frame.get(), nullptr, nullptr), S_OK);
  qv::os::pumpMessages();
  ASSERT_FALSE(sink->lines.empty());
  EXPECT_EQ(sink->lines.front(), "BeforeNavigate2 " + index() + " frame=SIDE");
  EXPECT_EQ(control->document()->frameDocument("side")->title(), "Start Page");
  // Only the top-level load made a history entry. Neither frame navigation added one.
  EXPECT_EQ(control->history().size(), 1u);  // frames keep no history of their own here
}

// A click in a frame makes the iframe element the top document's active element, and the link the
// frame document's active element.
TEST_F(NavigationTest, LinkInFrameMakesTheFrameTheTopActiveElement) {
  go(windowsPath("site/index.html"));
  // Every navigation is cancelled so the page stays put for the checks.
  sink->cancelNavigation = [](const std::string&, const std::string&) { return true; };
  ASSERT_TRUE(control->clickLinkText("Back to two"));
  auto top = control->document();
  EXPECT_EQ(top->activeElement()->tagName(), "IFRAME");
  auto frameDoc = top->frames().at(0).document;
  EXPECT_EQ(frameDoc->activeElement()->tagName(), "A");
  EXPECT_EQ(frameDoc->activeElement()->innerText(), "Back to two");
}

// Status text changes only when the hovered link changes, and becomes empty when no link is
// hovered.
TEST_F(NavigationTest, HoverRaisesStatusTextAndLeavingClearsIt) {
  go(windowsPath("site/index.html"));
  sink->lines.clear();
  // findLink looks the link up by "page2", which is how the start page's link names it.
  qv::browser::Element* link = control->document()->findLink("page2");
  control->hover(link);
  control->hover(link);  // no change, no event
  control->hover(nullptr);
  // Three hover calls give two events: the repeat hover raises nothing, and hover(nullptr) clears
  // the text.
  EXPECT_EQ(sink->lines, (std::vector<std::string>{"StatusTextChange " + page2(), "StatusTextChange "}));
}

// A missing file still runs the whole sequence of events, with NavigateError inserted after
// BeforeNavigate2 and an error page as the document.
TEST_F(NavigationTest, MissingFileGivesNavigateErrorAndTheErrorPage) {
  const std::string missing = siteUrl("site/nothere.html");
  go(windowsPath("site/nothere.html"));
  // The error code appears in decimal, as std::to_string prints the HRESULT. The address stays the
  // missing page's URL throughout.
  EXPECT_EQ(sink->lines, (std::vector<std::string>{
                             "BeforeNavigate2 " + missing,
                             "NavigateError " + missing + " " + std::to_string(INET_E_RESOURCE_NOT_FOUND),
                             "NavigateComplete2 " + missing,
                             "TitleChange " + std::string(qv::browser::kErrorPageTitle),
                             "DocumentComplete top " + missing,
                         }));
  EXPECT_TRUE(control->document()->isErrorPage());
}

// Pages that would crash a careless parser or page view are shown like any
// other: the events of a page, a laid-out view and a paint.
TEST_F(NavigationTest, MalformedPagesLoadLayOutAndPaintInTheControl) {
  // About 5 MiB of repeated paragraphs, each with a link. The loop runs until the size reaches 5u
  // << 20 bytes.
  std::string big = "<html><head><title>Big</title></head><body>";
  while (big.size() < (5u << 20)) big += "<p>Paragraph <a href='p.htm'>link</a> text text text</p>\n";
  std::string junk;
  // 65536 bytes, each taken from the top 8 bits of i times a fixed multiplier. The content is the
  // same on every run.
  for (unsigned i = 0; i < (1u << 16); ++i) junk += static_cast<char>((i * 2654435761u) >> 24);
  // The cases are elements and a quoted value never closed, the big page, the raw bytes, and a
  // declared charset followed by those bytes.
  const std::pair<const char*, std::string> cases[] = {
      {"unclosed.htm", "<html><body><div><p><b><table><tr><td>cell<a href='x.htm'>open link<form name=f>"
                       "<select name=s><option>1<textarea name=t>x<input name=a value='v"},
      {"big.htm", big},
      {"junk.bin", junk},
      {"wrong-charset.htm", "<meta charset=shift_jis><title>\x82</title>" + junk},
  };
  for (const auto& [name, bytes] : cases) {
    writeFile(std::string("site/") + name, bytes);
    sink->lines.clear();
    go(windowsPath(std::string("site/") + name));
    const std::string url = siteUrl(std::string("site/") + name);
    // Each case must report NavigateComplete2 and the top-level DocumentComplete under its own
    // URL.
    EXPECT_EQ(sink->only({"NavigateComplete2", "DocumentComplete"}),
              (std::vector<std::string>{"NavigateComplete2 " + url, "DocumentComplete top " + url}))
        << name;
    ASSERT_TRUE(control->document()) << name;
    EXPECT_FALSE(control->document()->isErrorPage()) << name;
    ASSERT_TRUE(control->view()) << name;
    EXPECT_GT(control->view()->contentHeight(), 0) << name;
    // UpdateWindow sends WM_PAINT at once if anything is invalid, so each page is also painted.
    UpdateWindow(control->window());
  }
}

// When a NavigateError handler cancels, the page that was already shown stays, and no load events
// follow.
TEST_F(NavigationTest, CancelledNavigateErrorKeepsThePageShown) {
  go(windowsPath("site/index.html"));
  auto before = control->document();
  sink->lines.clear();
  // The sink cancels nothing in BeforeNavigate2 but NavigateError's Cancel is
  // the fifth argument; reuse the closing flag path through a dedicated sink.
  class ErrorCanceller final : public qv::com::ComObject<IDispatch> {
   public:
    // Reports no type information; only Invoke matters for this sink.
    HRESULT GetTypeInfoCount(UINT* p) override { return *p = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
      // DISPPARAMS holds arguments last-first, so rgvarg[0] is NavigateError's last parameter, the
      // Cancel flag.
      if (id == DISPID_NAVIGATEERROR) *p->rgvarg[0].pboolVal = VARIANT_TRUE;
      return S_OK;
    }
  };
  // The canceller is advised as a second sink. The fixture's sink keeps recording beside it.
  advise(wb, qv::com::makeObject<ErrorCanceller>().get());
  go(windowsPath("site/nothere.html"));
  // The same document object is still in place; no error page replaced it.
  EXPECT_EQ(control->document(), before);
  // NavigateError is raised, but neither NavigateComplete2 nor DocumentComplete follows.
  EXPECT_EQ(sink->only({"NavigateComplete2", "DocumentComplete"}), std::vector<std::string>{});
}

TEST_F(NavigationTest, PageFromLoopbackServer) {
  // Each serve entry gives a path's status, header lines and body. The page's link is never
  // followed here.
  LoopbackServer server;
  server.serve("/menu.html", {200, "Content-Type: text/html; charset=utf-8\r\n",
                              "<html><head><title>Served</title></head><body><a href=\"/b.html\">B</a></body></html>"});
  go(server.url("/menu.html"));
  EXPECT_EQ(sink->only({"TitleChange"}), std::vector<std::string>{"TitleChange Served"});
  EXPECT_EQ(navigateLog(), std::vector<std::string>{server.url("/menu.html")});
  // The server really received a GET for the page, so it was not read from anywhere else.
  EXPECT_NE(server.lastRequest().find("GET /menu.html"), std::string::npos);
}

// Offline, nothing is asked of a server: not the page, its frames, its
// pictures nor its style sheets; a page at an http address fails as one
// missing from the cache. Online again, the same page is fetched.
TEST_F(NavigationTest, OfflineFetchesNothingFromHttpAddresses) {
  // The 404 answers give the resources a reply, but offline none of them should be requested.
  LoopbackServer server;
  server.serve("/menu.html", {200, "Content-Type: text/html\r\n", "<title>Served</title>"});
  server.serve("/logo.bmp", {404, "", ""});
  server.serve("/look.css", {404, "", ""});
  writeFile("site/mixed.html", "<link rel=stylesheet href='" + server.url("/look.css") + "'><img src='" +
                                   server.url("/logo.bmp") + "'><iframe src='" + server.url("/menu.html") +
                                   "'></iframe>");
  // put_Offline applies to every load until it is switched back below.
  ASSERT_EQ(wb->put_Offline(VARIANT_TRUE), S_OK);
  go(server.url("/menu.html"));
  // In offline mode an http page fails with INET_E_DATA_NOT_AVAILABLE rather than with a network
  // error.
  EXPECT_EQ(sink->only({"NavigateError"}),
            std::vector<std::string>{"NavigateError " + server.url("/menu.html") + " " +
                                     std::to_string(INET_E_DATA_NOT_AVAILABLE)});
  EXPECT_TRUE(control->document()->isErrorPage());
  // A local page whose style sheet, image and frame are http addresses still loads as a normal
  // page.
  go(windowsPath("site/mixed.html"));
  // Paints the page before checking, so nothing fetched during painting is missed.
  UpdateWindow(control->window());
  EXPECT_FALSE(control->document()->isErrorPage());
  // Not one request reached the server, neither for the page nor for any of its resources.
  EXPECT_EQ(server.lastRequest(), "");

  // Once back online, the same address is fetched and loaded normally.
  ASSERT_EQ(wb->put_Offline(VARIANT_FALSE), S_OK);
  sink->lines.clear();
  go(server.url("/menu.html"));
  EXPECT_EQ(sink->only({"TitleChange"}), std::vector<std::string>{"TitleChange Served"});
}

// Stop, called before the message loop runs, discards the queued load.
TEST_F(NavigationTest, StopDropsThePendingNavigation) {
  Variant url(qv::os::utf8ToUtf16(windowsPath("site/index.html")));
  wb->Navigate2(url.get(), nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(wb->Stop(), S_OK);
  qv::os::pumpMessages();
  // Only the synchronous BeforeNavigate2 was ever raised.
  EXPECT_EQ(sink->lines.size(), 1u);
  ComPtr<IDispatch> d;
  wb->get_Document(d.put());
  // No page had been loaded before, so the control still has no document.
  EXPECT_FALSE(d);
}

// Alt+Left and Alt+Right, sent to the page window as WM_SYSKEYDOWN, move back and forward through
// history.
TEST_F(NavigationTest, AltArrowKeysOnThePageGoBackAndForward) {
  go(windowsPath("site/index.html"));
  // The upper-case path names the same file that page2() links to. Its title is "Second".
  go(windowsPath("site/PAGE2.HTML"));
  // SendMessage delivers the key at once; the navigation it starts completes when the messages are
  // pumped.
  SendMessage(control->window(), WM_SYSKEYDOWN, VK_LEFT, 0);
  qv::os::pumpMessages();
  EXPECT_EQ(control->document()->title(), "Start Page");
  SendMessage(control->window(), WM_SYSKEYDOWN, VK_RIGHT, 0);
  qv::os::pumpMessages();
  EXPECT_EQ(control->document()->title(), "Second");
  // The host's accelerator hook saw the keys first.
  EXPECT_EQ(site->callsStarting("TranslateAccelerator").size(), 2u);
}

}  // namespace
}  // namespace qvtest
