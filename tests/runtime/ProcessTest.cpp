// The real runtime program, started as a child process on a disc folder of
// the test, steered by a QV_DRIVER script and read back from its QV_LOG:
// what a person would see (message boxes with their texts, pages, sounds)
// and that the program ends. Every wait for a child is bounded.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "LoopbackServer.h"
#include "Sanitizer.h"
#include "platform/browser/HtmlDocument.h"
#include "platform/browser/PageView.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Paths.h"
#include "runtime/MessageTable.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kBoundSeconds = 60;

// A QV_LOG line as the program writes it: kind, then the fields, escaped.
std::string logLine(const std::string& kind, const std::vector<std::string>& fields) {
  std::string line = kind;
  for (const auto& f : fields) line += "\t" + qv::desktop::escapeLogField(f);
  return line;
}

// A started runtime: its process, a descriptor that becomes readable when
// it ends, and its own log file.
struct Child {
  pid_t pid = -1;
  int pidfd = -1;
  std::string logPath;
  bool finished = false;
  int exitCode = -1;
  long peakKb = 0;  // the largest resident size the process had
};

class ProcessTest : public qvtest::DesktopTest {
 protected:
  void TearDown() override {
    for (Child* c : started_) {
      if (!c->finished && c->pid > 0) {
        kill(c->pid, SIGKILL);
        waitpid(c->pid, nullptr, 0);
      }
      if (c->pidfd >= 0) close(c->pidfd);
    }
    started_.clear();
    qvtest::DesktopTest::TearDown();
  }

  std::string discHostPath(const std::string& relative = "") const { return hostPath("disc/" + relative); }
  // The disc folder as the runtime sees it: through Z:, the host root.
  std::string discWindowsPath(const std::string& relative = "") const {
    std::string rel = relative;
    for (char& c : rel)
      if (c == '/') c = '\\';
    return qv::os::toWindowsPath(hostPath("disc")) + "\\" + rel;
  }
  std::string fileUrl(const std::string& relative) const {
    std::string url = "file:///" + discWindowsPath(relative);
    for (char& c : url)
      if (c == '\\') c = '/';
    return url;
  }

  // The runtime's copy on the disc, named as discs name it, so that its own
  // folder (and the language file beside it) is the disc's.
  void placeRuntime() const {
    fs::create_directories(discHostPath());
    fs::copy_file(std::string(QV_TESTBIN) + "/../bin/qvlaunch", discHostPath("qvlaunch.exe"),
                  fs::copy_options::overwrite_existing);
  }
  void copyDemoDisc() const {
    fs::create_directories(discHostPath());
    for (const auto& e : fs::directory_iterator(std::string(QV_SOURCE_DIR) + "/examples/disc"))
      if (e.is_regular_file())
        fs::copy_file(e.path(), discHostPath(e.path().filename().string()), fs::copy_options::overwrite_existing);
  }

