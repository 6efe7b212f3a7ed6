// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry/monochord.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "config/paths.h"
#include "entry/entry_state.h"
#include "entry/piano_keyboard.h"
#include "entry/staff.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/screen_state.h"
#include "sound/audio_input.h"
#include "sound/midi.h"
#include "sound/playback_queue.h"

namespace zelvio {
namespace {

constexpr int kFirstMidiNote = 48;  // note number 0
constexpr int kLowestNote = 8;      // the string's leftmost segment
constexpr int kMonoChoice = 1;

// A note entered on the string or an external keyboard, as a key press
// would be; a sung one is not sounded.
void EnterNote(int note, bool sound = true) {
  KlavierTyp::AddMark(note, 0);
  if (sound) SoundTyp::AddSound({.Zeit = sys::Millis(), .Ton = note + kTonOffset, .Volume = 80, .Lang = 500});
  Noten::AllErrorChecksOff();
  Entry().PressedNote = note;
  Entry().EntryPending = true;
  KlavierTyp::PianoMidiToNoten();
}

}  // namespace

MonoChordState& Mono() { return sys::Context().Get<MonoChordState>(); }

void MonoChord::Raise(int lift) { Mono().MonoY = kMonoTop - lift; }

void MonoChord::Create() {
  MonoChordState& st = Mono();
  st.BoardImage = LoadArchiveImage("MonoChord.png");
  st.StringImage = LoadArchiveImage("MonoSaite.png");
}

void MonoChord::Draw() {
  if (Entry().InstrumentChoice != kMonoChoice) return;
  const MonoChordState& st = Mono();
  draw::Canvas2D& p = Painter();
  p.SetAlpha(1.0);
  p.SetBlend(draw::Blend::Alpha);
  // The keyboard's shadow, drawn nearly black, cut to the board's size.
  p.SetColor(1, 1, 1);
  if (const auto& shadow = Resources().ShadowImage) {
    p.DrawSubImageRect(*shadow, MonoX + 683, Mono().MonoY + 1, 80, 110, 620, 0, 80, 110);
    p.DrawSubImageRect(*shadow, MonoX + 1, Mono().MonoY + 111, 467, 50, 0, 200, 467, 50);
    p.DrawSubImageRect(*shadow, MonoX + 467, Mono().MonoY + 111, 300, 50, 400, 200, 300, 50);
  }
  p.SetColor(255, 255, 255);
  if (st.BoardImage) p.DrawImage(*st.BoardImage, MonoX, Mono().MonoY);
  for (const KlavierTyp& key : Piano().PianoKeys)
    if (key.Marked == 1) DrawOneMark(key.Midi);
  const auto& answer = Entry().ShownAnswer;
  for (size_t i = 1; i < answer.size(); ++i)
    if (answer[i] != 0) DrawAnswerMark(answer[i]);
  // The string lies over the marks.
  if (st.StringImage) p.DrawImage(*st.StringImage, MonoX + 11, Mono().MonoY + 41);
}

void MonoChord::DrawOneMark(int note) {
  draw::Canvas2D& p = Painter();
  p.SetColor(122, 55, 0);
  p.SetAlpha(note == CurrentTask().ReferenceNote() ? 0.5 : 0.33);
  p.DrawRect(MonoX + FretOffset + FretWidth * note, Mono().MonoY + 11, FretWidth - 4, 76);
  p.SetAlpha(1.0);
  p.SetColor(255, 255, 255);
}

void MonoChord::DrawAnswerMark(int note) {
  // A band low in the fret, below where the student's marks lie.
  draw::Canvas2D& p = Painter();
  p.SetColor(kAnswerRed, kAnswerGreen, kAnswerBlue);
  p.DrawRect(MonoX + FretOffset + FretWidth * note + 2, Mono().MonoY + 70, FretWidth - 8, 12);
  p.SetColor(255, 255, 255);
}

void MonoChord::Check() {
  EntryState& e = Entry();
  MonoChordState& st = Mono();
  const int pressedBefore = e.PressedNote;
  const int heldBefore = st.HeldNote;
  e.PressedNote = 0;
  st.HeldNote = 0;
  if (Input().MouseLeft == 0 && Input().MouseRight == 0) return;
  if (Input().MouseX < MonoX + 13 || Input().MouseX > MonoX + 645 || Input().MouseY < Mono().MonoY + 10 ||
      Input().MouseY > Mono().MonoY + 88)
    return;
  e.PressedNote = pressedBefore;
  st.HeldNote = heldBefore;
  // One sound per press: a press held on the string, even when moved along
  // it, stays the note it started as; leaving the string ends it.
  if (st.HeldNote != 0) return;
  const int note = (Input().MouseX - MonoX - 9) / FretWidth + kLowestNote;
  st.HeldNote = note;
  EnterNote(note);
}

bool MonoChord::CheckFromExternesMidi() {
  Entry().PressedNote = 0;
  // What is no note is passed over, so that a note behind it is not held up
  // for a poll; the notes of a chord come one per call.
  while (MIDI::IsAnyMessage() > 0) {
    const MidiMessageTyp message = MIDI::GetNextMessage();
    // Note-ons of velocity 0 are note-offs; 1 is dropped as well.
    if (message.Typ != NOTE_ON_TYP || message.Volume <= 1) continue;
    EnterNote(message.Note - kFirstMidiNote);
    return true;
  }
  return false;
}

int MonoChord::FoldOctave(int note) {
  const EntryTask& task = CurrentTask();
  const std::vector<int> answer = task.AnswerNotes();
  int target = task.ReferenceNote();
  if (task.Kind() == EntryKind::Melody) {
    const int column = Entry().CurrentNote;
    if (column >= 0 && column < static_cast<int>(answer.size())) target = answer[static_cast<std::size_t>(column)];
  } else if (!answer.empty()) {
    target = answer.back();
    // The answer's own notes come before the reference: an octave asked
    // above the reference is its octave, not the unison.
    for (auto n = answer.rbegin(); n != answer.rend(); ++n)
      if (PitchClassOf(*n) == PitchClassOf(note)) {
        target = *n;
        break;
      }
  }
  int folded = note + 12 * static_cast<int>(std::lround((target - note) / 12.0));
  while (folded < 0) folded += 12;
  while (folded > kLastEntryNote) folded -= 12;
  return folded;
}

void MonoChord::CheckFromAudioIn() {
  if (!AudioInput::IsOpen()) return;
  EntryState& e = Entry();
  // The cents of the held note as they settle, then at most one new note.
  std::optional<HeardNote> heard = AudioInput::TakeNote();
  for (; heard && heard->Refinement; heard = AudioInput::TakeNote()) {
    if (heard->Midi == e.LastSungMidi && e.LastSungNote >= 0 &&
        e.SungCents[static_cast<std::size_t>(e.LastSungNote)] != kNotSung)
      e.SungCents[static_cast<std::size_t>(e.LastSungNote)] = static_cast<int>(std::lround(heard->Cents));
  }
  if (!heard) return;
  const int cents = static_cast<int>(std::lround(heard->Cents));
  const AudioInSettings settings = AudioInput::StoredSettings();
  const int sung = heard->Midi - kFirstMidiNote;
  const int note = settings.OctaveFree ? FoldOctave(sung) : sung;
  if (sys::TraceEnabled())
    sys::Trace("audio in: heard note " + std::to_string(heard->Midi) + " " + (cents >= 0 ? "+" : "") +
               std::to_string(cents) + " cents, entered as " + std::to_string(note + kFirstMidiNote));
  if (note < 0 || note > kLastEntryNote) {
    Screen().MessageText = LocalizeString("{{AudioInOutOfRange}}");
    return;
  }
  e.SungToleranceCents = settings.ToleranceCents;
  e.SungCents[static_cast<std::size_t>(note)] = cents;
  e.LastSungNote = note;
  e.LastSungMidi = heard->Midi;
  EnterNote(note, false);
}

}  // namespace zelvio
