#!/bin/sh
# install_test.sh BUILD_DIR CMAKE: installs the build into a scratch prefix and starts
# chessdesk-cli and chessdesk (offscreen) from there with HOME at an empty folder. The settings
# must land in the XDG config folder, the user's files in the XDG data folder, and nothing under
# the prefix may change.
set -u
build=$1
cmake=$2
scratch=$(mktemp -d /tmp/chessdesk-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
home=$scratch/home
mkdir -p "$home"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" > "$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; echo "FAIL: cmake --install"; exit 1; }

share=$prefix/share/chessdesk
for f in bin/chessdesk bin/chessdesk-cli bin/bookmill share/applications/chessdesk.desktop \
         share/mime/packages/chessdesk.xml share/icons/hicolor/scalable/apps/chessdesk.svg \
         share/icons/hicolor/48x48/apps/chessdesk.png share/icons/hicolor/256x256/apps/chessdesk.png \
         share/chessdesk/残局大全.db share/chessdesk/鹤溪开局库.OBK share/chessdesk/图像/棋盘/WOOD2.3DA.PNG \
         share/chessdesk/音效/启动.WAV share/chessdesk/帮助/首页.html; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$share/引擎/fairy-stockfish/fairy-stockfish" ] || fail "the engine launcher is not executable"

# Every file under the prefix, with its size and time, before the programs run.
snapshot() { (cd "$prefix" && find . -printf '%p %s %T@\n' | sort); }
snapshot > "$scratch/before"

run() { env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$@"; }

# The console program: the shipped book from the installed folder.
start='rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1'
run "$prefix/bin/chessdesk-cli" book-probe "$share/鹤溪开局库.OBK" "$start" > "$scratch/probe" 2>&1 \
    || { cat "$scratch/probe"; fail "chessdesk-cli book-probe"; }
grep -q '炮二平五' "$scratch/probe" || { cat "$scratch/probe"; fail "the shipped book has no 炮二平五 at the start"; }

# The window, offscreen, with a record named on the command line; SIGTERM closes it the
# ordinary way (settings saved).
record=$scratch/game.pgn
printf '[Game "Chinese Chess"]\n[Result "*"]\n[Format "ICCS"]\n1. H2-E2 H9-G7 *\n' > "$record"
env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$prefix/bin/chessdesk" "$record" \
    > "$scratch/window.log" 2>&1 &
pid=$!
i=0
while [ ! -d "$home/.local/share/chessdesk/图像/棋盘" ] && [ $i -lt 600 ] && kill -0 $pid 2>/dev/null; do
    sleep 0.1; i=$((i + 1))
done
sleep 2
kill -TERM $pid 2>/dev/null
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $pid 2>/dev/null; then kill -KILL $pid; cat "$scratch/window.log"; fail "chessdesk did not end on SIGTERM"; fi
wait $pid 2>/dev/null

# A book built into the default book's name in the user's folder, where the layout put a link to
# the shipped book: the build writes the user's own copy, the installed book stays as it was.
userbook=$home/.local/share/chessdesk/鹤溪开局库.OBK
[ -L "$userbook" ] || fail "the shipped book is not laid over the user's folder"
mkdir -p "$scratch/records"
printf '[Game "Chinese Chess"]\n[Result "1-0"]\n[Format "ICCS"]\n1. A0-A1 A9-A8 2. A1-D1 1-0\n' > "$scratch/records/rook.pgn"
run "$prefix/bin/chessdesk-cli" book-build --plies 10 --min 1 --thresholds 0,0,0 "$scratch/records" "$userbook" \
    > "$scratch/build" 2>&1 || { cat "$scratch/build"; fail "chessdesk-cli book-build into the default book"; }
[ -f "$userbook" ] && [ ! -L "$userbook" ] || fail "the user's default book is not a file of its own after a build"
cmp -s "$userbook" "$share/鹤溪开局库.OBK" && fail "the build did not change the user's book"
run "$prefix/bin/chessdesk-cli" book-probe "$userbook" "$start" > "$scratch/probe2" 2>&1
grep -q '炮二平五' "$scratch/probe2" && grep -q '车九进一' "$scratch/probe2" \
    || { cat "$scratch/probe2"; fail "the user's book lacks the shipped or the built moves"; }

[ -f "$home/.config/chessdesk/鹤溪象棋.配置" ] || { cat "$scratch/window.log"; fail "no settings file in the XDG config folder"; }
[ -L "$home/.local/share/chessdesk/图像/棋盘/WOOD2.3DA.PNG" ] || fail "the shipped boards are not laid over the user's folder"
[ -d "$home/.local/share/chessdesk/棋谱" ] && [ ! -L "$home/.local/share/chessdesk/棋谱" ] || fail "the record folder is not the user's own"
snapshot > "$scratch/after"
if ! cmp -s "$scratch/before" "$scratch/after"; then
    diff "$scratch/before" "$scratch/after" | head -20
    fail "something under the prefix changed"
fi
# Nothing of ours outside the two XDG folders (sound and font libraries keep their own
# folders under .config and .cache).
extra=$(cd "$home" && find . -mindepth 1 -maxdepth 1 | grep -v '^\./\.config$' | grep -v '^\./\.local$' | grep -v '^\./\.cache$')
[ -z "$extra" ] || fail "unexpected files in the home folder: $extra"
[ -z "$(cd "$home" && find ./.local -mindepth 1 -maxdepth 2 | grep -v '^\./\.local/share\(/chessdesk\)\?$')" ] \
    || fail "unexpected files under .local"

# The desktop entry and the file types, where the tools are installed.
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$prefix/share/applications/chessdesk.desktop" || fail "desktop-file-validate"
else
    echo "desktop-file-validate not installed: skipped"
fi
if command -v update-mime-database > /dev/null && command -v xdg-mime > /dev/null && command -v gio > /dev/null; then
    update-mime-database "$prefix/share/mime" > /dev/null 2>&1
    printf 'XQ\012\000\000\000' > "$scratch/sample.xqf"
    type=$(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CURRENT_DESKTOP=GNOME XDG_DATA_DIRS="$prefix/share:/usr/share" \
           xdg-mime query filetype "$scratch/sample.xqf")
    [ "$type" = "application/x-xqf" ] || fail "xdg-mime gives '$type' for a .xqf file"
else
    echo "update-mime-database, xdg-mime or gio not installed: the file type check skipped"
fi

[ $failures -eq 0 ] || exit 1
echo "install test passed"