  // Starts the disc's runtime with a driver script; all runtimes of a test
  // share one C: folder, and so the named objects in it.
  Child& start(const std::string& name, const std::string& script, const std::vector<std::string>& args = {},
               const std::string& profile = "") {
    auto* c = new Child;
    owned_.emplace_back(c);
    started_.push_back(c);
    c->logPath = hostPath(name + ".log");
    std::vector<std::string> env = {"QV_DRIVER=" + writeFile(name + ".drv", script), "QV_LOG=" + c->logPath,
                                    "QV_HOME=" + hostPath("C")};
    if (!profile.empty()) env.push_back("QV_PROFILE=" + writeFile(name + ".profile", profile));
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("QV_", 0) != 0) env.push_back(v);
    }
    std::string prog = discHostPath("qvlaunch.exe");
    std::vector<std::string> argCopy = args;
    std::vector<char*> argv{prog.data()};
    for (auto& a : argCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&c->pid, prog.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0) << prog;
    if (c->pid > 0) c->pidfd = static_cast<int>(syscall(SYS_pidfd_open, c->pid, 0));
    EXPECT_GE(c->pidfd, 0);
    return *c;
  }

  // Waits, at most the bound, for the child to end.
  static bool waitForEnd(Child& c, int seconds = kBoundSeconds) {
    if (c.finished) return true;
    pollfd p{c.pidfd, POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) <= 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(c.pid, &status, 0, &usage) != c.pid) return false;
    c.finished = true;
    c.peakKb = usage.ru_maxrss;
    if (WIFEXITED(status)) c.exitCode = WEXITSTATUS(status);
    return true;
  }
  static bool running(const Child& c) {
    pollfd p{c.pidfd, POLLIN, 0};
    return !c.finished && poll(&p, 1, 0) == 0;
  }

  // Waits, at most the bound, until a line of the child's log satisfies
  // `seen`, waking on every change of the test's folder.
  bool waitForLog(const Child& c, const std::function<bool(const std::string&)>& seen,
                  int seconds = kBoundSeconds) const {
    int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return false;
    inotify_add_watch(fd, tempDir().c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool found = false;
    for (;;) {
      for (const auto& l : logOf(c))
        if (seen(l)) found = true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (found || left.count() <= 0) break;
      pollfd p[2] = {{fd, POLLIN, 0}, {c.pidfd, POLLIN, 0}};
      if (poll(p, 2, static_cast<int>(left.count())) <= 0) break;
      char buf[4096];
      while (read(fd, buf, sizeof buf) > 0) {
      }
      if (p[1].revents) {
        // The child ended: one last look at what it wrote.
        for (const auto& l : logOf(c))
          if (seen(l)) found = true;
        break;
      }
    }
    close(fd);
    return found;
  }

  static std::vector<std::string> logOf(const Child& c) {
    std::vector<std::string> lines;
    std::istringstream in(readFile(c.logPath));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The lines of the given kinds, in order.
  static std::vector<std::string> only(const Child& c, const std::vector<std::string>& kinds) {
    std::vector<std::string> out;
    for (const auto& l : logOf(c)) {
      std::string kind = l.substr(0, l.find('\t'));
      for (const auto& k : kinds)
        if (kind == k) out.push_back(l);
    }
    return out;
  }

  // The search's results pages (the runtime's temporary "~" files) still in
  // the C: folder that the runtimes of a test share.
  std::size_t resultsPagesLeft() const {
    std::size_t left = 0;
    if (!fs::exists(hostPath("C"))) return left;
    for (const auto& e : fs::recursive_directory_iterator(hostPath("C")))
      if (e.is_regular_file() && e.path().filename().string().front() == '~') ++left;
    return left;
  }

 private:
  std::vector<std::unique_ptr<Child>> owned_;
  std::vector<Child*> started_;
};

// A disc whose start page has the search form and a link on.
constexpr const char* kSearchSettings =
    "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\nhidesplashscreen=1\r\n"
    "[fulltextsearchengine]\r\nactive=1\r\nindex=search.qvix\r\n";
constexpr const char* kSearchPage =
    "<html><body><form name=\"searchform\" action=\"searchform\"><input name=\"searchterm\"></form>"
    "<a href=\"other.html\">other</a></body></html>";

const std::vector<std::string> kSeen = {"msgbox", "navigate", "sound", "exit"};

// The demo disc from its folder: splash, chime, start page, a link to the
// page with a frame, the close and the exit splash; nothing goes wrong.
TEST_F(ProcessTest, DemoDiscTourShowsPagesPlaysTheChimeAndEnds) {
  copyDemoDisc();
  placeRuntime();
  std::string shot = hostPath("gallery.png");
  Child& c = start("tour",
                   "wait 3000\n"
                   "link gallery\n"
                   "wait 500\n"
                   "screenshot " + shot + "\n"
                   "close\n");
  ASSERT_TRUE(waitForEnd(c)) << "the runtime did not end";
  EXPECT_EQ(c.exitCode, 0);
  // The chime starts before the window shows its first page; the page in
  // the gallery's frame is no navigation of the window.
  EXPECT_EQ(only(c, kSeen), (std::vector<std::string>{logLine("sound", {discWindowsPath("intro.wav"), "0x22003"}),
                                                      logLine("navigate", {fileUrl("index.html")}),
                                                      logLine("navigate", {fileUrl("gallery.html")}), "exit"}));
  EXPECT_TRUE(only(c, {"driver-error"}).empty());
  EXPECT_EQ(readFile(shot).substr(1, 3), "PNG");
}

// Clicks by coordinates, as a person clicks: on a link, on an area of an
// image map and on a form's button, each navigating as on the platform.
// The points come from laying the same pages out here, in the window the
// runtime gives its browser (a borderless 640 x 480 window at 0,0).
TEST_F(ProcessTest, ClicksAtPointsFollowALinkAMapAreaAndAFormButton) {
  placeRuntime();
  writeFile("disc/autorun.inf",
            "[quorvel]\r\nstartpage=start.html\r\nwindowwidth=640\r\nwindowheight=480\r\n"
            "windowposition=0,0\r\nborderstyle=none\r\nhidesplashscreen=1\r\n");
  writeFile("disc/start.html",
            "<html><body><h1>Start</h1><p>Go on to <a id=\"go\" href=\"map.html\">the map</a>.</p></body></html>");
  writeFile("disc/map.html",
            "<html><body><p>Shapes:</p><img id=\"shapes\" src=\"map.gif\" usemap=\"#m\" border=\"0\">"
            "<map name=\"m\"><area shape=\"circle\" coords=\"150,50,40\" href=\"form.html\"></map></body></html>");
  writeFile("disc/form.html",
            "<html><body><form action=\"found.html\"><input name=\"q\" value=\"cd rom\"> "
            "<input id=\"find\" type=\"submit\" name=\"go\" value=\"Find\"></form></body></html>");
  writeFile("disc/found.html", "<html><body>Found</body></html>");
  fs::copy_file(std::string(QV_SOURCE_DIR) + "/tests/browser/pages/map.gif", discHostPath("map.gif"));

  qv::browser::ViewOptions runtime;
  runtime.scrollBars = false;
  auto centre = [&](const std::string& page, const std::string& id) {
    qv::browser::PageView view(qv::browser::Document::load(discHostPath(page)), runtime);
    view.setBounds(RECT{0, 0, 640, 480});
    const auto box = view.boxOf(*view.document()->elementById(id));
    EXPECT_TRUE(box) << page << " #" << id;
    if (!box) return std::string("0 0");
    return std::to_string((box->left + box->right) / 2) + " " + std::to_string((box->top + box->bottom) / 2);
  };
  // The circle's centre lies 150,50 into the picture, which is 300 x 100.
  const std::string link = centre("start.html", "go"), area = centre("map.html", "shapes"),
                    button = centre("form.html", "find");
  Child& c = start("clicks",
                   "timeout 60\nwait 1500\nclick " + link + "\nwait 700\nclick " + area + "\nwait 700\nclick " +
                       button + "\nwait 700\nclose\n");
  ASSERT_TRUE(waitForEnd(c)) << "the runtime did not end";
  EXPECT_TRUE(only(c, {"driver-error"}).empty());
  EXPECT_EQ(only(c, {"navigate"}), (std::vector<std::string>{logLine("navigate", {fileUrl("start.html")}),
                                                             logLine("navigate", {fileUrl("map.html")}),
                                                             logLine("navigate", {fileUrl("form.html")}),
                                                             logLine("navigate", {fileUrl("found.html") + "?q=cd+rom&go=Find"})}));
}

// Start-up failures: each box with its message's exact text in the user's
// language (8-bit, line breaks and all), then the end, with no page shown.
struct FailureCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // on the disc; no "autorun.inf": none
  const char* profile;
  const char* caption;
  std::vector<std::string> (*texts)(const std::string& discFolder);
};
void PrintTo(const FailureCase& f, std::ostream* os) { *os << f.name; }

