#!/usr/bin/env bash
# Where a typed key's echo spends its time inside each program of the terminal benchmark's typing
# run: from the return of the read(2) that brings one byte of the keyboard to the first and to
# the last write(2) before the program reads again, and the time in those writes. perf's system
# call tracepoints (Debian's linux-perf, which make bench installs) take the times in the kernel,
# so the figures hold whether or not the machine has hardware counters. Run as root (or with
# kernel.perf_event_paranoid at -1).
#   bench/echo_path.sh BENCH_BUILD_DIR [KEYS]
set -euo pipefail
build=${1:-build/bench}
keys=${2:-2000}
data=$(mktemp)
trap 'rm -f "$data"' EXIT

MERKO_BENCH_KEYS=$keys MERKO_BENCH_IDLE_SECONDS=1 MERKO_BENCH_STARTS=1 \
  perf record -q -o "$data" -e syscalls:sys_enter_read,syscalls:sys_exit_read \
  -e syscalls:sys_enter_write,syscalls:sys_exit_write -- "$build/bench/merko_bench_terminal" \
  2> >(grep -v -e libtraceevent -e __print_dynamic_array >&2) | sed -n '/^1\. /,/target: median/p'

perf script -i "$data" -F comm,pid,time,event,trace --ns 2>/dev/null | awk '
  function flush(k) {
    if (start[k] == "" || writes[k] == 0) return
    n[k]++
    first[k, n[k]] = firstAt[k] - start[k]
    last[k, n[k]] = lastAt[k] - start[k]
    inWrites[k, n[k]] = spent[k]
    count[k] += writes[k]
  }
  function median(a, k, m,   i, j, t, v) {
    for (i = 1; i <= m; i++) v[i] = a[k, i]
    for (i = 2; i <= m; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
    return v[int((m + 1) / 2)]
  }
  $1 == "merko" || $1 == "bench_echo" || $1 == "nano" {
    k = $1 " " $2
    t = $3 + 0
    if ($4 == "syscalls:sys_enter_read:") {
      flush(k); start[k] = ""; fromKeyboard[k] = ($6 == "0x00000000,")
    } else if ($4 == "syscalls:sys_exit_read:" && fromKeyboard[k] && ($5 == "0x1" || $5 == "0x2")) {
      start[k] = t; writes[k] = 0; spent[k] = 0
    } else if ($4 == "syscalls:sys_enter_write:" && start[k] != "") {
      if (writes[k] == 0) firstAt[k] = t
      lastAt[k] = t; writes[k]++; entered[k] = t
    } else if ($4 == "syscalls:sys_exit_write:" && start[k] != "" && writes[k] > 0) {
      spent[k] += t - entered[k]
    }
  }
  END {
    printf "  %-12s %6s %18s %18s %14s %12s\n", "program", "keys", "read to 1st write", "read to last write", "in the writes", "writes/key"
    fflush()
    for (k in n) {
      if (n[k] < 100) continue
      split(k, name, " ")
      printf "  %-12s %6d %15.1f us %15.1f us %11.1f us %12.2f\n", name[1], n[k],
        median(first, k, n[k]) * 1e6, median(last, k, n[k]) * 1e6,
        median(inWrites, k, n[k]) * 1e6, count[k] / n[k] | "sort"
    }
    close("sort")
  }'
