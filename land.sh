#!/bin/bash
# Rebase on main, build, test, land; retries while main moves.
cd /work/wt/tableview
for i in 1 2 3 4 5 6 7 8 9 10; do
  git rebase main >/dev/null 2>&1 || { echo "rebase conflict"; exit 1; }
  cmake --build build -j 6 2>&1 | grep -E "error|warning:" && exit 1
  scripts/check-includes >/dev/null || { echo "includes"; exit 1; }
  out=$(cd build && ctest -j 8 --timeout 300 2>&1)
  echo "$out" | grep -E "tests passed|tests failed"
  echo "$out" | grep -q "100% tests passed" || { echo "$out" | grep -E "\(Failed\)|\*\*\*" ; exit 1; }
  if git -C /work/main merge --ff-only tableview >/dev/null 2>&1; then echo landed; git -C /work/main log --oneline -1; exit 0; fi
  echo "main moved, again"
done