class ProcessFailureTest : public ProcessTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProcessFailureTest, ShowsItsMessageAndEnds) {
  const FailureCase& f = GetParam();
  placeRuntime();
  for (const auto& [name, bytes] : f.files) writeFile("disc/" + name, bytes);
  // Each box stays open until it is answered.
  const std::vector<std::string> texts = f.texts(discWindowsPath());
  std::string script;
  for (std::size_t i = 0; i < texts.size(); ++i) script += "answer OK\n";
  Child& c = start("fail", script, {}, f.profile);
  ASSERT_TRUE(waitForEnd(c));
  std::vector<std::string> expected;
  for (const auto& text : texts) expected.push_back(logLine("msgbox", {f.caption, text, "16", "OK"}));
  expected.push_back("exit");
  EXPECT_EQ(only(c, kSeen), expected);
}

const char* const kEnglish = "locale.langid = 1033\nlocale.lcid = 1033\nlocale.country = US\n";
const char* const kIndex = "<html><head><title>Start</title></head><body><p>Start</p></body></html>";

INSTANTIATE_TEST_SUITE_P(
    Runtime, ProcessFailureTest,
    ::testing::Values(
        FailureCase{"NoSettingsFile", {}, "", "Fehler",
                    [](const std::string& d) {
                      return std::vector<std::string>{"Die Konfigurations-Datei \"" + d +
                                                      "autorun.inf\" kann nicht gefunden werden."};
                    }},
        FailureCase{"NoSettingsFileEnglish", {}, kEnglish, "Error",
                    [](const std::string& d) {
                      return std::vector<std::string>{"Cannot find configuration file \"" + d + "autorun.inf\"."};
                    }},
        FailureCase{"NoQuorvelSection", {{"autorun.inf", "[autorun]\r\nopen=qvlaunch.exe\r\n"}}, "", "Fehler",
                    [](const std::string& d) {
                      return std::vector<std::string>{
                          "Es ist keine Startseite (Attribut \"startpage\") angegeben oder die Startseite \"" + d +
                          "\" kann nicht gefunden werden."};
                    }},
        FailureCase{"RequirementNotALibraryAndNoAlternativePage",
                    {{"autorun.inf", "[quorvel]\r\nstartpage=index.html\r\nrequirements=junk\r\n"},
                     {"index.html", kIndex},
                     {"junk.dll", "not a library"}},
                    "", "Fehler",
                    [](const std::string& d) {
                      return std::vector<std::string>{
                          "Fehler beim Laden der DLL-Datei \"" + d + "junk.dll\".",
                          qv::os::ansi(u8"Zur Anzeige sind Komponenten/Systemvoraussetzungen erforderlich,\r"
                                       u8"die nicht vorhanden/erfüllt sind. Ein Starten der Oberfläche ist nicht "
                                       u8"möglich.")};
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Single instance across two real processes: the second ends at once,
// showing and playing nothing; the first runs on until its driver closes it.
TEST_F(ProcessTest, SecondInstanceEndsAtOnceWhileTheFirstRunsOn) {
  placeRuntime();
  writeFile("disc/autorun.inf",
            "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\nsingleinstance=1\r\n"
            "hidesplashscreen=1\r\n");
  writeFile("disc/index.html", "<html><head><title>One</title></head><body><p>One</p></body></html>");
  Child& first = start("first", "wait 5000\nclose\n");
  ASSERT_TRUE(waitForLog(first, [](const std::string& l) { return l.rfind("navigate\t", 0) == 0; }))
      << "the first instance showed no page";
  Child& second = start("second", "");
  ASSERT_TRUE(waitForEnd(second));
  EXPECT_EQ(only(second, kSeen), std::vector<std::string>{"exit"});
  EXPECT_TRUE(running(first)) << "the first instance ended with the second";
  ASSERT_TRUE(waitForEnd(first));
  std::vector<std::string> firstSeen = only(first, {"driver", "exit"});
  EXPECT_EQ(firstSeen, (std::vector<std::string>{"driver\twait 5000", "driver\tclose", "exit"}));
  EXPECT_EQ(only(first, {"navigate"}), std::vector<std::string>{logLine("navigate", {fileUrl("index.html")})});
}

// What the shell is asked to start from the disc's links, with which
// folder: a "+" in a program's name stays, a zero in a name starts nothing.
TEST_F(ProcessTest, LinksStartTheProgramsTheyName) {
  placeRuntime();
  writeFile("disc/autorun.inf",
            "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\nhidesplashscreen=1\r\n");
  writeFile("disc/index.html",
            "<html><head><title>Links</title></head><body>"
            "<a href=\"tools/Notepad++.exe\">plus</a> "
            "<a href=\"tools/Notepad++.exe\" target=\"params:'read me.txt'\">withparams</a> "
            "<a href=\"notes.txt%00.exe\">zero</a></body></html>");
  writeFile("disc/tools/read me.txt", "the programs are not on this disc");
  Child& c = start("links", "wait 1000\nanswer OK\nlink plus\nwait 300\nlink withparams\nwait 300\nanswer OK\nlink zero\nwait 300\nclose\n");
  ASSERT_TRUE(waitForEnd(c));
  const std::string program = fileUrl("tools/Notepad++.exe").substr(8);
  const std::string folder = discWindowsPath("tools\\");
  auto missing = [](const std::string& name) {
    return logLine("msgbox", {"Fehler", qv::os::ansi(u8"Die ausführbare Datei \"") + name +
                                            "\" kann nicht gefunden werden.", "16", "OK"});
  };
  EXPECT_EQ(only(c, {"shell", "msgbox"}),
            (std::vector<std::string>{logLine("shell", {"open", program, "", folder, "5", "2"}),
                                      missing(program + " (Error-Code 2)"),
                                      logLine("shell", {"open", program, "\"read me.txt\"", folder, "1", "2"}),
                                      missing(fileUrl("notes.txt%00.exe"))}));
  EXPECT_TRUE(only(c, {"driver-error"}).empty());
}

// In web-server mode the server's addresses name the disc's own files, and
// never one off the disc, however the step up is spelt; the program starts
// in its own folder.
TEST_F(ProcessTest, WebServerAddressesStayOnTheDisc) {
  placeRuntime();
  writeFile("disc/autorun.inf",
            "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\nhidesplashscreen=1\r\n");
  writeFile("disc/index.html", kIndex);
  writeFile("disc/tools/read me.txt", "the programs are not on this disc");
  qvtest::LoopbackServer server;
  server.serve("/index.html", {200, "Content-Type: text/html\r\n",
                               "<html><head><title>Served</title></head><body>"
                               "<a href=\"/tools/setup.exe\">setup</a> "
                               "<a href=\"/tools/%2e%2E%2F%2e%2e%5csecret.exe\">escape</a></body></html>"});
  Child& c = start("server", "wait 2000\nanswer OK\nlink setup\nwait 300\nanswer OK\nlink escape\nwait 300\nclose\n",
                   {server.url("/index.html")});
  ASSERT_TRUE(waitForEnd(c));
  const std::string program = fileUrl("tools/setup.exe").substr(8);
  std::vector<std::string> shell = only(c, {"shell"});
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_EQ(shell[0], logLine("shell", {"open", program, "", discWindowsPath("tools\\"), "5", "2"}));
  std::vector<std::string> boxes = only(c, {"msgbox"});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find(server.url("/tools/%2e%2E%2F%2e%2e%5csecret.exe")), std::string::npos) << boxes[1];
}

// The link commands of a page, each naming a file off the disc; "{own}"
// stands for the disc's own program as a file address.
constexpr const char* kCommandLinks =
    "<a href=\"file:///C:/Outside/tool.exe\">run</a> "
    "<a href=\"file:///C:/Outside/notes.txt\" target=\"_browser\">browser</a> "
    "<a href=\"file:///C:/Outside/tool.exe\" target=\"params:'-x'\">params</a> "
    "<a href=\"file:///C:/Outside/notes.txt\" target=\"copyfile:C:\\Out\">copy</a> "
    "<a href=\"file:///C:/Outside/tool.txt\" target=\"copyandexecfile:C:\\Out\">copyrun</a> "
    "<a href=\"file:///C:/Outside/tool.exe\" target=\"openandclose\">openclose</a> ";
// The commands that leave the page as it is, each after the one before.
constexpr const char* kCommandScript =
    "link browser\nwait 300\nlink params\nwait 300\ndialog ok\nlink copy\nwait 300\n"
    "dialog ok\nlink copyrun\nwait 300\n";

// The link commands act for the disc's own pages only: on the disc's page
// each runs, on a web page it links to the same links are mere navigations
// (no program, no shell, no dialog, no copy), and in web-server mode the
// server's pages reach the disc's files but none off the disc.
TEST_F(ProcessTest, LinkCommandsActOnlyOnTheDiscsOwnPages) {
  placeRuntime();
  writeFile("disc/autorun.inf", "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\n"
                                "hidesplashscreen=1\r\nexecuteext=exe\r\n");
  writeFile("C/Outside/notes.txt", "notes");
  writeFile("C/Outside/tool.txt", "tool");
  writeFile("C/Outside/tool.exe", "not a program");
  fs::create_directories(hostPath("C/Out"));
  writeFile("disc/tools/setup.exe", "not a program either");
  qvtest::LoopbackServer server;
  server.serve("/page.html", {200, "Content-Type: text/html\r\n",
                              std::string("<html><body>") + kCommandLinks + "</body></html>"});
  server.serve("/index.html", {200, "Content-Type: text/html\r\n",
                               std::string("<html><body>") + kCommandLinks + "<a href=\"" +
                                   fileUrl("tools/setup.exe") + "\">own</a></body></html>"});
  writeFile("disc/index.html", std::string("<html><body>") + kCommandLinks + "<a href=\"" +
                                   server.url("/page.html") + "\">web</a></body></html>");
  auto files = [this](const Child& c) {
    std::vector<std::string> out;
    for (const auto& l : only(c, {"shell"})) {
      std::vector<std::string> f;
      std::istringstream in(l);
      for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
      out.push_back(f.at(2) + " " + f.at(3));
    }
    return out;
  };

  // On the disc's page every command runs, the last one ending the menu.
  Child& disc = start("disc", std::string("wait 1000\n") + kCommandScript + "link run\nwait 300\nlink openclose\n");
  ASSERT_TRUE(waitForEnd(disc));
  EXPECT_EQ(files(disc), (std::vector<std::string>{"C:/Outside/notes.txt ", "C:/Outside/tool.exe \"-x\"",
                                                   R"(C:\\Out\\tool.txt )", "C:/Outside/tool.exe ",
                                                   "C:/Outside/tool.exe "}));
  EXPECT_EQ(readFile(hostPath("C/Out/notes.txt")), "notes");
  EXPECT_EQ(readFile(hostPath("C/Out/tool.txt")), "tool");
  fs::remove(hostPath("C/Out/notes.txt"));
  fs::remove(hostPath("C/Out/tool.txt"));

  // On the web page the same links start, open and copy nothing.
  // There a target is a window's name: each command link opens a popup
  // with the file's page, closed again; a plain link navigates away from
  // the page, so it comes last.
  std::string script = "wait 1000\nlink web\nwait 1000\n";
  for (const char* link : {"browser", "params", "copy", "copyrun", "openclose"})
    script += std::string("link ") + link + "\nwait 500\nclose\nwait 300\n";
  Child& web = start("web", script + "link run\nwait 500\nclose\n");
  ASSERT_TRUE(waitForEnd(web)) << readFile(web.logPath);
  EXPECT_TRUE(only(web, {"shell", "exec", "savedialog", "shellconfirm", "shellerror", "msgbox"}).empty());
  EXPECT_FALSE(fs::exists(hostPath("C/Out/notes.txt")));
  EXPECT_FALSE(fs::exists(hostPath("C/Out/tool.txt")));
  EXPECT_NE(std::find(logOf(web).begin(), logOf(web).end(), logLine("navigate", {server.url("/page.html")})),
            logOf(web).end());

  // The configured server's page: files off the disc are refused with
  // message 12, the disc's own program starts.
  Child& served = start("served", "wait 2000\nlink run\nwait 300\nanswer OK\nlink browser\nwait 300\nanswer OK\nlink own\nwait 300\nanswer OK\nclose\n",
                        {server.url("/index.html")});
  ASSERT_TRUE(waitForEnd(served)) << readFile(served.logPath);
  EXPECT_EQ(files(served), std::vector<std::string>{fileUrl("tools/setup.exe").substr(8) + " "});
  std::vector<std::string> boxes = only(served, {"msgbox"});
  ASSERT_EQ(boxes.size(), 3u);  // two refusals, then the disc's "program" that is none
  EXPECT_NE(boxes[0].find("file:///C:/Outside/tool.exe"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("file:///C:/Outside/notes.txt"), std::string::npos) << boxes[1];
  for (const Child* c : {&disc, &web, &served}) EXPECT_TRUE(only(*c, {"driver-error"}).empty());
}

// "No" to the shell's replace question: nothing is copied and nothing is
// started; "yes" copies and opens the copy.
TEST_F(ProcessTest, ADeclinedReplaceStartsNothing) {
  placeRuntime();
  writeFile("disc/autorun.inf",
            "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\nhidesplashscreen=1\r\n");
  writeFile("disc/files/tool.txt", "new tool");
  writeFile("disc/index.html", "<html><body><a href=\"files/tool.txt\" target=\"copyandexecfile:C:\\Out\">go</a>"
                               "</body></html>");
  writeFile("C/Out/tool.txt", "old");
  Child& no = start("no", "wait 1000\ndialog ok\nanswer shellconfirm no\nlink go\nwait 300\nclose\n");
  ASSERT_TRUE(waitForEnd(no));
  EXPECT_EQ(only(no, {"shellconfirm", "shell"}),
            std::vector<std::string>{logLine("shellconfirm", {"replace", "C:\\Out\\tool.txt", "no"})});
  EXPECT_EQ(readFile(hostPath("C/Out/tool.txt")), "old");

  Child& yes = start("yes", "wait 1000\ndialog ok\nanswer shellconfirm yes\nlink go\nwait 300\nclose\n");
  ASSERT_TRUE(waitForEnd(yes));
  std::vector<std::string> seen = only(yes, {"shellconfirm", "shell"});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], logLine("shellconfirm", {"replace", "C:\\Out\\tool.txt", "yes"}));
  EXPECT_EQ(seen[1].rfind(logLine("shell", {"open", "C:\\Out\\tool.txt", "", "", "1"}), 0), 0u) << seen[1];
  EXPECT_EQ(readFile(hostPath("C/Out/tool.txt")), "new tool");
  EXPECT_TRUE(only(yes, {"driver-error"}).empty());
}

// A page's print address on a machine that cannot print: message 11, and
// the menu goes on to the next page.
TEST_F(ProcessTest, AFailingPrinterIsReportedAndTheMenuGoesOn) {
  placeRuntime();
  writeFile("disc/autorun.inf", "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\n"
                                "hidesplashscreen=1\r\nhideheaderfooter=1\r\n");
  writeFile("disc/index.html", "<html><body><a href=\"javascript:window.print()\">print</a> "
                               "<a href=\"next.html\">next</a></body></html>");
  writeFile("disc/next.html", "<html><body>next</body></html>");
  Child& c = start("print", "wait 1000\nprinter fail\nanswer OK\nlink print\nwait 300\nlink next\nwait 300\nclose\n");
  ASSERT_TRUE(waitForEnd(c));
  EXPECT_EQ(only(c, {"msgbox", "print", "navigate", "exit"}),
            (std::vector<std::string>{
                logLine("navigate", {fileUrl("index.html")}),
                logLine("msgbox", {"Fehler", "Die aktuelle Seite kann nicht gedruckt werden.", "16", "OK"}),
                logLine("navigate", {fileUrl("next.html")}), "exit"}));
  EXPECT_TRUE(only(c, {"driver-error"}).empty());
}

// The disc's search in the real program: "and" is dropped only as a word of
// its own ("Standard" does not find "stand hard"), a hit leads to its page,
// and no results page is left once the menu has ended.
TEST_F(ProcessTest, SearchFindsWholeWordsAndLeavesNoResultsPages) {
  placeRuntime();
  writeFile("disc/autorun.inf", std::string(kSearchSettings) + "resulttemplate=result.html\r\n");
  writeFile("disc/index.html", kSearchPage);
  writeFile("disc/search.qvix",
            "0001/pages/norm.html####Norm####\r\nder standard im handbuch\r\n"
            "0002/pages/hard.html####Hard####\r\nwhere we stand hard by the land\r\n");
  writeFile("disc/result.html",
            "<html><head><title>Results</title></head><body><!-- ### SE RESULTS BEGIN ### -->"
            "<!-- ### SE ENTRY BEGIN ### --><a href=\"{FILEPATH}\">{FILETITLE}</a> <!-- ### SE ENTRY END ### -->"
            "<!-- ### SE RESULTS END ### --></body></html>");
  writeFile("disc/pages/norm.html", "<html><body>norm</body></html>");
  writeFile("disc/pages/hard.html", "<html><body>hard</body></html>");
  Child& c = start("search",
                   "wait 1000\nfield searchterm Standard\nsubmit searchform\nwait 500\n"
                   "link Hard\nlink Norm\nwait 500\nclose\n");
  ASSERT_TRUE(waitForEnd(c));
  EXPECT_EQ(only(c, {"driver-error"}),
            std::vector<std::string>{logLine("driver-error", {"link Hard", "no link with Hard"})});
  std::vector<std::string> pages = only(c, {"navigate"});
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], logLine("navigate", {fileUrl("index.html")}));
  EXPECT_NE(pages[1].find("/~"), std::string::npos) << pages[1];
  EXPECT_EQ(pages[2].substr(pages[2].size() - 15), "pages/norm.html") << pages[2];
  EXPECT_TRUE(only(c, {"msgbox"}).empty());
  EXPECT_EQ(resultsPagesLeft(), 0u);
}

