#!/bin/sh
# The viewer on a real terminal: vantrel runs in a detached tmux session
# against the simulated server board, once at 80 x 25 (low resolution) and
# once at 132 x 50 with sel.ini asking for high resolution (80 columns by
# every row). Keys move through the table, save the SEL through the file
# dialog, sort by time and exit; the pane is compared with the expected
# picture, the saved file with the command-line save of the same board.
# At 80 x 24 (the usual terminal) the viewer runs one row shorter, q asks
# before leaving, and SIGTERM or SIGHUP leave the terminal as it was (the
# alternate screen left). Terminals of 79 x 25 and 80 x 23 are refused.
# At 132 x 43 the high resolution takes the 43 rows; resizing the running
# viewer's window lays it out again without reading the SEL again.
# Usage: viewer_in_tmux.sh BIN_DIR CASE_DIR. Exit 77: tmux is missing.
set -u
bin=$1
here=$2
command -v tmux >/dev/null 2>&1 || exit 77

dir=$(mktemp -d)
server=none
tmux_cmd() { tmux -S "$dir/tmux.$server.sock" -f /dev/null "$@"; }
cleanup() { tmux_cmd kill-server >/dev/null 2>&1; rm -rf "$dir"; }
trap cleanup EXIT

# wait_for TEXT: polls the pane until it shows TEXT (at most 20 s).
wait_for() {
    tries=0
    until tmux_cmd capture-pane -p -t 0 2>/dev/null | grep -qF -- "$1"; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ]; then
            echo "$size: the pane never showed '$1':"
            tmux_cmd capture-pane -p -t 0
            exit 1
        fi
        sleep 0.1
    done
}

# wait_for_end: waits until the viewer's exit code is written (at most 20 s).
wait_for_end() {
    tries=0
    until [ -s "$work/rc" ]; do
        tries=$((tries + 1))
        [ $tries -gt 200 ] && { echo "$size: the viewer did not end"; exit 1; }
        sleep 0.1
    done
}

# run_viewer WIDTH HEIGHT RESOLUTION EXPECTED: one run in a fresh session.
run_viewer() {
    size="$1x$2"
    server=$size
    work="$dir/$size"
    mkdir "$work"
    "$bin/bmcsim" new server "$work/machine.json" >/dev/null || exit 1
    printf '[Vantrel State]\r\nResolution = %s\r\n' "$3" > "$work/sel.ini"
    tmux_cmd new-session -d -x "$1" -y "$2" "cd '$work'; \
        env BMC_MACHINE='$work/machine.json' LANG=C.UTF-8 TERM=xterm-256color TZ=UTC \
        '$bin/vantrel'; echo \$? > '$work/rc'" || exit 1
    # The splash screen takes one key.
    tmux_cmd send-keys -t 0 Space
    wait_for "Num"
    # The event table: the third row; then the info window and back to the menus.
    tmux_cmd send-keys -t 0 Tab Down Down
    wait_for "NUM               :3"
    tmux_cmd send-keys -t 0 Tab Tab
    # File, Save: EVENTS.TXT.
    tmux_cmd send-keys -t 0 Enter Down Enter
    wait_for "File Name:"
    tmux_cmd send-keys -t 0 E V E N T S . T X T Enter
    wait_for "Left/Right: choose a menu"
    # SEL, Sort, By Time Stamp.
    tmux_cmd send-keys -t 0 Right Enter Down Down Down Enter Down Enter
    wait_for "│47  │Before clock set"
    tmux_cmd capture-pane -p -t 0 | sed 's/ *$//' > "$work/pane"
    if ! diff -u "$here/$4" "$work/pane"; then
        echo "$size: the pane does not show the sorted table"
        exit 1
    fi
    # File, Exit.
    tmux_cmd send-keys -t 0 Left Enter Down Down Enter
    wait_for_end
    [ "$(cat "$work/rc")" = 0 ] || { echo "$size: exit code $(cat "$work/rc")"; exit 1; }
    cmp "$work/EVENTS.TXT" "$here/../../scenarios/cases/vantrel/save-decoded/events.txt" || {
        echo "$size: the saved file differs from the command-line save"; exit 1; }
    grep -q "Resolution = $3" "$work/sel.ini" || { echo "$size: sel.ini lost its key"; exit 1; }
    tmux_cmd kill-server >/dev/null 2>&1
}

