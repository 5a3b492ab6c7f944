#!/bin/sh
# Runs screendemo in a detached tmux session of 100 x 30 cells, once as an
# 8-colour and once as a 256-colour terminal, and compares what the pane
# shows with the picture it draws. Exit 77: tmux is missing.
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
  80x43 refused, tallest 80x25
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

# run_demo TERM: draws in a fresh session and checks the text.
run_demo() {
    term=$1
    server=$term
    tmux_cmd new-session -d -x 100 -y 30 \
        "env LANG=C.UTF-8 TERM=$term '$demo' '$dir/ready'" || exit 1
    # The demo writes to the FIFO once it has drawn: waiting needs no sleep.
    if ! timeout 20 sh -c "read line < '$dir/ready'"; then
        echo "$term: screendemo did not draw"
        exit 1
    fi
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
    tmux_cmd kill-server >/dev/null 2>&1
}

# 8 colours: bright foregrounds are bold.
run_demo screen
check_colour 2 "[1m" "bold for bright white"
check_colour 6 "33m" "yellow (bold brown)"
# 16 colours: bright foregrounds are colours of their own.
run_demo xterm-256color
check_colour 2 "97m" "bright white"
check_colour 6 "93m" "bright yellow"
exit 0