// Search data beyond what any disc holds: an index of more pages than the
// limit is read up to it, a template larger than the limit is refused, and
// a results page stops taking hits at its size, each said with message 22
// and the platform's text; the menu goes on, and its memory stays small.
TEST_F(ProcessTest, OversizedSearchDataIsCutOrRefusedAndTheMenuGoesOn) {
  placeRuntime();
  writeFile("disc/autorun.inf", std::string(kSearchSettings) + "resulttemplate=result.html\r\n");
  writeFile("disc/index.html", kSearchPage);
  std::string index;
  for (int i = 0; i < 250000; ++i)
    index += "0001/pages/p" + std::to_string(i) + ".html####Page####\r\nthe standard text of a page\r\n";
  writeFile("disc/search.qvix", index);
  const std::string entry = "<!-- ### SE ENTRY BEGIN ### --><a href=\"{FILEPATH}\">{FILETITLE}</a><!--" +
                            std::string(200000, '-') + "--><!-- ### SE ENTRY END ### -->";
  writeFile("disc/result.html", "<html><body><!-- ### SE RESULTS BEGIN ### -->" + entry +
                                    "<!-- ### SE RESULTS END ### --></body></html>");
  const std::string memory = "Not enough storage is available to process this command.";
  // Each box is answered as a person would: the index's at start, then the
  // results page's or the template's.
  const std::string script =
      "answer OK\nwait 1000\nfield searchterm standard\nsubmit searchform\nwait 500\nanswer OK\nwait 500\nclose\n";
  Child& hits = start("hits", script);
  ASSERT_TRUE(waitForEnd(hits));
  EXPECT_EQ(only(hits, {"msgbox"}),
            (std::vector<std::string>{logLine("msgbox", {"Fehler", GetMessageText(22, discWindowsPath("search.qvix") + ": " + memory), "16", "OK"}),
                                      logLine("msgbox", {"Fehler", GetMessageText(22, memory), "16", "OK"})}));
  std::vector<std::string> pages = only(hits, {"navigate"});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[1].find("/~"), std::string::npos) << pages[1];
  EXPECT_LT(hits.peakKb, qvtest::memoryBoundKb(300L << 10));

  writeFile("disc/result.html", "<html><body><!-- " + std::string(2 << 20, '-') + " --></body></html>");
  Child& large = start("large", script);
  ASSERT_TRUE(waitForEnd(large));
  std::vector<std::string> boxes = only(large, {"msgbox"});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], logLine("msgbox", {"Fehler", GetMessageText(22, discWindowsPath("result.html") + ": " + memory), "16", "OK"}));
  EXPECT_EQ(only(large, {"navigate"}).size(), 1u);  // the page stays
  EXPECT_LT(large.peakKb, qvtest::memoryBoundKb(300L << 10));
  for (const Child* c : {&hits, &large}) EXPECT_TRUE(only(*c, {"driver-error"}).empty());
}

