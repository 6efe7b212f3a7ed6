# SPDX-License-Identifier: GPL-3.0-or-later
# A JACK server with its dummy driver for the MIDI tests of the real program.
# Source after lib.sh and instruments_lib.sh, then call start_jack.
#
# JACK keeps a registry of at most eight servers and frees an entry only for
# a server of the same name, so the name is fixed and the server is stopped
# cleanly, after its clients, which unregisters it.

CLIENT_PIDS=()

# start_jack: starts the server, makes the program and the tools talk to it
# only, and stops everything in order on exit, also after a failure.
start_jack() {
  local tool
  for tool in jackd jack_lsp jack_connect jack_midiseq jack_midi_dump; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (Debian package jackd2)"
  done
  export JACK_DEFAULT_SERVER="zelvio-gui-midi"
  # Realtime where the system allows it (elsewhere jackd says it cannot and
  # runs without): on a busy machine a server without it falls behind, and
  # the MIDI timing is measured on its clock.
  jackd -R -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 256 >"$TMP_ROOT/jackd.log" 2>&1 &
  JACKD_PID=$!
  PIDS+=("$JACKD_PID")
  trap '[ -n "${PROGRAM_PID:-}" ] && stop_recording_program; stop_jack; cleanup' EXIT
  wait_for_port system:playback_1
}

stop_jack() {
  local pid
  for pid in "${CLIENT_PIDS[@]}" "$JACKD_PID"; do stop_pid "$pid"; done
}

# wait_for_port NAME: waits until the JACK port exists.
wait_for_port() {
  for _ in $(seq 200); do
    jack_lsp 2>/dev/null | grep -qx "$1" && return 0
    sleep 0.1
  done
  cat "$TMP_ROOT/jackd.log" >&2
  fail "JACK port $1 did not appear"
}
