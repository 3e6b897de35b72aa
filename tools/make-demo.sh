#!/usr/bin/env bash
# Makes the demo model in examples/ by typing it into the real program in tmux, as a user would: the
# dimensions MONTHS, PRODUCTS and REGIONS, the table SALES with its data typed into a table view, the
# table BUDGET, the report demo.wrk (db(...) reads, >> writes, Alt macros), its print settings demo.prc
# and graph definition demo.grc, and the start page autoexec.wrk. Then it starts the program on the result and checks that
# the start page and the report come up with the expected totals.
# Usage: tools/make-demo.sh [path to plexo] [output directory, examples/ by default]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
plexo=$(realpath "${1:-$top/build/plexo}")
out=$(realpath "${2:-$top/examples}")
work=$(mktemp -d)
server=plexo-demo-$$
# kill-server leaves the socket file behind: it goes too.
trap 'tmux -L "$server" kill-server 2> /dev/null || true; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$server"; rm -rf "$work"' EXIT
cd "$work"

start() {
    tmux -L "$server" kill-server 2> /dev/null || true
    tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 -s m "TERM=tmux-256color $plexo" \; \
        set -sg escape-time 0
    sleep 0.5
}
k() { tmux -L "$server" send-keys -t m "$@"; sleep 0.12; }
t() { tmux -L "$server" send-keys -t m -l -- "$1"; sleep 0.12; }
screen() { tmux -L "$server" capture-pane -p -t m; }
# Waits for a text on the screen; fails the run with the screen when it does not come.
expect() {
    for _ in $(seq 50); do screen | grep -qF -- "$1" && return 0; sleep 0.1; done
    echo "make-demo: \"$1\" did not appear:" >&2; screen >&2; exit 1
}

# ---- Dimensions: one element a line, type in col 1, name in col 2, weight or length in col 3.
dimline() { [ -n "$1" ] && t "$1"; k Right; t "$2"; k Right; [ -n "${3:-}" ] && t "$3"; k Down; k Left; k Left; }
savedim() { k F2; k F2; k F1; t "$1"; k Enter; expect "DIMENSION: $1"; k Escape; k y; expect "PICK OPTION"; }

start
expect "PICK OPTION"
# Printing goes to a file of the work folder while the demo is made (the print menu needs a ready device);
# the setting is not saved, so the demo's users keep their own.
k F9; k F5; expect "set print device to:"; t demo.lst; k Enter; k Escape; expect "PICK OPTION"
k F3; expect "DIMENSION:"
for m in JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC; do dimline n $m; done
q=1
for ms in "JAN FEB MAR" "APR MAY JUN" "JUL AUG SEP" "OCT NOV DEC"; do
    dimline c Q$q; for m in $ms; do dimline "" $m 1; done; q=$((q + 1))
done
dimline c YEAR; for q in Q1 Q2 Q3 Q4; do dimline "" $q 1; done
savedim months

k F3; expect "DIMENSION:"
for p in TEA COFFEE COCOA; do dimline n $p; done
dimline c ALL; for p in TEA COFFEE COCOA; do dimline "" $p 1; done
# A weighted group: loyalty points per unit sold.
dimline c POINTS; dimline "" TEA 2; dimline "" COFFEE 3; dimline "" COCOA 1
savedim products

k F3; expect "DIMENSION:"
dimline n NORTH; dimline n SOUTH; dimline c "ALL REGIONS"; dimline "" NORTH 1; dimline "" SOUTH 1
savedim regions

# ---- Tables: SALES over products, regions and months; BUDGET over products and regions.
k F2; k F2; t sales; k Enter; expect "enter dimensions"
t products; k Tab; t regions; k Tab; t months; k Enter; expect "PICK OPTION"
k F2; k F2; t budget; k Enter; expect "enter dimensions"
t products; k Tab; t regions; k Enter; expect "PICK OPTION"