// A splash picture of 1,080 bytes that claims 8192 x 4096 pixels (a
// run-length bitmap the reader rightly accepts) is held as its own 8-bit
// bits and drawn from them: the splash shows, the menu goes on and ends, and
// the program's peak stays near the splash window's pixels (128 MB) and the
// picture's bits (32 MB), under the five copies it once took.
// A run-length bitmap of a few bytes that claims width x height pixels, all
// of palette index 0 (black): the end of the bitmap comes at once.
std::string hugeRunLengthBitmap(std::uint32_t width, std::uint32_t height) {
  std::string bmp = "BM";
  auto put = [&bmp](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp += static_cast<char>(v >> (8 * i));
  };
  const std::uint32_t offset = 14 + 40 + 1024;
  put(offset + 2, 4), put(0, 4), put(offset, 4);
  put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(8, 2), put(1 /* BI_RLE8 */, 4), put(2, 4), put(2835, 4),
      put(2835, 4), put(256, 4), put(0, 4);
  for (int i = 0; i < 256; ++i) put(static_cast<std::uint32_t>(i * 0x010101), 4);
  bmp += std::string("\0\1", 2);
  return bmp;
}

TEST_F(ProcessTest, AHugeRunLengthSplashIsNotHeldOverAndOver) {
  placeRuntime();
  writeFile("disc/splash.bmp", hugeRunLengthBitmap(8192, 4096));
  writeFile("disc/autorun.inf", "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\n"
                                "splashscreenimg=splash.bmp\r\nsplashscreentime=1\r\n");
  writeFile("disc/index.html", kIndex);
  Child& c = start("splash", "wait 3000\nclose\n");
  ASSERT_TRUE(waitForEnd(c));
  EXPECT_EQ(only(c, {"navigate", "exit"}),
            (std::vector<std::string>{logLine("navigate", {fileUrl("index.html")}), "exit"}));
  EXPECT_TRUE(only(c, {"msgbox", "driver-error"}).empty());
  EXPECT_LT(c.peakKb, qvtest::memoryBoundKb(250L << 10)) << c.peakKb;
}

