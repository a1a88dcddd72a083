#!/usr/bin/env bash
# Checks the programs on a real X display, as a person would use them: run
# under xvfb-run (CI does, after the tests) with a build that has the SDL2
# display backend.
#
#   xvfb-run -s "-screen 0 1280x1024x24" tools/display-check.sh [BUILD]
#
# - the X window shows exactly the desktop's own screenshot (demo disc,
#   skinned disc, designer in German and English, controls demo);
# - X input arrives: a click on a link navigates, a right click opens the
#   page's menu, the wheel scrolls a long page, a drag by the caption moves
#   the window, a double click on it maximises the window, typing into the
#   designer (US and German layouts) shows and is saved; the taskbar brings a
#   minimised window back;
# - closing the X window ends the runtime with its exit splash and status 0,
#   and the designer asks to save a change;
# - a shown program that waits for the person uses under 1% of a CPU.
# Every wait polls with a bound, so a slow machine is slower, not red.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${QV_DISPLAY_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
failures=0
passed=0
ok() { echo "ok ($SECONDS s): $1"; passed=$((passed + 1)); }
fail() { echo "FAILED ($SECONDS s): $1" >&2; failures=$((failures + 1)); }

# Polls COMMAND every 0.1 s for at most SECONDS.
within() {
  local end=$((SECONDS + $1))
  shift
  while :; do
    if "$@"; then return 0; fi
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
# X input; a failure shows in the checks that follow, so it ends nothing here.
xdo() { timeout 10 xdotool "$@" || true; }
window_of() { timeout 2 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
found_window() { win=$(window_of "$1"); [ -n "$win" ]; }
shot() { timeout 10 import -window "$1" "$2" 2>/dev/null; }
# The number of pixels that differ.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# The X window shows the desktop's screenshot FILE.
shows() { [ -f "$2" ] && shot "$1" "$work/x.png" && [ "$(differing "$work/x.png" "$2")" = 0 ]; }
# A part of the X window differs from the same part of FILE.
area_differs() { # WINDOW FILE GEOMETRY
  shot "$1" "$work/now.png" && convert "$work/now.png" -crop "$3" +repage "$work/a.png" &&
    convert "$2" -crop "$3" +repage "$work/b.png" && [ "$(differing "$work/a.png" "$work/b.png")" != 0 ]
}
logged() { grep -q -- "$2" "$1" 2>/dev/null; }
# Top-level windows shown so far by the program logging to FILE.
shown() { grep -c "^window" "$1" 2>/dev/null || true; }
more_shown() { [ "$(shown "$1")" -gt "$2" ]; }
exited() { ! kill -0 "$1" 2>/dev/null; }
pixel() { convert "$1" -format "%[pixel:p{$2}]" info:; }
click() { xdo mousemove --window "$1" "$2" "$3" click "${4:-1}"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Starts a program; its X window's id lands in $win.
start() { # TITLE LOG COMMAND...
  title=$1
  local log=$2
  shift 2
  QV_LOG="$log" "$@" >"$log.out" 2>&1 &
  pid=$!
  pids+=("$pid")
  if ! within 30 found_window "$title"; then
    fail "$title: no X window"
    return 1
  fi
}
# Ends a program and waits until its X window is gone, so that the next
# program's window is not taken for it.
stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  # Gone for sure, so that the next program's window is not taken for it.
  within 10 window_gone "$win" || true
}
# The window no longer exists (a lookup that fails or hangs proves nothing).
window_gone() {
  local status=0
  timeout 2 xwininfo -id "$1" >/dev/null 2>&1 || status=$?
  [ "$status" != 0 ] && [ "$status" != 124 ]
}

same_as_screenshot() { # NAME WINDOW SCREENSHOT
  if within 20 shows "$2" "$3"; then ok "$1: the X window shows the desktop's screenshot"
  else fail "$1: the X window differs from the desktop's screenshot in $(differing "$work/x.png" "$3") pixels"; fi
}

# The demo disc as it would be burnt.
disc=$work/disc
mkdir -p "$disc"
for f in "$root"/examples/disc/*.{inf,html,css,gif,bmp,ico,wav,lib}; do cp "$f" "$disc/"; done
cp "$build/bin/qvlaunch" "$disc/qvlaunch.exe"
export QV_HOME=$work/home

# A script that only takes the screenshot once the menu has settled, then
# leaves the program to the person.
printf 'wait 3000\nscreenshot %s\n' "$work/disc.png" >"$work/disc.drv"
log=$work/disc.log
if start "Quorvel - qvlaunch" "$log" env QV_DISPLAY=1 QV_DRIVER="$work/disc.drv" "$disc/qvlaunch.exe"; then
  same_as_screenshot "demo disc" "$win" "$work/disc.png"

  # Idle: the script has ended; nothing moves until the person does.
  within 10 logged "$log" "^navigate" || true
  before=$(cpu_ticks "$pid")
  sleep 3
  used=$(($(cpu_ticks "$pid") - before))
  # 3 s are 300 ticks; under 1% is under 3.
  if [ "$used" -lt 3 ]; then ok "demo disc: idle CPU ${used} ticks in 3 s"; else fail "demo disc: idle CPU ${used} ticks in 3 s"; fi

  click "$win" 579 318
  if within 10 logged "$log" "navigate.*gallery.html"; then ok "demo disc: a click on \"Picture gallery\" navigates"
  else fail "demo disc: the click on \"Picture gallery\" did not navigate"; fi

  # The caption's minimise button hides the window; its taskbar button
  # brings it back.
  background=$(pixel "$work/disc.png" 20,20)
  at_middle() { shot "$win" "$work/mid.png" && [ "$(pixel "$work/mid.png" 500,400)" "$1" "$background" ]; }
  click "$win" 793 142
  if within 10 at_middle =; then
    click "$win" 80 755
    if within 10 at_middle !=; then ok "demo disc: minimised, its taskbar button brings it back"
    else fail "demo disc: the taskbar button did not bring the minimised window back"; fi
  else
    fail "demo disc: the minimise button did not minimise the window"
  fi

  # A drag by the caption moves the window: its old corner shows the desktop.
  xdo mousemove --window "$win" 400 140 mousedown 1 mousemove --window "$win" 425 165 mousemove --window "$win" 450 190 mouseup 1
  moved() { shot "$win" "$work/moved.png" && [ "$(pixel "$work/moved.png" 192,134)" = "$background" ]; }
  if within 10 moved; then ok "demo disc: a drag by the caption moves the window"
  else fail "demo disc: the drag by the caption did not move the window"; fi

  before=$background
  xdo mousemove --window "$win" 450 190 click --repeat 2 --delay 80 1
  maximised() { shot "$win" "$work/max.png" && [ "$(pixel "$work/max.png" 20,20)" != "$before" ]; }
  if within 10 maximised; then ok "demo disc: a double click on the caption maximises the window"
  else fail "demo disc: the double click on the caption did not maximise the window"; fi

  "$root/tools/x-close-window.py" "$win"
  if within 20 exited "$pid"; then
    within 10 window_gone "$win" || true
    status=0
    wait "$pid" || status=$?
    if [ "$status" = 0 ] && logged "$log" "^display-close" && logged "$log" "^window	Quorvel	" && logged "$log" "^exit"; then
      ok "demo disc: closing the X window shows the exit splash and ends with status 0"
    else
      fail "demo disc: closing the X window ended with status $status"
    fi
  else
    fail "demo disc: closing the X window did not end the runtime"
    stop "$pid"
  fi
fi

# A long page, with the browser's own context menu.
{
  printf '[quorvel]\nstartpage=long.html\nwindowcaption=Long page\nwindowwidth=640\nwindowheight=480\nnoscrollbars=0\ncontextmenu=full\n'
} >"$disc/long.inf"
{
  echo '<html><body><h1>A long page</h1>'
  for i in $(seq 1 80); do echo "<p>Paragraph $i of a page longer than its window.</p>"; done
  echo '</body></html>'
} >"$disc/long.html"
printf 'wait 1500\nscreenshot %s\n' "$work/long.png" >"$work/long.drv"
log=$work/long.log
if start "Quorvel - qvlaunch" "$log" env QV_DISPLAY=1 QV_DRIVER="$work/long.drv" "$disc/qvlaunch.exe" long.inf; then
  same_as_screenshot "long page" "$win" "$work/long.png"
  # The wheel turns the window with the focus, as on the platform: the page
  # takes it when clicked.
  click "$win" 700 400
  xdo mousemove --window "$win" 500 400 click 5 click 5 click 5
  if within 10 area_differs "$win" "$work/long.png" 600x300+200+250; then ok "long page: the wheel scrolls it"
  else fail "long page: the wheel did not scroll it"; fi
  click "$win" 500 400 3
  if within 10 logged "$log" "^contextmenu"; then ok "long page: a right click opens the page's context menu"
  else fail "long page: the right click opened no context menu"; fi
  stop "$pid"
fi

# The skinned disc.
printf 'wait 3000\nscreenshot %s\n' "$work/skinned.png" >"$work/skinned.drv"
if start "Quorvel - qvlaunch" "$work/skinned.log" env QV_DISPLAY=1 QV_DRIVER="$work/skinned.drv" "$disc/qvlaunch.exe" skinned.inf; then
  same_as_screenshot "skinned disc" "$win" "$work/skinned.png"
  stop "$pid"
fi

# The designer with the demo disc's settings as its project, in German and in
# English (the English module chosen as its English edition installs it).
designer() { # LANGUAGE
  local lang=$1 project=$work/project-$1 profile=
  if [ ! -d "$project" ]; then
    mkdir -p "$project"
    for f in "$root"/examples/disc/*.{inf,html,bmp,ico,wav}; do cp "$f" "$project/"; done
  fi
  export QV_HOME=$work/designer-home-$lang
  if [ "$lang" = en ]; then
    profile=$root/examples/designer/english.profile
    "$build/bin/qvreg" HKLM 'Software\Borland\Locales' "Z:$(readlink -f "$build/bin/qvdesigner" | tr / '\\')" ENU
  fi
  local name=${2:-designer-$lang}
  printf 'wait 2500\nscreenshot %s\n' "$work/$name.png" >"$work/$name.drv"
  start "Quorvel - qvdesigner" "$work/$name.log" env QV_DISPLAY=1 QV_PROFILE="$profile" \
    QV_DRIVER="$work/$name.drv" "$build/bin/qvdesigner" "$project/autorun.inf" || return 1
  same_as_screenshot "$name" "$win" "$work/$name.png"
}

if designer de; then
  # The window title field: replace its text, part on the US layout, part on
  # the German one.
  setxkbmap us
  click "$win" 722 459
  xdo key End shift+Home
  xdo type --delay 30 "Mein Menu "
  setxkbmap de
  xdo type --delay 30 "yzäß"
  within 10 area_differs "$win" "$work/designer-de.png" 132x18+657+451 && ok "designer: the typed title shows" ||
    fail "designer: the typed title does not show"
  click "$win" 282 257
  saved() { grep -q "^windowcaption=Mein Menu yz$(printf '\344\337')" "$work/project-de/autorun.inf"; }
  if within 10 saved; then ok "designer: the typed title is saved (\"y\", \"z\", \"ä\", \"ß\" on the German layout)"
  else fail "designer: the saved title is $(grep windowcaption "$work/project-de/autorun.inf" | iconv -f WINDOWS-1252 -t UTF-8)"; fi
  setxkbmap us
  stop "$pid"
  # Opened again, it shows the saved title.
  if designer de designer-saved; then
    # The test run: the runtime deployed into the project and started as a
    # process of its own, with an X window of its own beside the designer's.
    designer_pid=$pid
    designer_win=$win
    # Deploying asks first, in a box of its own on the desktop; Return takes
    # its default button, Yes.
    before=$(shown "$work/designer-saved.log")
    click "$win" 359 257
    within 10 more_shown "$work/designer-saved.log" "$before" && xdo key Return
    within 10 logged "$work/designer-saved.log" "^msgdlg" || true
    click "$designer_win" 336 257
    if within 30 found_window "Quorvel - qvlaunch" && [ "$win" != "$designer_win" ]; then
      ok "designer: the test run has an X window of its own"
    else
      fail "designer: the test run showed no X window"
    fi
    test_run_win=$win
    win=$designer_win
    stop "$designer_pid"
    # The test run ends with the designer that started it.
    within 10 window_gone "$test_run_win" || fail "designer: the test run outlived the designer"
  fi
fi
if designer en; then
  click "$win" 722 459
  xdo type --delay 30 "x"
  before=$(shown "$work/designer-en.log")
  "$root/tools/x-close-window.py" "$win"
  # The save question is a box on the desktop, shown until it is answered.
  if within 20 more_shown "$work/designer-en.log" "$before"; then ok "designer: closing the X window with a change asks to save"
  else fail "designer: closing the X window with a change asked nothing"; fi
  xdo key Escape
  stop "$pid"
fi
export QV_HOME=$work/home

# The controls demo, left on the display.
if start "Quorvel - controls_demo" "$work/controls.log" env QV_DISPLAY=1 "$build/bin/controls_demo" "$work/controls.png" --show; then
  same_as_screenshot "controls demo" "$win" "$work/controls.png"
  "$root/tools/x-close-window.py" "$win"
  if within 10 exited "$pid"; then ok "controls demo: closing the X window closes the form"; else fail "controls demo: still running after the close"; stop "$pid"; fi
fi

[ -n "${QV_DISPLAY_SHOTS:-}" ] && mkdir -p "$QV_DISPLAY_SHOTS" && cp "$work"/*.png "$QV_DISPLAY_SHOTS/"
echo "display-check: $passed passed, $failures failed"
[ "$failures" = 0 ]