# ---- The sales figures, typed into the table view: products down, months across, one region at a time.
datarow() { for v in "$@"; do t "$v"; k Right; done; k Down; for _ in "$@"; do k Left; done; }
k F2; k F1; t sales; k Enter; expect "TABLE: sales"
k F3; k F1; expect "*LIN* NORTH *COL*"
datarow 120 110 130 125 140 150 160 155 135 130 145 170
datarow 200 190 210 205 215 220 230 225 210 205 220 260
datarow  80  75  60  40  30  20  15  20  35  55  70  95
k Escape; expect "TABLE: sales"
k Right; k Down; k F2; k F1; expect "*LIN* SOUTH *COL*"
datarow  90  85 100  95 105 110 115 110 100  95 105 130
datarow 150 140 160 155 165 170 175 170 160 155 170 200
datarow 110 100  85  60  45  30  25  30  50  75  95 130
k Escape; expect "TABLE: sales"
k F5; expect "update file"; k y; sleep 0.3
k Escape; expect "PICK OPTION"

# ---- Worksheet cells: go to a cell, then a text or number, a formula (F1) or a key string (kept as text).
go() { k F8; t "$1"; k Tab; t "$2"; k Enter; }
cell() { go "$1" "$2"; t "$3"; k Enter; }
formula() { go "$1" "$2"; k F1; t "$3"; k Enter; }
keystr() { go "$1" "$2"; k F9; t "$3"; k F1; }

# The report: this month and the quarters for every product over all regions, read from SALES; next
# year's budget per region written into BUDGET with >> and read back consolidated.
k F1; expect "WORKSHEET:"
cell 1 1 "DEMO REPORT: SALES OF HOT DRINKS, ALL REGIONS"
cell 2 1 MONTH; cell 2 2 3; formula 2 3 "@dimnm('months',[2,2])"
cell 4 1 SALES
c=2; for h in Q1 Q2 Q3 Q4 YEAR; do cell 4 $c $h; c=$((c + 1)); done
formula 4 7 "@[2,3]"
r=5
for p in TEA COFFEE COCOA ALL POINTS; do
    cell $r 1 $p
    for c in 2 3 4 5 6 7; do formula $r $c "db('sales',[+0,1],'all regions',[4,+0])"; done
    r=$((r + 1))
done
cell 11 1 "BUDGET"; cell 11 2 NORTH; cell 11 3 SOUTH; cell 11 4 "ALL REGIONS"
r=12
for p in TEA COFFEE COCOA; do
    cell $r 1 $p
    for c in 2 3; do formula $r $c "db('sales',[+0,1],[11,+0],'year')*1.05>>db('budget',[+0,1],[11,+0])"; done
    formula $r 4 "db('budget',[+0,1],'all regions')"
    r=$((r + 1))
done
cell 15 1 ALL
for c in 2 3 4; do formula 15 $c "db('budget','all',[11,+0])"; done
cell 16 1 "(next year: this year's sales + 5%)"

# Macros: Alt-N and Alt-P move the report to the next or previous month, Alt-S recalculates and saves
# the tables.
cell 18 1 ALT-N; cell 18 2 INCR; cell 18 3 .MONTH
cell 19 2 IFGE; cell 19 3 .MONTH; cell 19 4 12; cell 19 5 .SHOW
cell 20 2 SET; cell 20 3 .MONTH; cell 20 4 1
cell 21 1 SHOW; cell 21 2 KEYS; keystr 21 3 "7"
cell 22 2 END
cell 23 1 ALT-P; cell 23 2 ADD; cell 23 3 .MONTH; cell 23 4 -1
cell 24 2 IFLE; cell 24 3 .MONTH; cell 24 4 1; cell 24 5 .SHOW
cell 25 2 SET; cell 25 3 .MONTH; cell 25 4 12
cell 26 2 GOTO; cell 26 3 .SHOW
cell 27 1 ALT-S; cell 27 2 KEYS; keystr 27 3 "7 7 2 4"
cell 28 2 END
k F7; sleep 0.3; k F7; sleep 0.3