// Two toolbar buttons of 16384 x 4096 pixels each: the image list holds one
// copy of each (264 MB with its mask), the loaded bitmap holds only its
// 8-bit bits (64 MB) and goes once it is added, and a button is drawn only
// where it shows. The buttons work.
TEST_F(ProcessTest, HugeToolbarButtonsAreHeldOnceAndWork) {
  placeRuntime();
  fs::create_directories(discHostPath("buttons"));
  writeFile("disc/buttons/gohome.bmp", hugeRunLengthBitmap(16384, 4096));
  writeFile("disc/buttons/exit.bmp", hugeRunLengthBitmap(16384, 4096));
  writeFile("disc/autorun.inf", "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\n"
                                "toolbar=gohome,exit\r\nwindowposition=0,0\r\nborderstyle=none\r\n"
                                "hidesplashscreen=1\r\n");
  writeFile("disc/index.html", kIndex);
  // The first button fills the window's top left.
  Child& c = start("toolbar", "wait 2000\nclick 10 10\nwait 1000\nclose\n");
  ASSERT_TRUE(waitForEnd(c));
  EXPECT_EQ(only(c, {"navigate", "exit"}),
            (std::vector<std::string>{logLine("navigate", {fileUrl("index.html")}),
                                      logLine("navigate", {fileUrl("index.html")}), "exit"}));
  EXPECT_TRUE(only(c, {"msgbox", "driver-error"}).empty());
  EXPECT_LT(c.peakKb, qvtest::memoryBoundKb(700L << 10)) << c.peakKb;
}

