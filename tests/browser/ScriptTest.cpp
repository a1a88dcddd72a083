// Pages with scripts in the web-browser control, judged by what a person
// sees: the pixels of the control's window, the message boxes, the windows
// the host is asked for, the status bar's text.
#include <chrono>

#include "../platform/browser/BrowserHarness.h"
#include "ModalSteps.h"
#include "platform/browser/ScriptContext.h"
#include "platform/desktop/Clock.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Raster.h"
#include "platform/os/user/Paint.h"
#include "platform/os/user/PromptWindow.h"

namespace qvtest {
namespace {

using qv::desktop::Recorder;

// Builds on BrowserTest's control, event sink and go() with helpers that find elements, send the
// pointer's messages to the control's window, read its pixels and read the recorded message boxes.
class ScriptTest : public BrowserTest {
 protected:
  // A page by bare name, e.g. "script-form" becomes
  // QV_SOURCE_DIR/tests/browser/pages/script-form.html.
  static std::string page(const std::string& name) {
    return std::string(QV_SOURCE_DIR) + "/tests/browser/pages/" + name + ".html";
  }
  // Looks in the top-level document only; an element inside a frame is reached through
  // frameDocument, as the frames test does.
  qv::browser::Element* byId(const std::string& id) const { return control->document()->elementById(id); }
  // The integer middle of the element's box, e.g. a box {10, 20, 51, 40} gives (30, 30); with no
  // box the failure is recorded and (0, 0) is returned so the test can go on.
  POINT centreOf(const std::string& id) {
    const auto box = control->elementBox(byId(id));
    EXPECT_TRUE(box.has_value()) << id;
    return box ? POINT{(box->left + box->right) / 2, (box->top + box->bottom) / 2} : POINT{0, 0};
  }
  // As centreOf, but for the first element carrying that name attribute, which is how the form
  // fields and rollover buttons are found.
  POINT centreOfName(const std::string& name) {
    const auto found = control->document()->elementsByName(name);
    EXPECT_FALSE(found.empty()) << name;
    const auto box = control->elementBox(found.empty() ? nullptr : found.front());
    return box ? POINT{(box->left + box->right) / 2, (box->top + box->bottom) / 2} : POINT{0, 0};
  }
  // SendMessage runs the handler at once; the pump that follows lets what the handler posted
  // (repaints, timers, navigations) happen before the test looks. Only the button-down message
  // carries MK_LBUTTON, and MAKELPARAM packs x in the low word and y in the high word.
  void mouse(UINT msg, POINT pt) {
    SendMessage(control->window(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(pt.x, pt.y));
    qv::os::pumpMessages();
  }
  // The move comes first so hover handlers run before the press and release, as they would under a
  // real pointer.
  void click(POINT pt) {
    mouse(WM_MOUSEMOVE, pt);
    mouse(WM_LBUTTONDOWN, pt);
    mouse(WM_LBUTTONUP, pt);
  }
  // The colour the control's window shows at a point.
  COLORREF pixel(POINT pt) {
    // Paints anything still pending first, so the pixel shows the state after the last message
    // rather than an older picture.
    UpdateWindow(control->window());
    HDC dc = GetDC(control->window());
    const COLORREF c = GetPixel(dc, pt.x, pt.y);
    ReleaseDC(control->window(), dc);
    return c;
  }
  // Each recorded "msgbox" event as "caption: text" from its first two fields, in the order the
  // boxes were shown.
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& e : Recorder::eventsOf("msgbox")) out.push_back(e.fields.at(0) + ": " + e.fields.at(1));
    return out;
  }
};

TEST_F(ScriptTest, RolloverPictureChangesUnderThePointerAndBack) {
  go(page("script-rollover"));
  const POINT about = centreOfName("about"), away{500, 300};
  const COLORREF grey = RGB(192, 192, 192), blue = RGB(0, 0, 160);
  EXPECT_EQ(pixel(about), grey);
  // Hovering alone, without a click, is what swaps the picture.
  mouse(WM_MOUSEMOVE, about);
  EXPECT_EQ(pixel(about), blue);
  EXPECT_EQ(pixel(centreOfName("help")), grey);  // the other button stays
  // The handler's status text stands instead of the link's address.
  EXPECT_EQ(sink->only({"StatusTextChange"}).back(), "StatusTextChange About this disc");
  mouse(WM_MOUSEMOVE, away);
  EXPECT_EQ(pixel(about), grey);
  // The trailing space with nothing after it is an empty status text: leaving the link clears what
  // the handler wrote.
  EXPECT_EQ(sink->only({"StatusTextChange"}).back(), "StatusTextChange ");
}

TEST_F(ScriptTest, WindowOpenReachesNewWindow2WithItsFeatures) {
  go(page("script-popup"));
  // Drops what the load recorded, so the checks below see only what the click caused.
  sink->lines.clear();
  click(centreOf("help"));
  // The platform's order: NewWindow2, then the features, then the page;
  // no host window was given, so the request is recorded.
  EXPECT_EQ(sink->only({"NewWindow2", "BeforeNavigate2"}), std::vector<std::string>{"NewWindow2"});
  // The first field of the recorded request holds the address that window.open asked for.
  ASSERT_EQ(Recorder::eventsOf("newwindow").size(), 1u);
  EXPECT_NE(Recorder::eventsOf("newwindow")[0].fields.at(0).find("/tests/browser/pages/help.html"),
            std::string::npos);
  // The onclick returned false: the link's "#" is not followed.
  EXPECT_EQ(navigateLog().size(), 1u);
  // What window.open gave back stands for no window of ours: its location
  // is empty, and sending it on moves neither it nor the opener.
  EXPECT_EQ(control->evalScript("var w = window.open('help.html'); w.location.href = 'script-write.html';"
                                " w.location = 'script-write.html'; w.location.reload();"
                                " w.closed + '|' + w.location.href + '|' + w.location"),
            "false||");
  // Lets any navigation the script queued run before the log is counted again.
  qv::os::pumpMessages();
  EXPECT_EQ(navigateLog().size(), 1u);
}

// Here the host answers NewWindow2 with a second control, so the features reach that control's own
// sink, in the fixed order checked below.
TEST_F(ScriptTest, WindowOpenIntoAHostControlSetsItsSizePositionAndNoResize) {
  go(page("script-popup"));
  auto popup = qv::browser::createWebBrowser();
  extra.push_back(popup);
  auto popupSink = qv::com::makeObject<EventSink>();
  advise(popup, popupSink.get());
  // Called when the control asks for a new window; QueryInterface adds the reference that the
  // caller is handed.
  sink->newWindowTarget = [&] {
    IDispatch* d = nullptr;
    popup->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
    return d;
  };
  click(centreOf("help"));
  EXPECT_EQ(popupSink->only({"WindowSetResizable", "WindowSetLeft", "WindowSetTop", "WindowSetWidth",
                             "WindowSetHeight", "ClientToHostWindow"}),
            (std::vector<std::string>{"WindowSetResizable false", "WindowSetLeft 40", "WindowSetTop 30",
                                      "WindowSetWidth 300", "WindowSetHeight 200", "ClientToHostWindow 300 200"}));
}

// Both links are script addresses: one reaches the host as WindowClosing, the other as a recorded
// print request.
TEST_F(ScriptTest, ScriptAddressesCloseAndPrintThroughTheHost) {
  go(page("script-popup"));
  sink->lines.clear();
  click(centreOf("close"));
  EXPECT_EQ(sink->only({"WindowClosing"}), std::vector<std::string>{"WindowClosing false"});
  click(centreOf("print"));
  EXPECT_EQ(Recorder::eventsOf("print").size(), 1u);
  // Neither address is loaded as a page.
  EXPECT_EQ(navigateLog().size(), 1u);
}

// The table exists only because the page's script wrote it during the load.
TEST_F(ScriptTest, DocumentWriteAtLoadPutsTheTableWhereTheScriptStands) {
  go(page("script-write"));
  auto* table = byId("prices");
  ASSERT_NE(table, nullptr);
  const auto cells = table->descendants();
  std::vector<std::string> texts;
  // descendants() walks in document order, so the cell texts come out row by row, item then price.
  for (auto* c : cells)
    if (c->tagName() == "TD") texts.push_back(c->innerText());
  EXPECT_EQ(texts, (std::vector<std::string>{"Item 1", "5 EUR", "Item 2", "10 EUR", "Item 3", "15 EUR"}));
  const auto before = control->elementBox(byId("before")), at = control->elementBox(table),
             after = control->elementBox(byId("after"));
  // Strict inequalities: each box must end above where the next begins, so the written table sits
  // between the two paragraphs and overlaps neither.
  ASSERT_TRUE(before && at && after);
  EXPECT_LT(before->bottom, at->top);
  EXPECT_LT(at->bottom, after->top);
}

TEST_F(ScriptTest, OnSubmitRefusesAnEmptyFieldWithAnAlertAndLetsAFilledOneGo) {
  go(page("script-form"));
  // The name field is still empty: onsubmit shows the alert, cancels the submit and leaves only
  // the load in the log.
  ASSERT_TRUE(control->submitForm("order"));
  qv::os::pumpMessages();
  EXPECT_EQ(boxes(), std::vector<std::string>{"Message from webpage: Please enter your name."});
  EXPECT_EQ(navigateLog().size(), 1u);
  EXPECT_EQ(control->document()->activeElement()->name(), "customer");
  // Once the field is filled the same submit goes through and the field's value travels in the
  // query of the second address.
  ASSERT_TRUE(control->setField("customer", "Ada"));
  ASSERT_TRUE(control->submitForm("order"));
  qv::os::pumpMessages();
  ASSERT_EQ(navigateLog().size(), 2u);
  EXPECT_NE(navigateLog()[1].find("thanks.html?customer=Ada"), std::string::npos) << navigateLog()[1];
}

// Each case queues one answer for the box the prompt raises; "ok" accepts the offered "Guest" and
// "cancel" makes the page write null.
TEST_F(ScriptTest, PromptsAnswerIsWrittenIntoThePage) {
  const struct {
    const char* answer;
    const char* shown;
    const char* logged;
  } cases[] = {
      {"Ada", "Ada", "OK"},      // typed over the offered value
      {"ok", "Guest", "OK"},     // the offered value kept
      {"cancel", "null", "Cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Recorder::clearEvents();
    Recorder::pushAnswer("msgbox", c.answer);
    go(page("script-prompt"));
    EXPECT_EQ(byId("answer")->innerText(), c.shown);
    const auto asked = Recorder::eventsOf("prompt");
    ASSERT_EQ(asked.size(), 1u);
    // The fourth field is the text returned only on OK; e.g. the cancel case expects {"Your name,
    // please:", "Guest", "Cancel", ""}.
    EXPECT_EQ(asked[0].fields, (std::vector<std::string>{"Your name, please:", "Guest", c.logged,
                                                         c.logged == std::string("OK") ? c.shown : ""}));
  }
}

TEST_F(ScriptTest, APersonTypesIntoThePromptAndReturnOrEscapeAnswersIt) {
  using qvtest::keyStep;
  // Makes a step that types each character of a string literal, whose pointer stays valid as long
  // as the program runs.
  const auto typed = [](const char* text) {
    return [text] {
      for (const char* c = text; *c; ++c) qv::os::injectChar(*c);
    };
  };
  // The box is in front, with the offered value selected: typing replaces it.
  HWND seen = nullptr;
  // The class name and caption are cut to these buffer sizes when read.
  char cls[32]{}, caption[64]{};
  const auto look = [&] {
    seen = GetForegroundWindow();
    GetClassName(seen, cls, sizeof cls);
    GetWindowText(seen, caption, sizeof caption);
  };
  qvtest::runWithSteps([&] { go(page("script-prompt")); return 0; },
                       {look, typed("Bo"), keyStep(VK_BACK), typed("ob"), keyStep(VK_RETURN)});
  EXPECT_EQ(byId("answer")->innerText(), "Bob");
  EXPECT_STREQ(cls, qv::os::user::kPromptWindowClass);
  EXPECT_STREQ(caption, qv::os::user::kPromptCaption);
  // Once answered, the prompt's window no longer exists.
  EXPECT_FALSE(IsWindow(seen));

  // Escape cancels even after typing, so the page gets null.
  qvtest::runWithSteps([&] { go(page("script-prompt")); return 0; }, {typed("Eve"), keyStep(VK_ESCAPE)});
  EXPECT_EQ(byId("answer")->innerText(), "null");
}

// The field's caret moves as in an edit field; the offered "Guest" starts
// all selected with the caret at its end.
TEST_F(ScriptTest, ThePromptsCaretMovesSelectsAndEditsWhereItStands) {
  using qvtest::keyStep;
  const auto typed = [](const char* text) {
    return [text] {
      for (const char* c = text; *c; ++c) qv::os::injectChar(*c);
    };
  };
  const auto key = [](UINT vk) { return keyStep(vk); };
  // The second argument to keyStep holds Shift down during the key.
  const auto shifted = [](UINT vk) { return keyStep(vk, true); };
  struct Case {
    const char* what;
    std::vector<qvtest::Step> steps;
    const char* answer;
  };
  // Traced from "Guest" all selected with the caret at 5: End, Left, Left puts the caret at 3,
  // Backspace removes "e" (caret 2) and Delete removes "s", giving "Gut"; Home, Shift+End selects
  // 0..5, two Shift+Left shrink it to 0..3 and "o" replaces "Gue", giving "ost".
  const std::vector<Case> cases{
      {"Left collapses the selection to its start", {key(VK_LEFT), typed("X")}, "XGuest"},
      {"Right collapses it to its end", {key(VK_RIGHT), typed("s")}, "Guests"},
      {"Backspace and Delete at the caret", {key(VK_END), key(VK_LEFT), key(VK_LEFT), key(VK_BACK), key(VK_DELETE)},
       "Gut"},
      {"nothing before the start or after the end", {key(VK_HOME), key(VK_BACK), key(VK_END), key(VK_DELETE)},
       "Guest"},
      {"Shift+Right selects from the caret", {key(VK_HOME), shifted(VK_RIGHT), shifted(VK_RIGHT), typed("Qu")},
       "Quest"},
      {"Shift+Home selects back to the start", {key(VK_END), key(VK_LEFT), shifted(VK_HOME), key(VK_DELETE)}, "t"},
      {"Shift+Left shrinks a selection made rightwards", {key(VK_HOME), shifted(VK_END), shifted(VK_LEFT),
       shifted(VK_LEFT), typed("o")}, "ost"},
      {"typing inserts at the caret", {key(VK_HOME), key(VK_RIGHT), typed("rr")}, "Grruest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case ends with Return so the prompt is accepted and its text written into the page.
    std::deque<qvtest::Step> steps(c.steps.begin(), c.steps.end());
    steps.push_back(keyStep(VK_RETURN));
    qvtest::runWithSteps([&] { go(page("script-prompt")); return 0; }, steps);
    EXPECT_EQ(byId("answer")->innerText(), c.answer);
  }
}

TEST_F(ScriptTest, SetTimeoutRunsOnTheDesktopClock) {
  go(page("script-timer"));
  // The clock is advanced by hand and messages pumped after each step, so the timer fires only
  // when the test says; 1400 ms is still before it.
  qv::desktop::Clock::advance(1400);
  qv::os::pumpMessages();
  EXPECT_EQ(byId("state")->innerText(), "Waiting");
  EXPECT_TRUE(sink->only({"StatusTextChange"}).empty());
  // At 1600 ms in all, the timeout has run once and written both the page text and the status bar.
  qv::desktop::Clock::advance(200);
  qv::os::pumpMessages();
  EXPECT_EQ(byId("state")->innerText(), "Ready");
  EXPECT_EQ(sink->only({"StatusTextChange"}), std::vector<std::string>{"StatusTextChange Ready"});
  // Once only.
  qv::desktop::Clock::advance(5000);
  qv::os::pumpMessages();
  EXPECT_EQ(sink->only({"StatusTextChange"}).size(), 1u);
}

TEST_F(ScriptTest, HistoryBackFromAScriptAddress) {
  go(page("script-write"));
  go(page("script-back"));
  click(centreOf("back"));
  // The three entries are the two loads and the address the back link led to, which equals the
  // first.
  ASSERT_EQ(navigateLog().size(), 3u);
  EXPECT_EQ(navigateLog()[2], navigateLog()[0]);
}

TEST_F(ScriptTest, ScriptErrorShowsTheErrorBoxAndThePageGoesOn) {
  go(page("script-error"));
  ASSERT_EQ(Recorder::eventsOf("scripterror").size(), 1u);
  const auto f = Recorder::eventsOf("scripterror")[0].fields;
  // The fields are line, character, then (at index 3) the message; index 2 is not checked.
  EXPECT_EQ(f.at(0), "6");  // line
  EXPECT_EQ(f.at(1), "1");  // character
  EXPECT_EQ(f.at(3), "'notDefinedAnywhere' is undefined");
  ASSERT_EQ(boxes().size(), 1u);
  // The box's first line is its caption and the first line of its text; the details follow after
  // newlines.
  EXPECT_EQ(boxes()[0].substr(0, boxes()[0].find('\n')),
            "Script Error: An error has occurred in the script on this page.");
  EXPECT_NE(boxes()[0].find("Line: 6\nChar: 1\nError: 'notDefinedAnywhere' is undefined\nCode: 0\nURL: file:"),
            std::string::npos);
  // The element after the failing script exists, so parsing of the page went on.
  EXPECT_NE(byId("after"), nullptr);
}

// The errors pages make most, in the platform's words; the character counts
// from 1 (where the engine's place agrees with the platform's).
TEST_F(ScriptTest, ErrorMessagesReadAsThePlatformsAndCountFromOne) {
  // Any loaded page will do; each case is evaluated on it and must produce exactly one recorded
  // error.
  go(page("script-write"));
  const struct {
    const char* code;
    const char* message;
    const char* character;
  } cases[] = {
      {"missing()", "'missing' is undefined", "1"},
      {"var o = null; o.x = 1", "'o' is null or not an object", "15"},
      {"document.images.none.src = 'a'", "'document.images.none' is null or not an object", nullptr},
      {"document.frobnicate()", "Object doesn't support this property or method", nullptr},
      {"var s = 'open", "Unterminated string constant", "14"},
      {"if (", "Syntax error", "5"},
  };
  for (const auto& c : cases) {
    Recorder::clearEvents();
    EXPECT_FALSE(control->evalScript(c.code).has_value()) << c.code;
    const auto errors = Recorder::eventsOf("scripterror");
    ASSERT_EQ(errors.size(), 1u) << c.code;
    EXPECT_EQ(errors[0].fields.at(3), c.message) << c.code;
    // A null character means only the message is checked for that case.
    if (c.character) {
      EXPECT_EQ(errors[0].fields.at(1), c.character) << c.code;
    }
  }
}

TEST_F(ScriptTest, ScriptErrorHandledByTheHostShowsNoBox) {
  // The host claims the script-error command with VARIANT_TRUE and S_OK and refuses every other
  // command, so the control shows no box of its own.
  site->exec = [](const GUID*, DWORD id, VARIANT*, VARIANT* out) -> HRESULT {
    if (id != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;
    out->vt = VT_BOOL;
    out->boolVal = VARIANT_TRUE;
    return S_OK;
  };
  go(page("script-error"));
  EXPECT_EQ(site->callsStarting("Exec").size(), 1u);
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(Recorder::eventsOf("scripterror").empty());
}

// Scripts in the "nav" frame reach the "main" frame by name: one writes text into it, the other
// navigates it.
TEST_F(ScriptTest, AFramesScriptReachesItsNeighbourAndNavigatesIt) {
  go(page("script-frames"));
  auto* nav = control->document()->frameDocument("nav");
  ASSERT_NE(nav, nullptr);
  // Boxes of elements inside the frame are still measured in the control's window coordinates
  // through elementBox.
  auto box = [&](const char* id) {
    const auto r = control->elementBox(nav->elementById(id));
    EXPECT_TRUE(r.has_value()) << id;
    return r ? POINT{(r->left + r->right) / 2, (r->top + r->bottom) / 2} : POINT{0, 0};
  };
  click(box("greet"));
  EXPECT_EQ(control->document()->frameDocument("main")->elementById("text")->innerText(), "Hello from the menu");
  click(box("table"));
  ASSERT_EQ(navigateLog().size(), 2u);
  EXPECT_NE(navigateLog()[1].find("script-write.html"), std::string::npos);
  // The new page's own scripts ran in the frame.
  EXPECT_NE(control->document()->frameDocument("main")->elementById("prices"), nullptr);
}

TEST_F(ScriptTest, FieldsRaiseFocusAndChangeAsThePersonUsesThem) {
  go(page("script-change"));
  const POINT qty = centreOfName("qty");
  click(qty);
  EXPECT_EQ(sink->only({"StatusTextChange"}).back(), "StatusTextChange Quantity");
  // The field already holds "1", so this makes "13"; typing alone raises no change.
  SendMessage(control->window(), WM_CHAR, '3', 0);  // typed after the "1"
  qv::os::pumpMessages();
  EXPECT_EQ(byId("total")->innerText(), "5 EUR");  // not before the field is left
  // Clicking another field takes the focus from "qty", which is when its change handler recomputes
  // the total.
  click(centreOfName("gift"));
  EXPECT_EQ(byId("total")->innerText(), "65 EUR");
  EXPECT_EQ(byId("wrap")->innerText(), "wrapped");
  click(centreOfName("locked"));  // its onclick takes the tick back
  EXPECT_FALSE(control->document()->elementsByName("locked").at(0)->checked());
  // A step of the list by key is a change; the field left unchanged is none.
  click(centreOfName("size"));  // opens its list, which Escape closes unchanged
  // Escape closes the open list without a new choice, so no change is raised and "picked" keeps
  // "S".
  SendMessage(control->window(), WM_KEYDOWN, VK_ESCAPE, 0);
  qv::os::pumpMessages();
  EXPECT_EQ(byId("picked")->innerText(), "S");
  // A step of the selection by the Down key counts as a change at once, without leaving the field.
  SendMessage(control->window(), WM_KEYDOWN, VK_DOWN, 0);
  qv::os::pumpMessages();
  EXPECT_EQ(byId("picked")->innerText(), "M");
}

// Runs with the script time limit cut to 50 ms; the limits are set before the base SetUp so the
// control starts with them.
class LimitedScriptTest : public ScriptTest {
 protected:
  void SetUp() override {
    saved_ = qv::browser::scriptLimits();
    qv::browser::ScriptLimits l = saved_;
    l.runTime = std::chrono::milliseconds(50);
    qv::browser::setScriptLimits(l);
    ScriptTest::SetUp();
  }
  void TearDown() override {
    // Restored only after the base TearDown, so the control is gone before the saved limits return
    // for later tests.
    ScriptTest::TearDown();
    qv::browser::setScriptLimits(saved_);
  }
  qv::browser::ScriptLimits saved_;
};

TEST_F(LimitedScriptTest, EndlessLoopIsStoppedAtTheQuestionAndTheRuntimeGoesOn) {
  go(page("script-loop"));
  EXPECT_TRUE(Recorder::eventsOf("scripterror").empty());  // a stop is no error
  ASSERT_EQ(boxes().size(), 1u);
  // Only the first 49 characters of the question are compared.
  EXPECT_EQ(boxes()[0].substr(0, 49), "Script: A script on this page is causing the brow");
  // The page is there; its scripts stopped with the one that looped.
  EXPECT_EQ(byId("after")->innerText(), "The page goes on");
  // A page loaded after the stop still runs its own scripts, which write the prices table.
  go(page("script-write"));
  EXPECT_NE(byId("prices"), nullptr);
}

TEST_F(LimitedScriptTest, AnsweringNoLetsTheScriptGoOnUntilAskedAgain) {
  // Answers are used in order: "No" lets the loop run on until it is asked again, "Yes" stops it,
  // so two boxes.
  Recorder::pushAnswer("msgbox", "No");
  Recorder::pushAnswer("msgbox", "Yes");
  go(page("script-loop"));
  EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(ScriptTest, AllocatingWithoutEndStopsAtTheCeiling) {
  go(page("script-memory"));
  ASSERT_EQ(Recorder::eventsOf("scripterror").size(), 1u);
  // Reaching the memory ceiling is a script error with this message, and the page after it still
  // loads and runs.
  EXPECT_EQ(Recorder::eventsOf("scripterror")[0].fields.at(3), "out of memory");
  EXPECT_NE(byId("after"), nullptr);
  go(page("script-write"));
  EXPECT_NE(byId("prices"), nullptr);
}

}  // namespace
}  // namespace qvtest