# The print settings: the report as the print block under a title with the date and page number, kept
# as demo.prc (PRINT FUNCTIONS, use, demo).
k F2; k F3; sleep 0.3
# The question comes only while a recalculation is pending.
if screen | grep -qF "recalculate before printing"; then k n; fi
expect "PRINT FUNCTIONS"
k F2; expect "define print block"; t "[1,1]"; k Tab; t "[16,7]"; k Enter
k F4; k F3; expect "report title:"; t "PLEXO DEMO: SALES OF HOT DRINKS   @   page #"; k Enter
k F7; expect "save .PRC file"; t demo; k Enter; k Escape
expect "WORKSHEET:"

# The graph: the products' quarters as bars, kept as demo.grc.
go 4 1; k F5; k F2; k Tab
for _ in 1 2 3; do k Down; done
for _ in 1 2 3 4; do k Right; done
k Enter; k F1; k F3; k F1; k F7; t demo; k Enter; k Escape
expect "WORKSHEET:"
k F2; k F4; expect "update file"; k y; sleep 0.3
go 1 1; k F2; k F2; k F1; t demo; k Enter; expect "WORKSHEET: demo"
k Escape; k y; expect "PICK OPTION"

# ---- The start page, loaded at start-up: what to press.
k F1; expect "WORKSHEET:"
cell 1 1 "WELCOME TO THE PLEXO DEMO"
cell 3 1 "Alt-D   opens the report demo.wrk: sales by product and month, read"
cell 4 1 "        from the table SALES with db(...), a budget written with >>"
cell 5 1 "        In the report: Alt-N next month, Alt-P the month before,"
cell 6 1 "        Alt-S recalculates and saves the tables (dbsave)"
cell 7 1 "F10     help, here and at the main menu (Esc leaves it)"
cell 8 1 "F1      formul: a formula, such as sum([1,2]:[5,2]), starts with F1"
cell 9 1 "Esc     leaves this worksheet; Esc again and Y at the main menu"
cell 10 1 "        leaves Plexo. Unsaved changes are asked about first."
cell 12 1 "At the main menu: F2 tables, F1 view, sales: the table in lines and"
cell 13 1 "cols (F3 lines, F4 colmns choose the dimensions, F2 positn the rest)."
cell 14 1 "F3 dimens, then F2 in/out, F1 load, F1 dimens: MONTHS with quarters,"
cell 15 1 "PRODUCTS with a weighted group (POINTS), REGIONS."
cell 17 1 "Function keys the terminal keeps (F10, F11): Esc then the digit,"
cell 18 1 "Esc 0 for F10, Esc - for F11; at a menu the digit alone chooses."
cell 19 1 "Printing: F2 in/out, F3 print; make run without a print queue prints"
cell 20 1 "to demo.lst in this folder."
# A macro goes on in the worksheet its keys load, at the line after theirs: line 22 of demo.wrk is the
# END of Alt-N, so the Alt-D line must be line 21.
cell 21 1 ALT-D; cell 21 2 KEYS; keystr 21 3 "2 1 1 'demo' /"
cell 22 2 END
go 1 1; k F2; k F2; k F1; t autoexec; k Enter; expect "WORKSHEET: autoexec"
k Escape; k y; expect "PICK OPTION"
k Escape; k y; sleep 0.5

# ---- The check: a fresh start shows the start page; Alt-D opens the report with its totals.
start
expect "WELCOME TO THE PLEXO DEMO"
k M-d; expect "WORKSHEET: demo"
expect "MAR"
screen | grep -q "^9 *POINTS  *4930 " || { echo "make-demo: unexpected report" >&2; screen >&2; exit 1; }
k M-n; expect "APR"
# The month moved and the report wrote the budget again: both are asked about.
k Escape; expect "ignore data base changes"; k y; expect "ignore changes to worksheet"; k y
expect "PICK OPTION"; k Escape; k y; sleep 0.3

# The files tools/demo-files names (what make install installs), all but the README kept in the tree.
mkdir -p "$out"
while IFS= read -r f; do
    case "$f" in ''|'#'*|README.md) continue ;; esac
    cp "$f" "$out/$f"
done < "$top/tools/demo-files"
echo "make-demo: $(ls "$work" | wc -l) files made, copied to $out"
