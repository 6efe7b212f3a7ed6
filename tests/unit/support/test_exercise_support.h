// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the exercise tests: the program started headless, themes chosen
// from the menu, and the student's clicks at the places where buttons, keys,
// staff columns and the smiley are drawn, with the clock moved by ticks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/mdi.h"
#include "config/localisation.h"
#include "entry/piano_keyboard.h"
#include "entry/staff.h"
#include "exercises/practice_state.h"
#include "exercises/task_generation.h"
#include "screen/screen_state.h"
#include "test_screen_support.h"

namespace zelvio::testing {

class ExerciseTest : public ScreenTest {
 protected:
  static void Menu(int command) { Send(gui::EventKind::MenuCommand, App().MainWindow, command); }

  // Ticks until at least ms have passed.
  void Wait(int ms) {
    for (int t = 0; t < ms; t += 50) Tick();
  }
  // Chooses a theme and waits for its first question to be asked and its
  // control buttons to come back.
  void Choose(int command) {
    Menu(command);
    Wait(1000);
  }

  // A click on a button where it is drawn.
  void ClickButton(int id, int mouseButton = 1) { Click(CentreX(id), CentreY(id), mouseButton); }

  // The smiley, the check button of played and written answers.
  void ClickSmiley() {
    const auto& face = Resources().Smileys[1];
    Click(Screen().PanelX + 20 + face->Width() / 2, 140 + face->Height() / 2);
  }

  // A point well inside the key of a note: white keys below the black ones.
  static std::pair<int, int> KeyPoint(int note) {
    for (const KlavierTyp& k : Piano().PianoKeys) {
      if (k.Midi != note) continue;
      if (k.Typ == 2) return {KlavierTyp::PianoX + 3 + 21 * k.X + k.Xadd + 7, Piano().PianoY + 66 + 40};
      return {KlavierTyp::PianoX + 3 + 21 * k.X + 10, Piano().PianoY + 66 + 100};
    }
    ADD_FAILURE() << "no key for note " << note;
    return {0, 0};
  }
  void PlayKey(int note) {
    const auto [x, y] = KeyPoint(note);
    Click(x, y);
    Tick();
  }

  // Where a click writes a note into a staff column: the column's x and the
  // height of the note's first written form in its octave.
  static std::pair<int, int> StaffPoint(int column, int note) {
    const StaffState& st = Staff();
    const int semitone = PitchClass(note);
    int row = 0;
    while (row < kChromaRows && st.ChromaTable[static_cast<size_t>(row)].Midi != semitone) ++row;
    const int steps = kChromaRows * (note / 12) + row - kChromaRows;
    // Quarter rows of 4 pixels; aim at the middle of the row.
    const int offset = steps >= 0 ? 4 * steps + 2 : 4 * steps - 2;
    const Noten& n = st.NotesList[static_cast<size_t>(column)];
    return {st.StaffX + n.X + st.NoteSpacing / 6, 170 + st.StaffY - offset};
  }
  void WriteNote(int column, int note) {
    const auto [x, y] = StaffPoint(column, note);
    Click(x, y);
    Tick();
  }

  // Note numbers of the note starts waiting in the playback queue, in order.
  static std::vector<int> QueuedNotes() {
    std::vector<int> out;
    for (const auto& e : Playback().SoundQueue)
      if (e->Pending() && e->Volume >= 1) out.push_back(e->Ton - 36);
    return out;
  }
  // The same with their start times relative to now.
  static std::vector<std::pair<int, long long>> QueuedStarts() {
    std::vector<std::pair<int, long long>> out;
    for (const auto& e : Playback().SoundQueue)
      if (e->Pending() && e->Volume >= 1) out.emplace_back(e->Ton - 36, e->Zeit - sys::Millis());
    return out;
  }
  static bool Queued(int note) {
    const auto notes = QueuedNotes();
    return std::find(notes.begin(), notes.end(), note) != notes.end();
  }
  static void DropQueue() { Playback().SoundQueue.clear(); }

  static int Earned() { return Practice().Credits + Practice().PendingCredits; }
  static std::vector<int> ErrorMarks() {
    std::vector<int> out;
    const auto& list = Staff().NotesList;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].ErrorCheck == 1) out.push_back(static_cast<int>(i) + 1);
    return out;
  }
  static std::string Text(const std::string& tokens) { return LocalizeString(tokens); }
};

}  // namespace zelvio::testing