# small_terminal: 80 x 24 shows the table and the status line on the last
# row; Ctrl+End and Ctrl+Home reach the last and first rows; q and Enter
# leave with exit code 0.
small_terminal() {
    size=80x24
    server=$size
    work="$dir/$size"
    mkdir "$work"
    "$bin/bmcsim" new server "$work/machine.json" >/dev/null || exit 1
    tmux_cmd new-session -d -x 80 -y 24 "cd '$work'; \
        env BMC_MACHINE='$work/machine.json' LANG=C.UTF-8 TERM=xterm-256color TZ=UTC \
        '$bin/vantrel'; echo \$? > '$work/rc'" || exit 1
    tmux_cmd send-keys -t 0 Space
    wait_for "Num"
    tmux_cmd capture-pane -p -t 0 | sed -n 24p | grep -q "Left/Right: choose a menu" || {
        echo "$size: the status line is not on row 24:"; tmux_cmd capture-pane -p -t 0; exit 1; }
    # Ctrl+End and Ctrl+Home: the last and the first row in one key.
    tmux_cmd send-keys -t 0 Tab C-End
    wait_for "NUM               :50 "
    tmux_cmd send-keys -t 0 C-Home
    wait_for "NUM               :1 "
    tmux_cmd send-keys -t 0 Tab Tab
    wait_for "Left/Right: choose a menu"
    tmux_cmd send-keys -t 0 q
    wait_for "Exit the viewer?"
    tmux_cmd send-keys -t 0 Enter
    wait_for_end
    [ "$(cat "$work/rc")" = 0 ] || { echo "$size: exit code $(cat "$work/rc")"; exit 1; }
    tmux_cmd kill-server >/dev/null 2>&1
}

# sel_reads MACHINE: the Get SEL Entry requests the board has answered since
# count_sel_reads armed it (a rule that lets 1000 through, written back
# with what is left of them).
count_sel_reads() {
    python3 - "$1" <<'PY' || exit 1
import json, sys
m = json.load(open(sys.argv[1]))
m["faults"] = [{"kind": "cc", "netfn": "0A", "cmd": "43", "skip": 1000, "cc": "C5"}]
json.dump(m, open(sys.argv[1], "w"))
PY
}
sel_reads() {
    python3 -c 'import json, sys; print(1000 - json.load(open(sys.argv[1]))["faults"][0]["skip"])' "$1"
}

# pane_rows: the rows of the event table in the pane (first column, the record ID).
pane_rows() { tmux_cmd capture-pane -p -t 0 | sed -n 's/^│\([0-9][0-9]*\) *│.*/\1/p'; }

# last_row_shows ROWS TEXT: the pane has ROWS rows and the last shows TEXT.
last_row_shows() {
    tries=0
    until [ "$(tmux_cmd capture-pane -p -t 0 | wc -l)" = "$1" ] &&
        tmux_cmd capture-pane -p -t 0 | sed -n "$1p" | grep -qF -- "$2"; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ]; then
            echo "$size: row $1 never showed '$2':"; tmux_cmd capture-pane -p -t 0; exit 1
        fi
        sleep 0.1
    done
}

# resized: the viewer at 132 x 50 (high resolution) while tmux resizes the
# window to 132 x 43, 80 x 24, 70 x 20 (too small: the last layout stays)
# and back to 132 x 43: each usable size is laid out with every row
# (the status line on the last), the selected record and the table's rows
# stay, and the SEL is read once (50 Get SEL Entry requests).
resized() {
    size=resized
    server=$size
    work="$dir/$size"
    mkdir "$work"
    "$bin/bmcsim" new server "$work/machine.json" >/dev/null || exit 1
    count_sel_reads "$work/machine.json"
    printf '[Vantrel State]\r\nResolution = High\r\n' > "$work/sel.ini"
    tmux_cmd new-session -d -x 132 -y 50 "cd '$work'; \
        env BMC_MACHINE='$work/machine.json' LANG=C.UTF-8 TERM=xterm-256color TZ=UTC \
        '$bin/vantrel'; echo \$? > '$work/rc'" || exit 1
    tmux_cmd send-keys -t 0 Space
    wait_for "Num"
    tmux_cmd send-keys -t 0 Tab Down Down
    wait_for "NUM               :3"
    tmux_cmd send-keys -t 0 Tab Tab
    last_row_shows 50 "Left/Right: choose a menu"
    pane_rows > "$work/rows-before"
    [ "$(wc -l < "$work/rows-before")" -gt 30 ] || { echo "$size: too few table rows"; exit 1; }
    for step in 132x43 80x24 70x20 132x43; do
        tmux_cmd resize-window -t 0 -x "${step%x*}" -y "${step#*x}" || exit 1
        if [ "$step" = 70x20 ]; then
            sleep 0.5 # nothing to wait for: the viewer keeps its 80 x 24 layout
            continue
        fi
        size="resized-$step"
        last_row_shows "${step#*x}" "Left/Right: choose a menu"
        wait_for "NUM               :3"
        tmux_cmd capture-pane -p -t 0 | sed -n 1p | grep -q "Vantrel Ver 1.1" ||
            { echo "$size: no title on row 1"; exit 1; }
        pane_rows > "$work/rows-now"
        head -n "$(wc -l < "$work/rows-now")" "$work/rows-before" | cmp -s - "$work/rows-now" ||
            { echo "$size: the table shows other rows:"; cat "$work/rows-now"; exit 1; }
    done
    size=resized
    # File, Exit.
    tmux_cmd send-keys -t 0 Enter Down Down Enter
    wait_for_end
    [ "$(cat "$work/rc")" = 0 ] || { echo "$size: exit code $(cat "$work/rc")"; exit 1; }
    reads=$(sel_reads "$work/machine.json")
    [ "$reads" = 50 ] || { echo "$size: $reads Get SEL Entry requests, not 50"; exit 1; }
    tmux_cmd kill-server >/dev/null 2>&1
}

