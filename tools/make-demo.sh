#!/usr/bin/env bash
# Rebuilds examples/demo.wrk by typing the demo worksheet into the real program in tmux, as a user would.
# Usage: tools/make-demo.sh [path to plexo]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
plexo=${1:-$top/build/plexo}
work=$(mktemp -d)
server=plexo-demo-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 -s m "TERM=tmux-256color $plexo" \; set -sg escape-time 0
sleep 0.5
k() { tmux -L "$server" send-keys -t m "$@"; sleep 0.15; }
left4() { k Left; k Left; k Left; k Left; }
k F1
for w in Item Jan Feb Mar Total; do k -l "$w"; k Right; done
k Down; left4; k Left
row() {
    k -l "$1"; k Right; k -l "$2"; k Right; k -l "$3"; k Right; k -l "$4"; k Right
    k F1; k -l "sum([+0,-3]:[+0,-1])"; k Enter; sleep 0.2
    k Down; left4
}
row Rent 1200 1200 1250
row Salaries 5400 5400 5600
row Supplies 310 280 345
row Travel 150 420 90
k -l "Total"; k Right
for _ in 1 2 3 4; do k F1; k -l "sum([-4,+0]:[-1,+0])"; k Enter; sleep 0.2; k Right; done
k Home; k F7; sleep 0.3
k F2; k F2; k F1; k -l demo; k Enter; sleep 0.5
k Escape; k y; k Escape; k y; sleep 0.3
cp demo.wrk "$top/examples/demo.wrk"
echo "examples/demo.wrk: $(stat -c %s "$top/examples/demo.wrk") bytes"
