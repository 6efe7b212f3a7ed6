#!/usr/bin/env bash
# Renders the 148 instrument samples in assets/samples/ from scratch:
#   Piano0.ogg..Piano36.ogg, "Orgel 0.ogg".."Orgel 36.ogg",
#   Strings0.ogg..Strings36.ogg, Flute0.ogg..Flute36.ogg
# Note n is MIDI note 48 + n.
#
# Pipeline per instrument: a generated one-track MIDI file plays the 37 notes
# one slot apart; fluidsynth renders it in one pass (the SoundFont is loaded
# once). note_pitch (built from note_pitch.cpp beside this script) measures
# how far each note's fundamental is off, since the SoundFont's samples are
# out by up to about 30 cents; sox cuts the note out, retunes it with `speed`,
# normalises it by the RMS of its first 700 ms, fades the tail to silence and
# sets the rate; oggenc encodes it.
#
# Usage: tools/samples/render_samples.sh [output-folder]
# Needs: fluidsynth, fluid-soundfont-gm, sox, vorbis-tools, g++ (installed with
# apt when missing; they are only needed to regenerate, not to build).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:-"$ROOT/assets/samples"}
SF2=${SF2:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
QUALITY=${QUALITY:-4}      # oggenc -q; keeps all 148 files well below 8 MB
# Loudness is matched over the first 700 ms: about what a note sounds at full
# level before the playback queue fades it. A shorter span is dominated by the
# attack, which is much slower on the low flute and strings notes than on
# the high ones, and leaves their bodies up to 6 dB apart.
TARGET_RMS_DB=-23          # RMS of the first 700 ms of every note, dBFS
LOUDNESS_S=0.7
SLOT_MS=4000               # distance between notes in the render

# name | GM program | output rate | note held (ms) | length (ms) | fade (ms)
# The piano is held to the end and decays by itself; the sustained
# instruments get a note-off so the last part is their own release tail.
# The organ is the Reed Organ: the Church and Drawbar Organs of this SoundFont
# carry a sub-octave rank, so their lowest partial lies an octave below the
# note (on some or all keys).
INSTRUMENTS=(
  "Piano|0|22050|1700|1700|300"
  "Orgel |20|44100|1150|1500|250"
  "Strings|48|44100|1100|1600|350"
  "Flute|73|44100|1150|1500|250"
)

ensure_tools() {
  local missing=()
  command -v fluidsynth >/dev/null || missing+=(fluidsynth)
  [[ -f $SF2 ]] || missing+=(fluid-soundfont-gm)
  command -v sox >/dev/null || missing+=(sox)
  command -v oggenc >/dev/null || missing+=(vorbis-tools)
  command -v g++ >/dev/null || missing+=(g++)
  if ((${#missing[@]})); then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

# MIDI variable-length quantity as printf escapes.
vlq() {
  local v=$1 out
  out=$(printf '\\x%02x' $((v & 0x7f)))
  v=$((v >> 7))
  while ((v > 0)); do
    out=$(printf '\\x%02x' $(((v & 0x7f) | 0x80)))$out
    v=$((v >> 7))
  done
  printf '%s' "$out"
}

hex() { printf '\\x%02x' "$@"; }

# write_midi FILE PROGRAM HOLD_MS: format 0, one tick = 1 ms
# (division 1000, tempo 1 000 000 us per quarter).
write_midi() {
  local file=$1 program=$2 hold=$3 body="$WORK/track.bin" k t=0 on off
  {
    printf '%b' "\\x00\\xff\\x51\\x03\\x0f\\x42\\x40"       # tempo
    printf '%b' "\\x00$(hex 0xc0 "$program")"              # program change
    for ((k = 0; k <= 36; k++)); do
      on=$((k * SLOT_MS))
      off=$((on + hold))
      printf '%b' "$(vlq $((on - t)))$(hex 0x90 $((48 + k)) 100)"
      printf '%b' "$(vlq $((off - on)))$(hex 0x80 $((48 + k)) 0)"
      t=$off
    done
    printf '%b' "$(vlq $((37 * SLOT_MS - t)))\\xff\\x2f\\x00"  # end of track
  } >"$body"
  local len
  len=$(stat -c %s "$body")
  {
    printf '%b' "MThd\\x00\\x00\\x00\\x06\\x00\\x00\\x00\\x01\\x03\\xe8"
    printf '%b' "MTrk$(hex $((len >> 24 & 255)) $((len >> 16 & 255)) $((len >> 8 & 255)) $((len & 255)))"
    cat "$body"
  } >"$file"
}

# "RMS lev dB" / "Pk lev dB" (both channels together) of a wav section.
level_db() {
  local file=$1 start=$2 dur=$3 what=$4
  sox -V1 "$file" -n trim "$start" "$dur" stats 2>&1 |
    awk -v w="$what" '$0 ~ w { print $4 }'
}

ms_to_s() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

ensure_tools
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
g++ -O2 -o "$WORK/note_pitch" "$(dirname "$0")/note_pitch.cpp"

serial=1
for entry in "${INSTRUMENTS[@]}"; do
  IFS='|' read -r name program rate hold length fade <<<"$entry"
  echo "== ${name} (program ${program}, ${rate} Hz)"
  write_midi "$WORK/notes.mid" "$program" "$hold"
  # Reverb and chorus off: every note must end by itself inside its file.
  fluidsynth -q -n -i -R 0 -C 0 -g 0.5 -r 44100 -O float -T wav \
    -F "$WORK/full.wav" "$SF2" "$WORK/notes.mid" >/dev/null
  for ((k = 0; k <= 36; k++)); do
    start=$(ms_to_s $((k * SLOT_MS)))
    rms=$(level_db "$WORK/full.wav" "$start" "$LOUDNESS_S" "RMS lev dB")
    gain=$(awk -v r="$rms" -v t="$TARGET_RMS_DB" 'BEGIN { printf "%.2f", t - r }')
    hz=$(awk -v n=$((48 + k)) 'BEGIN { printf "%.6f", 440 * 2 ^ ((n - 69) / 12) }')
    cents=$(sox -V1 "$WORK/full.wav" -t f32 -c 1 - trim "$start" 1 |
      "$WORK/note_pitch" 44100 "$hz")
    retune=$(awk -v c="$cents" 'BEGIN { printf "%.2f", -c }')
    # The speed change also stretches the note a little (under 2 %), so cut
    # a little more and trim to the exact length afterwards.
    sox -V1 -R "$WORK/full.wav" -b 16 "$WORK/note.wav" \
      trim "$start" "$(ms_to_s $((length + 100)))" speed "${retune}c" \
      trim 0 "$(ms_to_s "$length")" gain "$gain" \
      fade h 0 "$(ms_to_s "$length")" "$(ms_to_s "$fade")" \
      rate -v "$rate"
    peak=$(level_db "$WORK/note.wav" 0 "$(ms_to_s "$length")" "Pk lev dB")
    printf '%s%d: off %+6.2f cents, gain %+6.2f dB, peak %6.2f dBFS\n' \
      "$name" "$k" "$cents" "$gain" "$peak"
    oggenc -Q -q "$QUALITY" --serial "$serial" -o "$OUT/${name}${k}.ogg" "$WORK/note.wav"
    serial=$((serial + 1))
  done
done
du -cb "$OUT"/*.ogg | tail -1