// A result template that is not there: message 32, and the menu stays on
// its page and goes on from there.
TEST_F(ProcessTest, AMissingResultTemplateKeepsThePage) {
  placeRuntime();
  writeFile("disc/autorun.inf", std::string(kSearchSettings) + "resulttemplate=missing.html\r\n");
  writeFile("disc/index.html", kSearchPage);
  writeFile("disc/search.qvix", "0001/pages/norm.html####Norm####\r\nder standard\r\n");
  writeFile("disc/other.html", "<html><body>other</body></html>");
  Child& c = start("template",
                   "wait 1000\nfield searchterm Standard\nanswer OK\nsubmit searchform\nwait 500\n"
                   "link other\nwait 300\nclose\n");
  ASSERT_TRUE(waitForEnd(c));
  EXPECT_EQ(only(c, {"msgbox", "navigate", "exit"}),
            (std::vector<std::string>{
                logLine("navigate", {fileUrl("index.html")}),
                logLine("msgbox", {"Fehler", "Das Suchformular ist nicht korrekt konfiguriert!", "16", "OK"}),
                logLine("navigate", {fileUrl("other.html")}), "exit"}));
  EXPECT_TRUE(only(c, {"driver-error"}).empty());
  EXPECT_EQ(resultsPagesLeft(), 0u);
}

