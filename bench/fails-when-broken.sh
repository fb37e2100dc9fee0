#!/usr/bin/env bash
# Breaks each benchmark on purpose and checks that it fails: exit status not
# 0 and the reason on its error output. A benchmark that passed with a
# measurement missing would publish a time-out or a dead process as a figure.
# A goal nothing can meet must fail the program and the summary, by name.
# And each figure must move with its own path: its steps twice as slow, at
# least 1.6 times its unslowed steps in the same process, every time. Only
# the benchmarks of that path run, with fewer steps (medians of three a
# side), so that the whole check stays within minutes.
# Usage: fails-when-broken.sh <BenchStartup> <BenchAudio> <BenchTyping>
#        <BenchPhoneFlood> <BenchNoteTyping> <BenchDictationLatency>
#        <summary.py> <BenchLongLists> <BenchLiveUpload>
set -u
startup=$1 audio=$2 typing=$3 flood=$4 notes=$5 latency=$6 summary=$7 lists=$8 liveupload=$9

# These runs report nothing to the summary of make bench.
unset KESTO_BENCH_FIGURES KESTO_BENCH_SLOWDOWN
broken=$(mktemp -d)
trap 'rm -rf "$broken"' EXIT
# Tools that fail the way a missing or broken one does.
for tool in ffmpeg wrk xdotool; do
  printf '#!/bin/sh\nexit 1\n' >"$broken/$tool"
  chmod +x "$broken/$tool"
done

status=0
# expect <name> <reason on stderr> <command...>
expect() {
  local name=$1 reason=$2
  shift 2
  local output rc
  output=$("$@" 2>&1 >/dev/null)
  rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "FAIL $name: exit status 0 although it was broken"
    status=1
  elif ! grep -qF -- "$reason" <<<"$output"; then
    echo "FAIL $name: exit status $rc, but not for \"$reason\":"
    sed 's/^/    /' <<<"$output"
    status=1
  else
    echo "ok   $name: exit status $rc ($reason)"
  fi
}

expect "BenchStartup on an unreachable display" "ended before it was ready" \
  env DISPLAY=:97 "$startup"
expect "BenchAudio without a working ffmpeg" "ffmpeg failed" \
  env PATH="$broken:$PATH" "$audio"
expect "BenchTyping when the window cannot take the focus" "did not take the keyboard focus" \
  env PATH="$broken:$PATH" "$typing"
expect "BenchPhoneFlood without a working wrk" "wrk failed" \
  env PATH="$broken:$PATH" "$flood"
expect "BenchNoteTyping without a display to open its window on" "could not connect to display" \
  env QT_QPA_PLATFORM=xcb DISPLAY=:97 "$notes"
expect "BenchDictationLatency when the window cannot take the focus" "did not take the keyboard focus" \
  env PATH="$broken:$PATH" "$latency"
# An application that cannot start says why, in its own last words: here it
# is given a display that is not there (the benchmark's own is).
expect "BenchDictationLatency when the application cannot start" "could not connect to display" \
  env KESTO_BENCH_APP_DISPLAY=:97 "$latency"

# slowed <path> <figures, one a line> <program> [arguments...]: the program
# measures that path unslowed and twice as slow by turns, a step of each in
# one process, so that the machine's pace falls on both sides alike; each
# figure's slowed side must be at least 1.6 times its unslowed side, in
# three runs out of three. iterations=<n> before it gives each side n steps,
# not 3. Not a goal: a figure a user does not feel has none, and one that
# does (the start, key-up to request) may meet it twice as slow.
slowed() {
  local path=$1 figures=$2
  shift 2
  local run figure figures_dir ratio moved unslowed slowedto
  for run in 1 2 3; do
    figures_dir=$(mktemp -d -p "$broken")
    env KESTO_BENCH_FIGURES="$figures_dir" KESTO_BENCH_SLOWDOWN="$path" KESTO_BENCH_ITERATIONS="${iterations:-3}" "$@" \
      >/dev/null 2>"$figures_dir/stderr"
    while IFS= read -r figure; do
      ratio=$(python3 - "$figures_dir" "$figure" <<'PY'
import json, pathlib, sys
plain = slow = None
for path in pathlib.Path(sys.argv[1]).glob("*.jsonl"):
    for line in path.read_text(encoding="utf-8").splitlines():
        record = json.loads(line)
        if record.get("name") == sys.argv[2]:
            plain = record["value"]
        elif record.get("slowed") == sys.argv[2]:
            slow = record["value"]
if plain is None or slow is None or plain <= 0:
    print(f"not measured (unslowed {plain}, slowed {slow})")
else:
    print(f"{slow / plain:.2f} {plain:.4g} {slow:.4g}")
PY
)
      read -r moved unslowed slowedto _ <<<"$ratio"
      if [ "${moved:-}" = not ]; then
        # A run that measured nothing: its benchmark says why.
        echo "FAIL $figure, its path twice as slow (run $run): $ratio"
        grep "^measurement missing" "$figures_dir/stderr" | sed 's/^/    /'
        status=1
      elif python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= 1.6 else 1)" "$moved"; then
        echo "ok   $figure, its path twice as slow (run $run): ${moved}× ($unslowed unslowed, $slowedto slowed)"
      else
        echo "FAIL $figure, its path twice as slow (run $run): only ${moved}× ($unslowed unslowed, $slowedto slowed)"
        status=1
      fi
    done <<<"$figures"
  done
}

