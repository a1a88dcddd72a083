#!/bin/sh
# The runtime with a long page: the demo disc's start page grown to the
# 10 MB page in the disc's own layout (its header, then one content wrapper of
# catalogue sections), shown, scrolled by the wheel and by page-down, and
# closed, each step timed by the driver's stopwatch (scroll.drv). The disc
# is staged in <build>/bigpage/; the log and the screenshots land in
# ./bigpage-shots/, and the log is printed.
#
#   examples/bigpage/run.sh          a page of 10 MB
#   examples/bigpage/run.sh 1        about 1 MB (the size in MB, at most 16 less 64 KB)
#
# QV_BUILD names another build folder (default: build).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${QV_BUILD:-$root/build}" && pwd)
mb=${1:-10}
# The control refuses a page of more than 16 MB with its error page.
bytes=$((mb * 1048576))
largest=$((16 * 1048576 - 65536))
if [ "$bytes" -gt "$largest" ]; then bytes=$largest; fi
shots=$(pwd)/bigpage-shots
stage=$build/bigpage

if [ ! -x "$build/bin/qvlaunch" ]; then
  echo "run.sh: $build/bin/qvlaunch is missing; build first (cmake --build --preset default)" >&2
  exit 1
fi
rm -rf "$stage"
mkdir -p "$stage" "$shots"
cp "$root/examples/disc/style.css" "$root/examples/disc/logo.gif" "$stage/"
cp "$build/bin/qvlaunch" "$stage/qvlaunch.exe"
printf '[autorun]\r\nopen=qvlaunch.exe\r\n\r\n[quorvel]\r\nstartpage=index.html\r\nwindowcaption=A long page\r\nwindowwidth=640\r\nwindowheight=480\r\nhidesplashscreen=1\r\n' \
  > "$stage/autorun.inf"
awk -v bytes=$bytes 'BEGIN {
  split("setup program manual picture folder disc menu install read start version update driver help", w, " ")
  print "<html><head><title>A long page</title><link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"></head><body>"
  print "<div id=\"head\"><img src=\"logo.gif\" width=\"300\" height=\"44\" alt=\"A long page\"></div>"
  print "<div id=\"page\"><h1>The whole catalogue</h1>"
  n = 300
  for (s = 1; n < bytes; s++) {
    line = "<h3 id=\"s" s "\">Section " s "</h3><p>"
    for (i = 0; i < 60; i++) line = line w[(s * 7 + i * 3) % 14 + 1] " "
    line = line "</p><ul><li><a href=\"item" s ".html\">" w[s % 14 + 1] "</a></li><li><a href=\"more" s ".html\">more</a></li></ul>"
    print line
    n += length(line) + 1
  }
  print "<p id=\"foot\">The end of the catalogue.</p></div></body></html>"
}' > "$stage/index.html"
rm -f "$shots"/*.png "$shots/qvlaunch.log"
cd "$shots"
status=0
QV_DRIVER="$here/scroll.drv" QV_LOG="$shots/qvlaunch.log" QV_HOME="$build/bigpage-home" \
  "$stage/qvlaunch.exe" || status=$?
if [ -f "$shots/qvlaunch.log" ]; then cat "$shots/qvlaunch.log"; fi
echo "page: $(wc -c < "$stage/index.html") bytes; screenshots in $shots" >&2
exit $status
