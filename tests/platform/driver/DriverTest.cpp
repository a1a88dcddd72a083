// The desktop driver steering a real program process: commands run one by
// one at idle moments, every one logged, and `timeout` ending a program that
// would never end. Key names are checked in-process.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DesktopTest.h"
#include "platform/desktop/Recorder.h"
#include "platform/driver/Driver.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/User.h"

// ProcessRun is a child process's result. exitCode stays -1 unless the process ended through
// exit(). finished is false when the spawn failed or when the 30 second bound passed. log holds
// the lines read from logPath.
extern char** environ;

namespace {

struct ProcessRun {
  int exitCode = -1;
  bool finished = false;
  std::string logPath;
  std::vector<std::string> log;
};

class DriverProcessTest : public qvtest::DesktopTest {
 protected:
  // Starts prog_driven with the script and waits (bounded) for it to end.
  ProcessRun runDriven(const std::string& script, const std::vector<std::string>& args = {}) {
    // The script goes into a file in the test's host directory. Its path reaches the program
    // through QV_DRIVER below.
    std::string scriptPath = writeFile("script.txt", script);
    std::string logPath = hostPath("log.txt");
    // Deleting the previous log means every line read afterwards was written by this run. A run
    // that writes nothing leaves an empty log.
    std::remove(logPath.c_str());
    std::string home = hostPath("home");
    // The three driver variables come first, and every inherited variable starting with QV_ is
    // skipped. The program therefore sees only this test's script, log and home, never values from
    // the environment running the tests.
    std::vector<std::string> env = {"QV_DRIVER=" + scriptPath, "QV_LOG=" + logPath, "QV_HOME=" + home};
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("QV_", 0) != 0) env.push_back(v);
    }
    std::string prog = qvtest::testBin("prog_driven");
    std::vector<char*> argv{prog.data()};
    // posix_spawn takes non-const char pointers, so the const args are copied into strings that
    // live until the spawn has read them.
    std::vector<std::string> argCopy = args;
    for (auto& a : argCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ProcessRun run;
    // When the spawn fails, the run comes back with finished false, exitCode -1 and an empty log,
    // and the callers' ASSERT_TRUE(run.finished) stops the test.
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // Polls with WNOHANG every 10 ms for up to 30 s. A program that ends after 0.3 s is therefore
    // noticed within about 10 ms.
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        run.finished = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A program still running at the deadline is killed and reaped, so it neither lingers nor
    // stays a zombie. Its exitCode stays -1, as it also does for any program ended by a signal,
    // because WIFEXITED is false then.
    if (!run.finished) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
      run.exitCode = WEXITSTATUS(status);
    }
    run.logPath = logPath;
    readLog(run);
    return run;
  }

  // Clears the log and reads the whole file again. It can be called a second time to pick up lines
  // that other processes wrote after the first read.
  void readLog(ProcessRun& run) {
    run.log.clear();
    std::istringstream in(readFile(run.logPath));
    for (std::string line; std::getline(in, line);) run.log.push_back(line);
  }

  // Waits (bounded) for a process that is not ours to end.
  static bool waitForEndOf(pid_t pid) {
    // waitpid only works for the caller's own children. A pidfd can be opened for any process and
    // becomes readable once that process ends.
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    // ESRCH means no such process exists any more, so it counts as already ended. Any other
    // failure to open counts as not ended.
    if (fd < 0) return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    const bool ended = poll(&p, 1, 30000) > 0;
    close(fd);
    // A process still alive after 30000 ms is killed so it does not outlast the test, but the
    // result still reports false.
    if (!ended) kill(pid, SIGKILL);
    return ended;
  }

  // The log lines of the given kinds, in order.
  static std::vector<std::string> only(const ProcessRun& run, const std::vector<std::string>& kinds) {
    std::vector<std::string> out;
    for (const auto& l : run.log) {
      // The kind is the text before the first tab. A line without a tab, such as "exit", is its
      // own kind.
      std::string kind = l.substr(0, l.find('\t'));
      // Lines keep the log's order. A line is added once for each entry of kinds it equals, so
      // kinds should not repeat.
      for (const auto& k : kinds)
        if (kind == k) out.push_back(l);
    }
    return out;
  }
};