slowed trim "trim of 60 s of speech, CPU, next to streaming the file" "$audio" --benchmark_filter=BM_TrimSpeech60s
# A start on a busy machine varies by a quarter from one to the next, the
# minimal program's too, and the figure is the ratio of the two: nine a
# side, as in make bench.
iterations=9 slowed start "start to the main window with 1000 entries, next to the minimal program" "$startup"
first="first search key from the sidebar over 20,000 entries"
slowed "search key" "$first, on History, to the frame, CPU
$first, on Notes, to History's frame, CPU
$first, on Vocabulary, to History's frame, CPU
$first, on Phone, to History's frame, CPU" "$lists" --benchmark_filter=sidebarFirstKey
ready="upload ready after a 10 s recording, encoded while recording next to afterwards"
# Its real time on a busy machine is the scheduler's as much as its own: the
# whole nine steps a side, not three. Twice the CPU doubles the CPU figure; the real
# time only by the CPU's share of it, so that is doubled by waiting.
iterations=9 slowed "upload ready CPU" "$ready, CPU" "$liveupload" --benchmark_filter=BM_ReadyAfterRecording/seconds:10/
iterations=9 slowed "upload ready wait" "$ready, real time" "$liveupload" --benchmark_filter=BM_ReadyAfterRecording/seconds:10/
typed="time next to the reference typist's"
# Each way slows every step of the typing, its start and the wait for the
# text to show included. The GTK box takes as long for the reference
# typist's keys as for the typing's, and reads them while the typing waits:
# twice the pauses or the CPU, hidden behind it, deliver only some 1.2 to 1.7
# times later there, within a quiet run's spread; the keys sent to it it
# must read, and they do show. Twice the pauses alone move the Tk and
# mixed-script times some 1.7 to 2.3 times: five steps a side there (with
# three, a quiet run's Tk median came out 1.55×).
for how in pauses CPU; do
  steps=3
  [ "$how" = pauses ] && steps=5
  iterations=$steps slowed "typing $how" "typing 2,000 mixed-script characters, $typed
typing 2,000 plain characters into Tk, $typed" "$typing" '--benchmark_filter=BM_TypeMixedScript2000|BM_TypePlainText2000/gtk:0'
done
slowed "typing sends" "typing 2,000 mixed-script characters, $typed
typing 2,000 plain characters into Tk, $typed
typing 2,000 plain characters into GTK, $typed" "$typing" --benchmark_filter=BM_Type
# A dictation is 10 s of speech, yet five a side: its key-up varies by a
# fifth from one dictation to the next on a quiet machine, and the figure
# is a ratio of two sides' medians (three a side: 1.53× once at load 15,
# 1.60× once at load 1).
iterations=5 slowed "key-up to request" "talk key up to the request on the real path, 10 s dictation" \
  "$latency" --benchmark_filter=Dictation/10/
peer="next to a minimal Qt server"
# An HTTP answer costs some 80 µs, and a slow spell of the machine moves
# it by a third: nine one-second runs of each server a side (with five,
# https's slowed side once measured only 1.58×, on a quiet machine).
iterations=9 slowed "phone status" "https /status, CPU of one answer, $peer
http /status, CPU of one answer, $peer" "$flood" --benchmark_filter=_alone

goal="a keystroke into a 20,000-word note, to the repainted frame, CPU"
expect "BenchNoteTyping with a goal set impossible" "goal missed: $goal" \
  env KESTO_BENCH_FIGURES="$broken/figures" KESTO_BENCH_IMPOSSIBLE_GOAL="$goal" "$notes"
expect "the summary of a run that missed a goal" "BenchNoteTyping: $goal" \
  "$summary" "$broken/figures" "$broken/summary.md"
exit $status
