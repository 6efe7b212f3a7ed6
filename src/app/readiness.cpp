// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/readiness.h"

#include <algorithm>
#include <string>

#include "app/app_state.h"
#include "entry/entry_state.h"
#include "entry/piano_keyboard.h"
#include "exercises/practice_state.h"
#include "platform/gui/gui.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"

namespace zelvio {
namespace {

// The smiley fades in during the first and out during the last 250 ms of
// its three seconds (DrawSmiley).
constexpr std::int64_t kSmileyFadeMs = 250;
// A face counts as full strength only while 250 to 2750 ms of its showing remain; outside that
// span it is fading.
constexpr std::int64_t kSmileyShowMs = 3000;

// Samples what the screen and queue show now; TraceReadiness compares two such views from
// consecutive ticks.
ReadinessView Observe() {
  ReadinessView v;
  v.Shown = App().MainCanvas != gui::kNone && gui::Visible(App().MainWindow);
  v.QueueBusy = SoundTyp::IsBussy() == 1;
  // Slot 0 marks an open question, followed by melody notes, four question notes and the
  // direction; otherwise all zero.
  if (Practice().QuestionValue > 0) {
    const QuestionState& q = Question();
    v.Question[0] = 1;
    auto out = std::copy(q.MelodyNotes.begin(), q.MelodyNotes.end(), v.Question.begin() + 1);
    for (int n : {q.QuestionNote1, q.QuestionNote2, q.QuestionNote3, q.QuestionNote4, q.QuestionDirection}) *out++ = n;
  }
  const std::int64_t left = Practice().SmileyUntil - sys::Millis();
  if (!Display().ShowInstrument) {
    v.Face = -1;
  } else if (left <= 0) {
    v.Face = 0;  // only the neutral face is drawn
  } else {
    // With SmileyUntil 2900 ms ahead, left exceeds 2750, so the face is still fading in and reads
    // -1; at 1000 ms left it reads SmileyState.
    v.Face = left >= kSmileyFadeMs && left <= kSmileyShowMs - kSmileyFadeMs ? Practice().SmileyState : -1;
    v.FaceUntil = Practice().SmileyUntil;
  }
  v.Credits = Practice().PendingCredits == 0 ? Practice().Credits : -1;
  v.Held = -1;
  // Only the piano's keys are traced; bits stop below 63, so the mask never turns negative and -1
  // keeps meaning hidden.
  if (Display().ShowInstrument && Entry().InstrumentChoice == 0) {
    v.Held = 0;
    for (const KlavierTyp& key : Piano().PianoKeys)
      if (key.On == 1 && key.Midi >= 0 && key.Midi < 63) v.Held |= std::int64_t{1} << key.Midi;
  }
  return v;
}

void Tell(const std::string& what) { sys::Trace("ready: " + what); }

// Lists the set bit numbers in rising order: mask 5 gives "0 2".
std::string NotesOf(std::int64_t mask) {
  std::string notes;
  for (int n = 0; n < 63; ++n)
    if (mask & (std::int64_t{1} << n)) notes += (notes.empty() ? "" : " ") + std::to_string(n);
  return notes.empty() ? "none" : notes;
}

}  // namespace

ReadinessState& Readiness() { return sys::Context().Get<ReadinessState>(); }

void TraceReadiness() {
  if (!sys::TraceEnabled()) return;
  ReadinessState& r = Readiness();
  const ReadinessView now = Observe();
  const ReadinessView seen = r.Seen;
  r.Seen = now;
  if (now.Shown && seen.Shown && !r.FrameTold) {
    r.FrameTold = true;
    Tell("frame drawn");
  }
  // A question is told once its notes held at two tick ends; closing it stores all zeros silently,
  // so the same notes asked later count as new.
  if (now.Question == seen.Question && now.Question != r.Question) {
    r.Question = now.Question;
    if (now.Question[0] == 1) Tell("question " + std::to_string(++r.QuestionsTold));
  }
  // The queue tells its end at once, as no frame shows it; but not before
  // a question still to be told, whose notes may be what ended.
  if (now.Question != r.Question) {
    // While a question waits to be told, a busy flag from either tick is carried forward, so the
    // idle line follows the question line.
    r.Seen.QueueBusy = now.QueueBusy || seen.QueueBusy;
  } else if (seen.QueueBusy && !now.QueueBusy) {
    Tell("queue idle");
  }
  // The end time is compared too, so the same face shown again later is told again.
  if (now.Face == seen.Face && now.FaceUntil == seen.FaceUntil &&
      (now.Face != r.Face || now.FaceUntil != r.FaceUntil)) {
    r.Face = now.Face;
    r.FaceUntil = now.FaceUntil;
    if (now.Face >= 0) Tell("smiley " + std::to_string(now.Face));
  }
  if (now.Credits == seen.Credits && now.Credits != r.Credits) {
    r.Credits = now.Credits;
    if (now.Credits >= 0) Tell("credits " + std::to_string(now.Credits));
  }
  if (now.Held == seen.Held && now.Held != r.Held) {
    r.Held = now.Held;
    if (now.Held >= 0) Tell("keys held " + NotesOf(now.Held));
  }
}

}  // namespace zelvio
