#!/usr/bin/env bash
# Where a typed key's echo spends its time inside each program of the terminal benchmark's typing
# run: from the return of the read(2) that brings one byte of the keyboard to the first and to
# the last write(2) before the program reads again, and the time in those writes. perf's system
# call tracepoints (Debian's linux-perf, which make bench installs) take the times in the kernel,
# so the figures hold whether or not the machine has hardware counters; beside them, the two
# halves of the echo in the kernel: from the harness's write to the return of the program's read,
# and from the return of its write to that of the harness's read. Run as root (or with
# kernel.perf_event_paranoid at -1).
# Then, where valgrind is installed, the instructions merko executes on the same way, which a busy
# machine does not change: the typing run again (CG_KEYS digits, 200 unless set) with merko under
# callgrind, its counts dumped at the return of every read(2) and at the entry of every write(2);
# the median of the spans from a read to the write after it, of those from a write to the next
# read, and the functions of the first kind of span (instructions per span, their own alone).
# PARTS is times, instructions or both (the default); MERKO_BENCH_BINARY weighs another build.
#   bench/echo_path.sh BENCH_BUILD_DIR [KEYS] [PARTS]
set -euo pipefail
build=${1:-build/bench}
keys=${2:-2000}
parts=${3:-both}
data=$(mktemp)
dumps=$(mktemp -d)
trap 'rm -rf "$data" "$dumps"' EXIT

timed_path() {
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

  # The rest of the echo, as the harness sees it: from the harness's write of a digit to the
  # return of the program's read, and from the return of the program's first write to that of
  # the harness's read (nano's digit is in its third write).
  perf script -i "$data" -F comm,pid,time,event,trace --ns 2>/dev/null | awk '
    function median(a, k, m,   i, j, t, v) {
      for (i = 1; i <= m; i++) v[i] = a[k, i]
      for (i = 2; i <= m; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
      return v[int((m + 1) / 2)]
    }
    $1 == "merko_bench_ter" {
      if ($4 == "syscalls:sys_enter_write:" && $0 ~ /count=1 __buf_val=ARRAY\[3[1-9]\]/) {
        typed = $3 + 0; k = ""; wrote = ""
      } else if ($4 == "syscalls:sys_exit_read:" && wrote != "") {
        n[k]++; to[k, n[k]] = reached - typed; back[k, n[k]] = $3 - wrote
        typed = ""; wrote = ""
      }
      next
    }
    ($1 == "merko" || $1 == "bench_echo" || $1 == "nano") && typed != "" {
      if (k == "" && $4 == "syscalls:sys_exit_read:" && $5 == "0x1") {
        k = $1 " " $2; reached = $3 + 0
      } else if (k == $1 " " $2 && wrote == "" && $4 == "syscalls:sys_exit_write:") {
        wrote = $3 + 0
      }
    }
    END {
      printf "  %-12s %6s %18s %18s\n", "program", "keys", "to the program", "back to the harness"
      fflush()
      for (k in n) {
        if (n[k] < 100) continue
        split(k, name, " ")
        printf "  %-12s %6d %15.1f us %15.1f us\n", name[1], n[k], median(to, k, n[k]) * 1e6,
          median(back, k, n[k]) * 1e6 | "sort"
      }
      close("sort")
    }'
}

counted_path() {
  local merko
  merko=$(realpath "${MERKO_BENCH_BINARY:-$build/merko}")
  printf '#!/bin/sh\nexec valgrind --tool=callgrind --log-file=%q --callgrind-out-file=%q %s %q "$@"\n' \
    "$dumps/log.%p" "$dumps/cg.%p" "--dump-after=read --dump-before=write" "$merko" >"$dumps/merko"
  chmod +x "$dumps/merko"
  echo "instructions of merko (callgrind) from the read of a key to its write, ${CG_KEYS:-200} digits"
  MERKO_BENCH_BINARY=$dumps/merko MERKO_BENCH_KEYS=${CG_KEYS:-200} MERKO_BENCH_IDLE_SECONDS=1 \
    MERKO_BENCH_STARTS=1 "$build/bench/merko_bench_terminal" >/dev/null
  # The typing run is the process with the most dumps, taken in the order of their numbers.
  local typing
  typing=$(find "$dumps" -name 'cg.*.*' -printf '%f\n' | cut -d. -f2 | sort | uniq -c | sort -rn |
    awk 'NR == 1 {print $2}')
  find "$dumps" -name "cg.$typing.*" -printf '%f\n' | sort -t. -k3,3n | sed "s|^|$dumps/|" | xargs awk '
    function median(a, m,   i, j, t, v) {
      for (i = 1; i <= m; i++) v[i] = a[i]
      for (i = 2; i <= m; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
      return v[int((m + 1) / 2)]
    }
    function finish(   f) {
      if (trigger ~ /dump-before=write/ && previous ~ /dump-after=read/) {
        toWrite[++nw] = total
        for (f in cost) spanCost[nw, f] = cost[f]
      } else if (trigger ~ /dump-after=read/ && previous ~ /dump-before=write/) {
        toRead[++nr] = total
      }
      previous = trigger
      delete cost
      delete names
    }
    FNR == 1 && NR > 1 { finish() }
    /^desc: Trigger:/ { trigger = $0 }
    /^summary:/ { total = $2 }
    # A name is given once as "(id) name", then by "(id)" alone.
    /^c?fn=[(]/ {
      id = $0; sub(/^c?fn=/, "", id); sub(/[)].*/, ")", id)
      name = $0; sub(/^[^)]*[)] ?/, "", name)
      if (name != "") names[id] = name
      if ($0 ~ /^fn=/) fn = (id in names) ? names[id] : id
      next
    }
    # The line after a call holds the call'"'"'s inclusive cost, counted where it was spent.
    /^calls=/ { inclusive = 1; next }
    /^[0-9+*-]/ { if (inclusive) { inclusive = 0; next } cost[fn] += $2 }
    END {
      finish()
      m = median(toWrite, nw)
      for (i = 1; i <= nw; i++) sum += toWrite[i]
      printf "  read to write: median %d instructions, mean %d (%d spans); write to the next read: median %d\n",
        m, sum / nw, nw, median(toRead, nr)
      # The functions of the typical spans (a typed digit), those within 1.5 times the median.
      for (key in spanCost) {
        split(key, part, SUBSEP)
        if (toWrite[part[1]] <= 1.5 * m) spent[part[2]] += spanCost[key]
      }
      for (i = 1; i <= nw; i++) typical += toWrite[i] <= 1.5 * m
      printf "  the functions of the %d spans within 1.5 times the median, instructions per span:\n", typical
      for (f in spent) if (spent[f] / typical >= 3) printf "  %8.1f  %s\n", spent[f] / typical, f | "sort -rn"
      close("sort -rn")
    }'
}

case $parts in
  times) timed_path ;;
  instructions) command -v valgrind >/dev/null && counted_path ;;
  *)
    timed_path
    if command -v valgrind >/dev/null; then
      echo
      counted_path
    fi
    ;;
esac