// The button sits at client (10, 10) of a window whose client area starts
// at screen (100, 100); the edit at (10, 50).
TEST_F(DriverProcessTest, ClicksAnswersTypesShootsAndEnds) {
  std::string shot = hostPath("screen.png");
  // The "#" line is never logged. The answer is queued before the click that opens the message
  // box. The unknown command is logged and then reported, and the script goes on. Nothing after
  // "end" runs, so "click 1 1" never appears.
  ProcessRun run = runDriven(
      "# a person at the screen\n"
      "answer No\n"
      "click 120 115\n"
      "wait 50\n"
      "click 120 160\n"
      "type Hallo Welt\n"
      "key Backspace\n"
      "screenshot " + shot + "\n"
      "bogus 1 2\n"
      "end\n"
      "click 1 1\n");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  // "Hallo Wel" is the typed "Hallo Welt" after one Backspace. The msgbox line follows the click
  // that opened it, and the answer line follows the box.
  EXPECT_EQ(only(run, {"driver", "driver-error", "msgbox", "answer", "typed", "exit"}),
            (std::vector<std::string>{
                "driver\tanswer No",
                "driver\tclick 120 115",
                "msgbox\tDriven\tReally?\t36\tNo",
                "answer\tNo",
                "driver\twait 50",
                "driver\tclick 120 160",
                "driver\ttype Hallo Welt",
                "driver\tkey Backspace",
                "driver\tscreenshot " + shot,
                "driver\tbogus 1 2",
                "driver-error\tbogus 1 2\tunknown command",
                "driver\tend",
                "typed\tHallo Wel",
                "exit",
            }));
  std::string png = readFile(shot);
  // A PNG file starts with an 8-byte signature whose bytes 1 to 3 spell "PNG".
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto windows = only(run, {"window"});
  ASSERT_FALSE(windows.empty());
  // Only the start of the first window line is compared, so any fields after the size may vary.
  EXPECT_EQ(windows[0].rfind("window\tDriven\t100\t100\t300\t200", 0), 0u) << windows[0];
}

TEST_F(DriverProcessTest, CloseGoesThroughTheSystemMenu) {
  ProcessRun run = runDriven("close\n");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  // "close" ends the program normally with exit code 0, and nothing was typed, so the edit's text
  // field is empty.
  EXPECT_EQ(only(run, {"driver", "typed", "exit"}),
            (std::vector<std::string>{"driver\tclose", "typed\t", "exit"}));
}

TEST_F(DriverProcessTest, TimeoutEndsAProgramThatNeverEnds) {
  // The first program would idle for ever; the second is stuck inside a
  // click handler, so its GUI thread never comes back to the script.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"hang"}}) {
    // The timeout of 0.3 s is set before the click. With "hang" the click enters a handler that
    // never returns, so only the timeout can end the program.
    ProcessRun run = runDriven("timeout 0.3\nclick 120 115\n", args);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 124);
    auto tail = only(run, {"timeout", "exit", "typed"});
    // Neither case logs a "typed" line, because the program is ended by the timeout rather than
    // finishing on its own.
    EXPECT_EQ(tail, (std::vector<std::string>{"timeout", "exit"}));
  }
}

