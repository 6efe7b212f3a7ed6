#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the 148 instrument samples in assets/samples/ from scratch:
#   Piano0.ogg..Piano36.ogg, "Orgel 0.ogg".."Orgel 36.ogg",
#   Strings0.ogg..Strings36.ogg, Flute0.ogg..Flute36.ogg
# Note n is MIDI note 48 + n.
#
# Pipeline per instrument: a generated one-track MIDI file plays the 37 notes
# one slot apart; fluidsynth renders it in one pass (the SoundFont is loaded
# once), reverb and chorus off. Per note, with note_pitch (built from
# note_pitch.cpp beside this script, measuring as the sample checker does):
#  - a slow attack (flute, strings) is cut to begin 15 ms before its
#    perceived onset (10 dB below the peak) and faded in over those 15 ms, so
#    that every note is heard on its beat;
#  - each channel is retuned on its own with sox `speed`, by its strongest
#    spectral peak near the note: the SoundFont's samples are out by up to
#    about 30 cents, and the string ensemble's two channels are different
#    recordings, detuned against each other;
#  - of a list of channel mixes (narrowed stereo, or one channel alone) the
#    first is taken whose fundamental peak, harmonic estimate and YIN can all
#    be brought within the checker's limits by one more retuning; the
#    piano's two microphone samples are out of phase on many keys, so it
#    takes one of them alone and stays whole when a mono speaker sums it;
#  - left and right are levelled, the note is normalised by the RMS of its
#    first 700 ms, faded out at the end, set to its rate and encoded with
#    oggenc.
# The figures of every note are printed; zelvio_sample_check (built from
# sample_check.cpp) measures the encoded files.
#
# Usage: [ONLY=Strings] tools/samples/render_samples.sh [output-folder]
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

# name | GM program | output rate | note held (ms) | length (ms) | fade (ms) | channel mix
# The piano is held to the end and decays by itself; the sustained
# instruments get a note-off so the last part is their own release tail.
# The organ is the Reed Organ: the Church and Drawbar Organs of this SoundFont
# carry a sub-octave rank, so their lowest partial lies an octave below the
# note (on some or all keys). The mix is sox's remix of the retuned left (1)
# and right (2) channels: narrowed stereo, else either channel alone (an
# ensemble's channels are different recordings of several players, and on
# some keys only one of them has a pitch that all three estimators agree on).
# Mixes are tried in turn (";" between them); see below.
STEREO="1v0.75,2v0.25 1v0.25,2v0.75;1 1;2 2"
INSTRUMENTS=(
  "Piano|0|22050|1700|1700|300|1 1;2 2"
  "Orgel |20|44100|1150|1500|250|$STEREO"
  "Strings|48|44100|1100|1600|350|$STEREO"
  "Flute|73|44100|1150|1500|250|$STEREO"
)
# Keys whose SoundFont sample cannot be brought in tune by all three
# estimators at once (its partials do not agree with its fundamental: the
# piano's run too sharp on three of its sample zones) are rendered from a
# key of a neighbouring zone and moved by whole semitones, as the SoundFont
# itself stretches each sample over several keys: "name|note|played note".
BORROWED=(
  "Piano|15|14"
  "Piano|16|14"
  "Piano|17|14"
  "Piano|18|19"
  "Piano|23|22"
  "Piano|24|22"
  "Piano|27|26"
  "Piano|28|31"
  "Piano|29|31"
  "Strings|24|23"
  "Strings|25|23"
  "Strings|26|27"
)
LEAD_MS=15       # kept before the perceived onset of a slow attack
SLOW_RISE_MS=20  # an attack slower than this from first sound to onset is cut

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

# The MIDI note played for note k of instrument NAME.
played_note() {
  local name=$1 k=$2 entry
  for entry in "${BORROWED[@]}"; do
    IFS='|' read -r bn bk bp <<<"$entry"
    if [[ $bn == "$name" && $bk == "$k" ]]; then
      echo $((48 + bp))
      return
    fi
  done
  echo $((48 + k))
}

