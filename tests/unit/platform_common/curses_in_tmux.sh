#!/bin/sh
# Runs screendemo in a detached tmux session of 100 x 30 cells, once as an
# 8-colour and once as a 256-colour terminal: compares what the pane shows
# with the picture it draws, types keys and compares the key words it read,
# and checks that the terminal's modes are back as they were afterwards.
# Exit 77: tmux is missing.
set -u
demo=$1
command -v tmux >/dev/null 2>&1 || exit 77

dir=$(mktemp -d)
# One tmux server per run, each on its own socket.
server=none
tmux_cmd() { tmux -S "$dir/tmux.$server.sock" -f /dev/null "$@"; }
cleanup() { tmux_cmd kill-server >/dev/null 2>&1; rm -rf "$dir"; }
trap cleanup EXIT
mkfifo "$dir/ready"

cat > "$dir/expected" <<'PICTURE'

  ╔═══╗
  ║Hi!║
  ╚═══╝
  80x43 refused, tallest 80x30
  étΘ ░▒▓█ ☺↑
                                                                           CLIPP
PICTURE

# check_colour LINE PATTERN WHAT: the captured line holds the SGR pattern.
check_colour() {
    line=$(sed -n "$1p" "$dir/colours")
    case "$line" in
    *"$2"*) ;;
    *) echo "$term: line $1 lacks $3:"; echo "$line" | cat -v; exit 1 ;;
    esac
}

# wait_for WORD: the demo (or the shell after it) writes WORD to the FIFO
# when it reaches that point, so the test waits without sleeping.
wait_for() {
    if ! line=$(timeout 20 sh -c "read line < '$dir/ready'; echo \$line"); then
        echo "$term: screendemo did not reach '$1'"
        exit 1
    fi
    if [ "$line" != "$1" ]; then
        echo "$term: expected '$1' from screendemo, got '$line'"
        exit 1
    fi
}

# run_demo TERM: draws in a fresh session and checks the text.
run_demo() {
    term=$1
    server=$term
    tmux_cmd new-session -d -x 100 -y 30 "stty -g > '$dir/before'; \
        env LANG=C.UTF-8 TERM=$term '$demo' '$dir/ready'; \
        stty -g > '$dir/after'; echo ended > '$dir/ready'" || exit 1
    wait_for drawn
    tmux_cmd capture-pane -p -t 0 | head -n 7 | sed 's/ *$//' > "$dir/text"
    if ! diff -u "$dir/expected" "$dir/text"; then
        echo "$term: the pane does not show the picture"
        exit 1
    fi
    tmux_cmd capture-pane -p -e -t 0 | head -n 7 > "$dir/colours"
    # Backgrounds: box 1Fh blue, line 5 4Eh red, clipped text 70h grey.
    check_colour 2 "44m" "a blue background"
    check_colour 6 "41m" "a red background"
    check_colour 7 "47m" "a grey background"
    check_colour 7 "30m" "a black foreground"
    type_keys 9 "  "
    end_demo
}

# type_keys ROW: types keys and compares the key words shown on pane line ROW.
type_keys() {
    tmux_cmd send-keys -t 0 Up F5 Escape a BSpace Enter Home DC PPage q
    wait_for keys
    keys=$(tmux_cmd capture-pane -p -t 0 | sed -n "$1p" | sed 's/ *$//')
    want="$2keys: 48E0 3F00 011B 1E61 0E08 1C0D 47E0 53E0 49E0 1071"
    if [ "$keys" != "$want" ]; then
        echo "$term: keys read:"; echo "$keys"; echo "expected:"; echo "$want"
        exit 1
    fi
}

# end_demo: one more key ends the demo; the terminal's modes must be back.
end_demo() {
    tmux_cmd send-keys -t 0 x
    wait_for ended
    if ! cmp -s "$dir/before" "$dir/after"; then
        echo "$term: the terminal's modes were not restored"
        exit 1
    fi
    tmux_cmd kill-server >/dev/null 2>&1
}

# Keys alone, as in a line-mode program: raw input without echo, the lines
# printed before stay on the terminal, its modes come back at the end.
term=keys-only
server=$term
tmux_cmd new-session -d -x 100 -y 30 "printf 'before the run\n'; stty -g > '$dir/before'; \
    '$demo' --keys '$dir/ready'; stty -g > '$dir/after'; echo ended > '$dir/ready'" || exit 1
wait_for drawn
type_keys 2 ""
[ "$(tmux_cmd capture-pane -p -t 0 | sed -n 1p)" = "before the run" ] || {
    echo "keys-only: the terminal was cleared"; exit 1; }
end_demo

# 8 colours: bright foregrounds are bold.
run_demo screen
check_colour 2 "[1m" "bold for bright white"
check_colour 6 "33m" "yellow (bold brown)"
# 16 colours: bright foregrounds are colours of their own.
run_demo xterm-256color
check_colour 2 "97m" "bright white"
check_colour 6 "93m" "bright yellow"
exit 0