// A program started by a steered one never replays its parent's script:
// given a script by `child`, it runs that one; given none, it runs unsteered
// and ends when its parent ends. Its lines in the shared log carry its id
// and name, so the parent's lines read as they would alone.
TEST_F(DriverProcessTest, AChildRunsTheScriptNamedForItOrEndsWithItsParent) {
  const std::string childScript = writeFile("child.txt", "type from the child\nend\n");
  struct Case {
    bool ownScript;
    std::vector<std::string> childLines;
  } cases[] = {
      {true, {"driver\ttype from the child", "driver\tend", "typed\tfrom the child", "exit"}},
      {false, {"parent-ended", "exit"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ownScript ? "with a script" : "without a script");
    const std::string childLine = "child " + childScript;
    // With its own script, the "child" command first names the script for the next child. F2 then
    // makes the program start a child, logged as "started" with the child's pid.
    ProcessRun run = runDriven((c.ownScript ? childLine + "\n" : "") + "key F2\nwait 100\nend\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const auto started = only(run, {"started"});
    ASSERT_EQ(started.size(), 1u);
    // The pid is the field after the first tab of the "started" line.
    const pid_t child = std::stoi(started[0].substr(started[0].find('\t') + 1));
    // The child may still be running when the parent has ended. Waiting for it and rereading the
    // log collects its last lines.
    ASSERT_TRUE(waitForEndOf(child));
    readLog(run);

    std::vector<std::string> parentLines;
    if (c.ownScript) parentLines.push_back("driver\t" + childLine);
    // The c_str pointer stays valid because started lives until the end of the loop body.
    for (const char* l : {"driver\tkey F2", started[0].c_str(), "driver\twait 100", "driver\tend", "typed\t", "exit"})
      parentLines.push_back(l);
    EXPECT_EQ(only(run, {"driver", "driver-error", "started", "typed", "parent-ended", "exit"}), parentLines);

    const std::string mark = "[" + std::to_string(child) + " prog_driven]\t";
    ProcessRun childRun;
    for (const auto& l : run.log) {
      // Any other line starting with "[" belongs to a process this test did not start.
      if (l.rfind(mark, 0) == 0)
        childRun.log.push_back(l.substr(mark.size()));
      else
        EXPECT_NE(l[0], '[') << "a line of an unknown process: " << l;
    }
    EXPECT_EQ(only(childRun, {"driver", "driver-error", "started", "typed", "parent-ended", "exit"}), c.childLines);
    EXPECT_EQ(only(childRun, {"window"}).size(), 1u) << "the child's window is logged under its mark";
  }
}

TEST(DriverKeys, NamesAndModifiers) {
  struct Case {
    const char* name;
    unsigned vk;
    bool ctrl, shift, alt;
  } cases[] = {
      {"Alt+Left", VK_LEFT, false, false, true},  {"Escape", VK_ESCAPE, false, false, false},
      {"Return", VK_RETURN, false, false, false}, {"Ctrl+C", 'C', true, false, false},
      {"ctrl+shift+f12", VK_F12, true, true, false}, {"F1", VK_F1, false, false, false},
      {"a", 'A', false, false, false},            {"Space", VK_SPACE, false, false, false},
      {"Ctrl++", VK_OEM_PLUS, true, false, false}, {"Tab", VK_TAB, false, false, false},
  };
  for (const auto& c : cases) {
    qv::desktop::DriverKey k;
    // Names are matched without regard to case, as "ctrl+shift+f12" shows. "Ctrl++" takes the
    // second "+" as the key. A single letter "a" gives its upper-case code 'A'.
    ASSERT_TRUE(qv::desktop::parseDriverKey(c.name, k)) << c.name;
    EXPECT_EQ(k.vk, c.vk) << c.name;
    EXPECT_EQ(k.ctrl, c.ctrl) << c.name;
    EXPECT_EQ(k.shift, c.shift) << c.name;
    EXPECT_EQ(k.alt, c.alt) << c.name;
  }
  // Rejected are an empty name, the function keys just outside F1 and F12, an unknown modifier, a
  // modifier with no key and an unknown name. Each rejection must return false.
  for (const char* bad : {"", "F13", "F0", "Hyper+A", "Ctrl+", "Nothing"}) {
    qv::desktop::DriverKey k;
    EXPECT_FALSE(qv::desktop::parseDriverKey(bad, k)) << bad;
  }
}

TEST(DriverCommands, BadArgumentsAreErrorsAndLaterLayersAddCommands) {
  std::string error;
  // Each case has too few arguments, a non-number where a number is needed, a negative wait, a
  // script file that does not exist, or a wheel command with a bad direction or amount.
  for (const char* bad : {"click 1", "click x y", "wait -5", "syscommand abc", "timeout soon", "answer", "child",
                          "child /no/such/script.txt", "wheel 1 2", "wheel 1 2 down", "wheel 1 2 40000"}) {
    error.clear();
    EXPECT_FALSE(qv::desktop::runDriverCommand(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  // The shell question needs a valid value, and the printer needs a word it knows.
  for (const char* bad : {"answer shellconfirm", "answer shellconfirm maybe", "printer", "printer works"}) {
    error.clear();
    EXPECT_FALSE(qv::desktop::runDriverCommand(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  std::string seen;
  qv::desktop::registerDriverCommand("link", [&](const std::string& a, std::string&) {
    seen = a;
    return true;
  });
  // The command name is matched without regard to case. The argument has its surrounding spaces
  // trimmed, so "LINK  Home page " gives "Home page".
  EXPECT_TRUE(qv::desktop::runDriverCommand("LINK  Home page ", error));
  EXPECT_EQ(seen, "Home page");
}

// The stopwatch logs the milliseconds since the start and since the last
// stopwatch, the second never more than the first.
TEST(DriverCommands, TheStopwatchLogsElapsedTimes) {
  // Clearing earlier events ensures that exactly the two laps below are counted.
  qv::desktop::Recorder::clearEvents();
  std::string error;
  ASSERT_TRUE(qv::desktop::runDriverCommand("stopwatch", error));
  ASSERT_TRUE(qv::desktop::runDriverCommand("stopwatch", error));
  const auto laps = qv::desktop::Recorder::eventsOf("stopwatch");
  ASSERT_EQ(laps.size(), 2u);
  for (const auto& lap : laps) {
    ASSERT_EQ(lap.fields.size(), 2u);
    EXPECT_LE(std::stoll(lap.fields[1]), std::stoll(lap.fields[0]));
  }
  // The time since the start never decreases from one lap to the next.
  EXPECT_LE(std::stoll(laps[0].fields[0]), std::stoll(laps[1].fields[0]));
}

class DriverResetTest : public qvtest::DesktopTest {};

// What one test does with the driver does not reach the next: its script,
// its pending `timeout` and the commands it added or replaced.
TEST_F(DriverResetTest, AFreshDesktopForgetsTheScriptTheTimeoutAndAddedCommands) {
  bool ran = false;
  // Each handler returns the result of setting ran, so ran turns true the moment either one is
  // called.
  qv::desktop::registerDriverCommand("extra", [&](const std::string&, std::string&) { return ran = true; });
  qv::desktop::registerDriverCommand("link", [&](const std::string&, std::string&) { return ran = true; });
  std::string error;
  ASSERT_TRUE(qv::desktop::runDriverCommand("timeout 0.05", error));
  // The driver is busy while its script still holds steps; here the first step waits 100 ms.
  qv::desktop::startDriver({"wait 100", "extra"});
  EXPECT_TRUE(qv::desktop::driverBusy());

  qv::desktop::resetDesktop();
  EXPECT_FALSE(qv::desktop::driverBusy());
  EXPECT_FALSE(qv::desktop::runDriverCommand("extra", error));
  EXPECT_EQ(error, "unknown command");
  EXPECT_FALSE(qv::desktop::runDriverCommand("link Home", error));
  // With the added handler gone, "link" falls back to the built-in handler, which reports that
  // there is no browser control.
  EXPECT_EQ(error, "no browser control");
  // Neither the script's "extra" step nor either added handler ran before the reset.
  EXPECT_FALSE(ran);
}

// The shell's replace question and the printer get answers of their own,
// apart from the message boxes'.
TEST(DriverCommands, TheShellsQuestionAndThePrinterAreAnswered) {
  using qv::desktop::Recorder;
  // Answers queued by earlier tests are dropped, so the pops below see only these four.
  Recorder::clearAnswers();
  std::string error;
  EXPECT_TRUE(qv::desktop::runDriverCommand("answer shellconfirm No", error)) << error;
  // The kind is matched without regard to case, and shell answers are stored in lower case.
  EXPECT_TRUE(qv::desktop::runDriverCommand("answer ShellConfirm cancel", error)) << error;
  EXPECT_TRUE(qv::desktop::runDriverCommand("printer fail", error)) << error;
  EXPECT_TRUE(qv::desktop::runDriverCommand("answer Yes", error)) << error;
  // Answers queue per kind and come back first in, first out. An empty queue gives nullopt.
  EXPECT_EQ(Recorder::popAnswer("shellconfirm"), "no");
  EXPECT_EQ(Recorder::popAnswer("shellconfirm"), "cancel");
  EXPECT_EQ(Recorder::popAnswer("shellconfirm"), std::nullopt);
  EXPECT_EQ(Recorder::popAnswer("print"), "fail");
  // A message box answer keeps its case, and printer answers are queued under "print".
  EXPECT_EQ(Recorder::popAnswer("msgbox"), "Yes");
  EXPECT_EQ(Recorder::popAnswer("msgbox"), std::nullopt);
}

}  // namespace

class DriverWindowsTest : public qvtest::DesktopTest {};

// `windows` lists what a person sees, front to back and each window before
// what it holds: nothing hidden, nor anything inside a hidden window.
TEST_F(DriverWindowsTest, ListsEveryVisibleWindowWithItsClassTextAndScreenRectangle) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "QvListed";
  RegisterClass(&wc);
  auto make = [](const char* text, DWORD style, int x, int y, int w, int h, HWND parent) {
    return CreateWindowEx(0, "QvListed", text, style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  };
  make("Back", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, nullptr);
  make("Hidden", WS_POPUP, 0, 0, 50, 40, nullptr);
  // The title is given as single bytes and is expected back in the listing as the matching Unicode
  // characters.
  HWND front = make("Fenster-Gr\xF6\xDF" "e", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, nullptr);
  HWND panel = make("", WS_CHILD | WS_VISIBLE, 10, 20, 120, 80, front);
  make("Position && Size", WS_CHILD | WS_VISIBLE, 5, 6, 30, 10, panel);
  // The hidden child "Shut" keeps its visible child "Inside shut" out of the listing.
  HWND shut = make("Shut", WS_CHILD, 150, 20, 100, 80, front);
  make("Inside shut", WS_CHILD | WS_VISIBLE, 1, 1, 10, 10, shut);
  // The windows created above may have logged events of their own, so these are cleared and only
  // the listing's lines remain.
  qv::desktop::Recorder::clearEvents();

  std::string error;
  ASSERT_TRUE(qv::desktop::runDriverCommand("windows", error)) << error;
  std::vector<std::string> lines;
  for (const auto& e : qv::desktop::Recorder::eventsOf("window")) lines.push_back(e.line());
  // Rectangles are left, top, right, bottom on the screen. The front window at (100, 50), 300 by
  // 200, gives 100 50 400 250. The panel at (10, 20) inside it gives 110 70 230 150. Its child at
  // (5, 6) inside the panel gives 115 76 145 86. "Back" comes last because it was created first
  // and lies behind.
  const std::vector<std::string> expected = {
      "window\tQvListed\tFenster-Gr\u00F6\u00DFe\t100 50 400 250",
      "window\tQvListed\t\t110 70 230 150",
      "window\tQvListed\tPosition && Size\t115 76 145 86",
      "window\tQvListed\tBack\t0 0 50 40",
  };
  EXPECT_EQ(lines, expected);
}