# ended_by SIGNAL: the viewer killed by SIGNAL leaves the shell's screen
# (the line printed before it started) and ends by that signal.
ended_by() {
    size="80x24-$1"
    server=$size
    work="$dir/$size"
    mkdir "$work"
    "$bin/bmcsim" new server "$work/machine.json" >/dev/null || exit 1
    tmux_cmd new-session -d -x 80 -y 24 "cd '$work'; echo shell-before-viewer; \
        env BMC_MACHINE='$work/machine.json' LANG=C.UTF-8 TERM=xterm-256color TZ=UTC \
        '$bin/vantrel' < /dev/tty & echo \$! > '$work/pid'; wait \$!; echo \$? > '$work/rc'; \
        sleep 30" || exit 1
    tmux_cmd send-keys -t 0 Space
    wait_for "Num"
    kill -"$1" "$(cat "$work/pid")"
    wait_for_end
    wait_for "shell-before-viewer"
    if tmux_cmd capture-pane -p -t 0 | grep -q "Vantrel Ver 1.1"; then
        echo "$size: the viewer's screen stayed:"; tmux_cmd capture-pane -p -t 0; exit 1
    fi
    [ "$(cat "$work/rc")" -gt 128 ] || { echo "$size: exit code $(cat "$work/rc")"; exit 1; }
    tmux_cmd kill-server >/dev/null 2>&1
}

# too_small WIDTH HEIGHT: a terminal under 80 x 24 is refused with one line
# and exit code 7; the machine file is not touched.
too_small() {
    size="$1x$2"
    server=$size
    work="$dir/$size"
    mkdir "$work"
    "$bin/bmcsim" new server "$work/machine.json" >/dev/null || exit 1
    cp "$work/machine.json" "$work/machine.before"
    tmux_cmd new-session -d -x "$1" -y "$2" "cd '$work'; \
        env BMC_MACHINE='$work/machine.json' LANG=C.UTF-8 TERM=xterm-256color \
        '$bin/vantrel' 2> '$work/err'; echo \$? > '$work/rc'" || exit 1
    wait_for_end
    [ "$(cat "$work/rc")" = 7 ] || { echo "$size: exit code $(cat "$work/rc"), not 7"; exit 1; }
    want="vantrel: the full-screen viewer needs a terminal of at least 80 x 24 characters"
    [ "$(cat "$work/err")" = "$want" ] || { echo "$size: said:"; cat "$work/err"; exit 1; }
    cmp -s "$work/machine.json" "$work/machine.before" || { echo "$size: machine changed"; exit 1; }
    tmux_cmd kill-server >/dev/null 2>&1
}

# colours NO_COLOR WANT: the main window drawn with NO_COLOR set to the value;
# WANT "yes" when the pane must hold colour codes, "no" when it must hold none.
colours() {
    size="colours-$2"
    server=$size
    work="$dir/$size"
    mkdir "$work"
    "$bin/bmcsim" new server "$work/machine.json" >/dev/null || exit 1
    tmux_cmd new-session -d -x 80 -y 25 "cd '$work'; \
        env BMC_MACHINE='$work/machine.json' LANG=C.UTF-8 TERM=xterm-256color NO_COLOR='$1' \
        '$bin/vantrel'; echo \$? > '$work/rc'" || exit 1
    tmux_cmd send-keys -t 0 Space
    wait_for "Num"
    tmux_cmd capture-pane -p -e -t 0 > "$work/pane"
    # An SGR sequence with a foreground or background colour parameter.
    if grep -qE "$(printf '\033')"'\[([0-9;]*;)?(3[0-8]|4[0-8]|9[0-7]|10[0-7])(;[0-9;]*)?m' \
        "$work/pane"; then
        found=yes
    else
        found=no
    fi
    [ "$found" = "$2" ] || { echo "NO_COLOR='$1': colour codes: $found, expected $2"; exit 1; }
    tmux_cmd kill-server >/dev/null 2>&1
}

colours "" yes
colours 1 no
run_viewer 80 25 Low pane-80x25.txt
run_viewer 132 50 High pane-132x50.txt
run_viewer 132 43 High pane-132x43.txt
resized
small_terminal
ended_by TERM
ended_by HUP
too_small 79 25
too_small 80 23
exit 0
