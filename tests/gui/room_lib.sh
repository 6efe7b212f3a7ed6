# SPDX-License-Identifier: GPL-3.0-or-later
# A real sound server for the window tests: PulseAudio with its own runtime
# folder, anonymous clients and one null sink "room" that the program plays
# into and whose monitor is the microphone, so the program hears itself as
# it would through speakers in a real room. Source after lib.sh.

for tool in pulseaudio pactl; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (Debian packages pulseaudio pulseaudio-utils)"
done

export XDG_RUNTIME_DIR="$TMP_ROOT/run"
mkdir -p "$XDG_RUNTIME_DIR" "$TMP_ROOT/home"
chmod 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/native"
SERVER_PID=""

# start_room_server: starts the server (again), sets SERVER_PID and waits
# until it answers, with "room" the default sink and its monitor the default
# source.
start_room_server() {
  env -u DISPLAY HOME="$TMP_ROOT/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/native" \
    -L "module-null-sink sink_name=room rate=44100" >>"$TMP_ROOT/pulse.log" 2>&1 &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || { cat "$TMP_ROOT/pulse.log" >&2; fail "PulseAudio did not start"; }
  pactl set-default-sink room
  pactl set-default-source room.monitor
}

# start_listening_program DATA_HOME: a first start provisions the data
# folder; the program is then started again with answers from the
# microphone (the system's default recording device) and waits until it
# listens. Sets PROGRAM_PID and WINDOW.
start_listening_program() {
  local data="$1"
  mkdir -p "$data"
  XDG_DATA_HOME="$data" ALSOFT_DRIVERS=pulse "$PROGRAM" >"$TMP_ROOT/program.out" 2>&1 &
  PROGRAM_PID=$!
  PIDS+=("$PROGRAM_PID")
  wait_for_window
  stop_program
  local settings="$data/Karmund/Zelvio/Zelvio.Ini"
  [ -f "$settings" ] || fail "the first start wrote no settings file"
  printf '[MIDI]\r\nSignalIn=2\r\n' >>"$settings"

  XDG_DATA_HOME="$data" ALSOFT_DRIVERS=pulse "$PROGRAM" >"$TMP_ROOT/program.out" 2>&1 &
  PROGRAM_PID=$!
  PIDS+=("$PROGRAM_PID")
  wait_for_window
  wait_for_trace "^audio in: listening on "
}
