// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the keyboard, monochord and staff tests: a fixture with the
// staff, keyboard and monochord built from the real archive (recording audio
// and fake MIDI behind them), the mouse as the main loop leaves it, and
// pixel comparisons of rendered frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "config/paths.h"
#include "entry/entry_state.h"
#include "entry/monochord.h"
#include "entry/piano_keyboard.h"
#include "entry/staff.h"
#include "exercises/practice_state.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"
#include "test_exercise_double.h"
#include "test_sound_support.h"

namespace zelvio::testing {

class InstrumentTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    Paths().ResourcePrefix = kResourcePrefix;
    Noten::CreateIt(450, 280, 330, 200);
    KlavierTyp::Create();
    MonoChord::Create();
  }

  // The mouse as the main loop's events leave it.
  void Mouse(int x, int y, int left = 1, int right = 0) {
    Input().MouseX = x;
    Input().MouseY = y;
    Input().MouseLeft = left;
    Input().MouseRight = right;
  }
  void Release() { Mouse(Input().MouseX, Input().MouseY, 0, 0); }

  // One tick of the keyboard's or the monochord's mouse check, 50 ms on. The
  // queue is not run, so every note started stays visible in it.
  void PianoTick() {
    clock_.Advance(50);
    KlavierTyp::Check();
  }

  // Note numbers of the note starts waiting in the queue, in order, with
  // their velocity and length as "note/velocity/length".
  std::vector<std::string> Starts() const {
    std::vector<std::string> out;
    for (const auto& e : Playback().SoundQueue)
      if (e->Pending() && e->Volume >= 1)
        out.push_back(std::to_string(e->Ton - 36) + "/" + std::to_string(e->Volume) + "/" + std::to_string(e->Lang));
    return out;
  }
  // Just the note numbers of the started notes.
  std::vector<int> StartedNotes() const {
    std::vector<int> out;
    for (const auto& e : Playback().SoundQueue)
      if (e->Pending() && e->Volume >= 1) out.push_back(e->Ton - 36);
    return out;
  }
  void ClearQueue() { Playback().SoundQueue.clear(); }

  // The key of a note (keys are unique per note).
  static KlavierTyp& Key(int note) {
    for (KlavierTyp& k : Piano().PianoKeys)
      if (k.Midi == note) return k;
    ADD_FAILURE() << "no key for note " << note;
    return Piano().PianoKeys.front();
  }
  // A point well inside a key: white keys below the black ones, black keys halfway down.
  static std::pair<int, int> KeyPoint(int note) {
    const KlavierTyp& k = Key(note);
    if (k.Typ == 2) return {KlavierTyp::PianoX + 3 + 21 * k.X + k.Xadd + 7, Piano().PianoY + 66 + 40};
    return {KlavierTyp::PianoX + 3 + 21 * k.X + 10, Piano().PianoY + 66 + 100};
  }
  void PressKey(int note, int left = 1, int right = 0) {
    const auto [x, y] = KeyPoint(note);
    Mouse(x, y, left, right);
    PianoTick();
  }
  // Keys drawn as marked, in key order of notes.
  static std::vector<int> MarkedNotes() {
    std::vector<int> out;
    for (int n = 0; n <= 36; ++n)
      if (Key(n).Marked == 1) out.push_back(n);
    return out;
  }
  static std::vector<int> KeysDown() {
    std::vector<int> out;
    for (int n = 0; n <= 36; ++n)
      if (Key(n).On == 1) out.push_back(n);
    return out;
  }
  static std::vector<int> StaffChromas() {
    std::vector<int> out;
    for (const Noten& n : Staff().NotesList) out.push_back(n.ChromaPos);
    return out;
  }
  // Marks 0..4 of the bookkeeping.
  static std::vector<int> MarksHead() {
    const auto& m = Entry().Marks;
    return {m[0], m[1], m[2], m[3], m[4]};
  }

  // Sets up an exercise the way its question does: theme, first note,
  // reference mark, mark limit and the staff's notes on the first note.
  void AskQuestion(int theme, int note1, int markLimit, int staffNotes, int lang) {
    testing::SetTheme(theme);
    zelvio::Question().QuestionNote1 = note1;
    Entry().MarkLimit = markLimit;
    KlavierTyp::DeMarkAll();
    KlavierTyp::AddMark(note1, 1);
    Noten::ResetAll(staffNotes, Noten::ChromaVonMidi(note1), lang);
  }
};

// Alpha blending of an (untinted) source pixel over a target pixel at coverage a.
inline draw::Rgba Over(draw::Rgba src, draw::Rgba dst, double alpha) {
  const int a = static_cast<int>(std::lround(src.a * alpha));
  auto ch = [a](int s, int d) { return static_cast<std::uint8_t>(std::lround((s * a + d * (255 - a)) / 255.0)); };
  return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), 255};
}

inline bool Near(draw::Rgba a, draw::Rgba b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Str(draw::Rgba c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Pixels of `after` inside the image's rectangle at (x0, y0) that are not
// `image` blended over `before` (tinted white, full alpha).
inline int MismatchesOfImageOver(const draw::Framebuffer& before, const draw::Framebuffer& after,
                                 const draw::Image& image, int x0, int y0) {
  int bad = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (!Near(after.Pixel(x0 + x, y0 + y), Over(image.Pixel(x, y), before.Pixel(x0 + x, y0 + y), 1.0))) ++bad;
  return bad;
}

}  // namespace zelvio::testing