# write_midi FILE PROGRAM HOLD_MS NAME: format 0, one tick = 1 ms
# (division 1000, tempo 1 000 000 us per quarter).
write_midi() {
  local file=$1 program=$2 hold=$3 name=$4 body="$WORK/track.bin" k t=0 on off key
  {
    printf '%b' "\\x00\\xff\\x51\\x03\\x0f\\x42\\x40"       # tempo
    printf '%b' "\\x00$(hex 0xc0 "$program")"              # program change
    for ((k = 0; k <= 36; k++)); do
      on=$((k * SLOT_MS))
      off=$((on + hold))
      key=$(played_note "$name" "$k")
      printf '%b' "$(vlq $((on - t)))$(hex 0x90 "$key" 100)"
      printf '%b' "$(vlq $((off - on)))$(hex 0x80 "$key" 0)"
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

# finish_note MIX.WAV: the note as it is encoded, in $WORK/note.wav. Retuned
# as a whole so that its three pitch estimates lie within the checker's
# limits (keeping the fundamental peak on the note where the others allow),
# left and right levelled, normalised, faded and set to its rate; a mix that
# swells more slowly than both channels together did is cut further until
# its attack is quick enough. Sets fix, gain, begin, fadein, first_ms and
# onset_ms.
finish_note() {
  local mixed=$1 pk hm yn lrms rrms lg rg extra pass rms first onset
  read -r pk hm yn < <(sox -V1 "$mixed" -t f32 -c 1 - | "$WORK/note_pitch" --all 44100 "$target_hz")
  fix=$(awk -v p="$pk" -v h="$hm" -v y="$yn" 'BEGIN {
    lo = -5 - p; if (-10 - h > lo) lo = -10 - h; if (-10 - y > lo) lo = -10 - y
    hi = 5 - p; if (10 - h < hi) hi = 10 - h; if (10 - y < hi) hi = 10 - y
    s = -p; if (s < lo + 1) s = lo + 1; if (s > hi - 1) s = hi - 1; if (hi - lo < 2) s = (lo + hi) / 2
    printf "%.2f\n", s }')
  lrms=$(sox -V1 "$mixed" -n remix 1 stats 2>&1 | awk '/RMS lev dB/ { print $4 }')
  rrms=$(sox -V1 "$mixed" -n remix 2 stats 2>&1 | awk '/RMS lev dB/ { print $4 }')
  read -r lg rg < <(awk -v l="$lrms" -v r="$rrms" 'BEGIN { d = (l - r) / 2; printf "%.4f %.4f\n", 10 ^ (-d / 20), 10 ^ (d / 20) }')
  sox -V1 -R "$mixed" "$WORK/tuned.wav" remix "1v$lg" "2v$rg" speed "${fix}c"
  extra=0
  for pass in 1 2 3; do
    sox -V1 "$WORK/tuned.wav" "$WORK/cut.wav" trim "$(ms_to_s "$extra")" "$(ms_to_s "$length")"
    rms=$(level_db "$WORK/cut.wav" 0 "$LOUDNESS_S" "RMS lev dB")
    gain=$(awk -v r="$rms" -v t="$TARGET_RMS_DB" 'BEGIN { printf "%.2f", t - r }')
    sox -V1 -R "$WORK/cut.wav" -b 16 "$WORK/note.wav" gain "$gain" \
      fade h "$(ms_to_s "$fadein")" "$(ms_to_s "$length")" "$(ms_to_s "$fade")" \
      rate -v "$rate"
    read -r first onset < <(sox -V1 "$WORK/note.wav" -t f32 -c 1 - | "$WORK/note_pitch" --onset "$rate")
    first_ms=$(ms_of "$first")
    onset_ms=$(ms_of "$onset")
    ((onset_ms - first_ms > SLOW_RISE_MS && onset_ms > LEAD_MS)) || break
    extra=$((extra + onset_ms - LEAD_MS))
    begin=$((begin + onset_ms - LEAD_MS))
    fadein=$LEAD_MS
  done
}

ensure_tools
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
g++ -O2 -std=c++20 -o "$WORK/note_pitch" "$(dirname "$0")/note_pitch.cpp"

ms_of() { awk -v s="$1" 'BEGIN { printf "%d", s * 1000 + 0.5 }'; }

serial=1
for entry in "${INSTRUMENTS[@]}"; do
  IFS='|' read -r name program rate hold length fade mix <<<"$entry"
  [[ -z ${ONLY:-} || $name == "$ONLY" ]] || continue
  echo "== ${name} (program ${program}, ${rate} Hz)"
  write_midi "$WORK/notes.mid" "$program" "$hold" "$name"
  # Reverb and chorus off: every note must end by itself inside its file.
  fluidsynth -q -n -i -R 0 -C 0 -g 0.5 -r 44100 -O float -T wav \
    -F "$WORK/full.wav" "$SF2" "$WORK/notes.mid" >/dev/null
  for ((k = 0; k <= 36; k++)); do
    slot=$((k * SLOT_MS))
    # Where the note is heard to begin; a slow attack is cut to begin LEAD_MS
    # before it. Measured again after the cut: a swelling note's peak may lie
    # beyond the first window.
    begin=0
    fadein=0
    for pass in 1 2; do
      read -r first onset < <(sox -V1 "$WORK/full.wav" -t f32 -c 1 - \
        trim "$(ms_to_s $((slot + begin)))" "$(ms_to_s "$length")" | "$WORK/note_pitch" --onset 44100)
      first_ms=$(ms_of "$first")
      onset_ms=$(ms_of "$onset")
      if ((onset_ms - first_ms > SLOW_RISE_MS && onset_ms > LEAD_MS)); then
        begin=$((begin + onset_ms - LEAD_MS))
        fadein=$LEAD_MS
      fi
    done
    start=$(ms_to_s $((slot + begin)))
    # The note rendered, and how far a borrowed key is to be moved.
    key=$(played_note "$name" "$k")
    shift_cents=$(((48 + k - key) * 100))
    hz=$(awk -v n="$key" 'BEGIN { printf "%.6f", 440 * 2 ^ ((n - 69) / 12) }')
    target_hz=$(awk -v n=$((48 + k)) 'BEGIN { printf "%.6f", 440 * 2 ^ ((n - 69) / 12) }')
    for ch in 1 2; do
      cents=$(sox -V1 "$WORK/full.wav" -t f32 - remix "$ch" trim "$start" 1.2 | "$WORK/note_pitch" 44100 "$hz")
      retune=$(awk -v c="$cents" -v s="$shift_cents" 'BEGIN { printf "%.2f", s - c }')
      # The speed changes also stretch the note, so cut more and trim to the
      # exact length at the end.
      sox -V1 -R "$WORK/full.wav" "$WORK/ch$ch.wav" remix "$ch" \
        trim "$start" "$(ms_to_s $((length * 3 / 2)))" speed "${retune}c" trim 0 "$(ms_to_s $((length + 300)))"
      eval "cents$ch=\$cents"
    done
    # Of the mixes, the first whose finished note meets the checker's pitch
    # limits with some room (4 cents by the fundamental peak, 9 by the
    # others); else the one that comes closest.
    base_begin=$begin
    base_fadein=$fadein
    best=""
    best_badness=1000
    IFS=';' read -r -a mixes <<<"$mix"
    for m in "${mixes[@]}"; do
      begin=$base_begin
      fadein=$base_fadein
      # shellcheck disable=SC2086 # a mix is a list of sox arguments
      sox -V1 -M "$WORK/ch1.wav" "$WORK/ch2.wav" "$WORK/try.wav" remix $m
      finish_note "$WORK/try.wav"
      read -r pk hm yn < <(sox -V1 "$WORK/note.wav" -t f32 -c 1 - | "$WORK/note_pitch" --all "$rate" "$target_hz")
      badness=$(awk -v p="$pk" -v h="$hm" -v y="$yn" 'function a(x) { return x < 0 ? -x : x }
        BEGIN { b = a(p) / 4; if (a(h) / 9 > b) b = a(h) / 9; if (a(y) / 9 > b) b = a(y) / 9; printf "%.3f", b }')
      if awk -v x="$badness" -v b="$best_badness" 'BEGIN { exit !(x < b) }'; then
        best=$m
        best_badness=$badness
        best_fix=$fix
        best_begin=$begin
        best_rise=$((onset_ms - first_ms))
        best_gain=$gain
        cp "$WORK/note.wav" "$WORK/best.wav"
      fi
      awk -v b="$badness" 'BEGIN { exit !(b <= 1) }' && break
    done
    cp "$WORK/best.wav" "$WORK/note.wav"
    peak=$(level_db "$WORK/note.wav" 0 "$(ms_to_s "$length")" "Pk lev dB")
    # shellcheck disable=SC2154 # cents1 and cents2 are set through eval
    printf '%s%d: key %d, cut %3d ms (rise %2d ms), off %+6.2f/%+6.2f cents, mix "%s", moved %+5.2f cents, gain %+6.2f dB, peak %6.2f dBFS\n' \
      "$name" "$k" "$key" "$best_begin" "$best_rise" "$cents1" "$cents2" "$best" "$best_fix" "$best_gain" "$peak"
    oggenc -Q -q "$QUALITY" --serial "$serial" -o "$OUT/${name}${k}.ogg" "$WORK/note.wav"
    serial=$((serial + 1))
  done
done
du -cb "$OUT"/*.ogg | tail -1
