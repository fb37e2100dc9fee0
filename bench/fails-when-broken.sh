#!/usr/bin/env bash
# Breaks each benchmark on purpose and checks that it fails: exit status not
# 0 and the reason on its error output. A benchmark that passed with a
# measurement missing would publish a time-out or a dead process as a figure.
# A goal nothing can meet must fail the program and the summary, by name.
# And each goal must miss when its own path runs twice as slow, every time:
# only the benchmarks of that path run, with fewer iterations (medians of
# three), so that the whole check stays within minutes.
# Usage: fails-when-broken.sh <BenchStartup> <BenchAudio> <BenchTyping>
#        <BenchPhoneFlood> <BenchNoteTyping> <BenchDictationLatency>
#        <BenchIcons> <summary.py> <BenchLongLists> <BenchLiveUpload>
set -u
startup=$1 audio=$2 typing=$3 flood=$4 notes=$5 latency=$6 icons=$7 summary=$8 lists=$9 liveupload=${10}

# These runs report nothing to the summary of make bench.
unset KESTO_BENCH_FIGURES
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
# with that path twice as slow misses each figure's goal, three runs out of
# three; iterations=<n> before it gives each run n iterations, not 3.
slowed() {
  local path=$1 figures=$2
  shift 2
  local run output rc figure figures_dir value
  for run in 1 2 3; do
    figures_dir=$(mktemp -d -p "$broken")
    output=$(env KESTO_BENCH_FIGURES="$figures_dir" KESTO_BENCH_SLOWDOWN="$path" KESTO_BENCH_ITERATIONS="${iterations:-3}" "$@" 2>&1 >/dev/null)
    rc=$?
    while IFS= read -r figure; do
      # What it measured, for whoever sets the goal next.
      value=$(grep -hF -- "\"name\":\"$figure\"" "$figures_dir"/*.jsonl 2>/dev/null | sed -nE 's/.*"value":([^,}]*).*/\1/p')
      if [ "$rc" -ne 0 ] && grep -qF -- "goal missed: $figure:" <<<"$output"; then
        echo "ok   $figure, its path twice as slow (run $run): goal missed${value:+ at $value}"
      elif grep -qF -- "measurement missing: $figure was not measured" <<<"$output"; then
        # No goal met, but a run that measured nothing: its benchmark says why.
        echo "FAIL $figure, its path twice as slow (run $run): exit status $rc, not measured:"
        grep "^measurement missing: BM_" <<<"$output" | sed 's/^/    /'
        status=1
      else
        echo "FAIL $figure, its path twice as slow (run $run): exit status $rc, goal met${value:+ at $value}"
        status=1
      fi
    done <<<"$figures"
  done
}

slowed trim "trim of 60 s of speech, CPU, next to streaming the file" "$audio" --benchmark_filter=BM_TrimSpeech60s
slowed start "start to the main window with 1000 entries, next to the minimal program" "$startup"
first="first search key from the sidebar over 20,000 entries"
slowed "search key" "$first, on History, to the frame, CPU
$first, on Notes, to History's frame, CPU
$first, on Vocabulary, to History's frame, CPU
$first, on Phone, to History's frame, CPU" "$lists" --benchmark_filter=sidebarFirstKey
ready="upload ready after a 10 s recording, encoded while recording next to afterwards"
# Its real time on a busy machine is the scheduler's as much as its own: the
# whole nine runs, not three. Twice the CPU doubles the CPU figure; the real
# time only by the CPU's share of it, so that is doubled by waiting.
iterations=9 slowed "upload ready CPU" "$ready, CPU" "$liveupload" --benchmark_filter=BM_ReadyAfterRecording/seconds:10/
iterations=9 slowed "upload ready wait" "$ready, real time" "$liveupload" --benchmark_filter=BM_ReadyAfterRecording/seconds:10/
typed="time next to the reference typist's"
# Each way slows every step of the typing, its start and the wait for the
# text to show included. The GTK box takes as long for the reference
# typist's keys as for the typing's, and reads them while the typing waits:
# twice the pauses or the CPU, hidden behind it, deliver only some 1.2 to 1.7
# times later there, which its goal does not tell from a quiet run's spread;
# the keys sent to it it must read, and they do show.
for how in pauses CPU; do
  slowed "typing $how" "typing 2,000 mixed-script characters, $typed
typing 2,000 plain characters into Tk, $typed" "$typing" '--benchmark_filter=BM_TypeMixedScript2000|BM_TypePlainText2000/gtk:0'
done
slowed "typing sends" "typing 2,000 mixed-script characters, $typed
typing 2,000 plain characters into Tk, $typed
typing 2,000 plain characters into GTK, $typed" "$typing" --benchmark_filter=BM_Type
# A dictation is 10 s of speech: two a run, each twice as slow far beyond
# its goal.
iterations=2 slowed "key-up to request" "talk key up to the request on the real path, 10 s dictation, next to a new process's request of that size" \
  "$latency" --benchmark_filter=Dictation/10/
peer="next to a minimal Qt server"
# An HTTP answer costs some 80 µs, and a slow spell of the machine moves
# it by a third: five one-second runs of each server.
iterations=5 slowed "phone status" "https /status, CPU of one answer, $peer
http /status, CPU of one answer, $peer" "$flood" --benchmark_filter=_alone

goal="an icon at 24, cached"
expect "BenchIcons with a goal set impossible" "goal missed: $goal" \
  env KESTO_BENCH_FIGURES="$broken/figures" KESTO_BENCH_IMPOSSIBLE_GOAL="$goal" "$icons"
expect "the summary of a run that missed a goal" "BenchIcons: $goal" \
  "$summary" "$broken/figures" "$broken/summary.md"
exit $status