// The window's system menu opens as a menu window with the runtime's own
// "Über Quorvel..." at its end (there with the splash screen); choosing it
// brings the About box in front.
TEST_F(ProcessTest, TheSystemMenuOpensTheAboutBox) {
  placeRuntime();
  writeFile("disc/autorun.inf", "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\n");
  writeFile("disc/index.html", kIndex);
  Child& c = start("about", "wait 4500\nsyscommand 61696\nwait 200\nwindows\nmenu \xC3\x9C" "ber Quorvel...\n"
                            "wait 300\nwindows\nend\n");
  ASSERT_TRUE(waitForEnd(c));
  std::vector<std::string> fronts;
  bool next = true;
  for (const auto& l : logOf(c)) {
    if (l.rfind("driver\twindows", 0) == 0) next = true;
    else if (next && l.rfind("window\t", 0) == 0 && std::count(l.begin(), l.end(), '\t') == 3) {
      fronts.push_back(l.substr(7, l.find('\t', 7) - 7));
      next = false;
    }
  }
  EXPECT_EQ(fronts, (std::vector<std::string>{"#32768", "TAboutBox"}));
  const std::vector<std::string> menus = only(c, {"popupmenu"});
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_NE(menus[0].find("|-|" + qv::os::ansi(u8"Über Quorvel...")), std::string::npos) << menus[0];
  EXPECT_TRUE(only(c, {"driver-error"}).empty());
}

}  // namespace
