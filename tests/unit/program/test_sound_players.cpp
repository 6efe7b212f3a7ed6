// SPDX-License-Identifier: GPL-3.0-or-later
// The players: the exact events each one lays out, as rows
// "at note velocity length message" with times from the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry_state.h"
#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_state.h"
#include "test_sound_support.h"

namespace zelvio {
namespace {

using Rows = std::vector<std::string>;

// Test fixture that turns the playback queue into readable rows, so each test compares what a
// player queued against a literal list of strings. Restart() sets both the queue and the time
// origin that the rows use.
class PlayerTest : public testing::SoundTest {
 protected:
  // The queue as the players' tables write it: note = Ton - 36. Every player
  // note goes on channel 1 with no audio channel and Vol2 1.0.
  Rows Played() const {
    Rows rows;
    for (const auto& e : Playback().SoundQueue) {
      // Every event is checked, message-only events included. A failed check is reported but the
      // row is still built, so the row comparison shows the rest of the queue.
      EXPECT_EQ(e->Channel, nullptr);
      EXPECT_FLOAT_EQ(e->Vol2, 1.0f);
      // A Ton of 0 marks a message-only event. Its row keeps only the time and the message,
      // because it carries no note, velocity or length, and it sits on Kanal 0 instead of 1.
      if (e->Ton == 0) {
        EXPECT_EQ(e->Kanal, 0);
        // Times are offsets from start_, so the rows are the same whenever the test runs.
        rows.push_back(std::to_string(e->Zeit - start_) + " message " + std::to_string(static_cast<int>(e->Message)));
        continue;
      }
      EXPECT_EQ(e->Kanal, 1);
      rows.push_back(std::to_string(e->Zeit - start_) + " " + std::to_string(e->Ton - 36) + " " +
                     std::to_string(e->Volume) + " " + std::to_string(e->Lang) + " " +
                     std::to_string(static_cast<int>(e->Message)));
    }
    return rows;
  }
  // Zeroes the whole row first, so an empty list leaves a scale with no notes at all. The pitch
  // classes are written with unchecked indexing, so they must lie inside the row.
  void SetScale(int row, const std::vector<int>& pitchClasses) {
    Lesson().ScaleTable[static_cast<std::size_t>(row)].fill(0);
    for (int p : pitchClasses) Lesson().ScaleTable[static_cast<std::size_t>(row)][static_cast<std::size_t>(p)] = 1;
  }
  // Clears the queue and moves the time origin, so each case in a loop sees only its own events,
  // timed from its own call.
  void Restart() {
    Playback().SoundQueue.clear();
    start_ = Now();
  }

  // Taken when the fixture is built. A test that never calls Restart() measures from that moment.
  std::int64_t start_ = Now();
};

TEST_F(PlayerTest, ScheduleMessageAddsAMessageOnlyEvent) {
  // The expected rows show NextQuestion as message 3 and ControlsOn as message 5. The same numbers
  // appear in the later player rows.
  EXPECT_EQ(ScheduleMessage(QueueMessage::NextQuestion, 300), 0);
  EXPECT_EQ(ScheduleMessage(QueueMessage::ControlsOn, 0), 0);
  EXPECT_EQ(Played(), (Rows{"300 message 3", "0 message 5"}));
  // Message-only events carry neither volume nor length.
  for (const auto& e : Playback().SoundQueue) EXPECT_EQ(e->Volume + e->Lang, 0);
}

TEST_F(PlayerTest, PlayIntervalPlaysTheSecondNoteNoteGapAfterTheFirst) {
  struct Case {
    int gap, delay, message;
    Rows rows;
  };
  // The first note carries the message and sounds at the delay; the second sounds NoteGap later
  // with message 0. A negative gap puts it earlier: 300 + (-250) = 50.
  const Case cases[] = {
      {500, 100, 0, {"100 14 80 500 0", "600 21 80 500 0"}},
      {500, 0, 5, {"0 14 80 500 5", "500 21 80 500 0"}},
      {0, 0, 0, {"0 14 80 500 0", "0 21 80 500 0"}},  // both in the same tick
      {-250, 300, 3, {"300 14 80 500 3", "50 21 80 500 0"}},
  };
  // The notes stay fixed for every case, so only NoteGap and the delay change the rows.
  Question().QuestionNote1 = 14;
  Question().QuestionNote2 = 21;
  for (const Case& c : cases) {
    Restart();
    Question().NoteGap = c.gap;
    EXPECT_EQ(PlayInterval(c.delay, static_cast<QueueMessage>(c.message)), 0);
    EXPECT_EQ(Played(), c.rows) << "gap " << c.gap;
  }
}

TEST_F(PlayerTest, PlayChordByDirection) {
  struct Case {
    int direction;
    int c4;
    int noteGapAfter;
    Rows rows;
  };
  // Each chord starts with a bass note an octave below the root (12 - 12 = 0), length 1000 and
  // carrying the message. The root follows at velocity 50, the other notes at 80. Going up, the
  // notes are 250 apart: 100, 350, 600, 850. A c4 of 0 means the root's octave (24); any other c4
  // is played as given (22).
  const Case cases[] = {
      {0, 0, 250, {"100 0 80 1000 3", "100 12 50 250 0", "350 16 80 250 0", "600 19 80 250 0", "850 24 80 250 0"}},
      {0, 22, 250, {"100 0 80 1000 3", "100 12 50 250 0", "350 16 80 250 0", "600 19 80 250 0", "850 22 80 250 0"}},
      // Downwards: the octave first, the root last, the bass from the start.
      {1, 0, -250, {"100 0 80 1000 3", "850 12 50 250 0", "600 16 80 250 0", "350 19 80 250 0", "100 24 80 250 0"}},
      {2, 0, 0, {"100 0 80 1000 3", "100 12 50 1000 0", "100 16 80 1000 0", "100 19 80 1000 0", "100 24 80 1000 0"}},
      // Any other direction keeps the gap it finds (here 500) and adds no length.
      {7, 0, 500, {"100 0 80 1000 3", "100 12 50 500 0", "600 16 80 500 0", "1100 19 80 500 0", "1600 24 80 500 0"}},
  };
  for (const Case& c : cases) {
    Restart();
    // PlayChord overwrites NoteGap, so it is reset before each case.
    Question().NoteGap = 500;
    Question().QuestionDirection = c.direction;
    EXPECT_EQ(PlayChord(12, 16, 19, c.c4, 100, QueueMessage::NextQuestion), 0);
    EXPECT_EQ(Played(), c.rows) << "direction " << c.direction << " c4 " << c.c4;
    // The gap PlayChord leaves is read by later players;
    // TheGapLeftByPlayChordPlacesTheIntervalsSecondNote relies on the -250 left by direction 1.
    EXPECT_EQ(Question().NoteGap, c.noteGapAfter) << "direction " << c.direction;
  }
}

// The pairs 12→16 and 16→19 are each 500 apart, and a new pair starts 1000 after the previous one
// began. The question's chord is struck 900 after the last pair's second note, with its bass at 14
// - 12 = 2. ControlsOn comes at 6000 in both runs, however long the pairs took.
TEST_F(PlayerTest, PlayChordStepsPlaysThePairsThenTheQuestionsChordThenReenablesTheButtons) {
  // The chord at the end is the question's, whatever notes the pairs used.
  Question().QuestionNote1 = 14;
  Question().QuestionNote2 = 17;
  Question().QuestionNote3 = 21;
  // QuestionNote4 of 0 makes the chord end on the root's octave, 14 + 12 = 26.
  Question().QuestionNote4 = 0;
  Question().QuestionDirection = 2;
  EXPECT_EQ(PlayChordSteps(12, 16, 19, 0, 100), 0);
  EXPECT_EQ(Played(), (Rows{"100 12 50 500 0", "600 16 80 500 0", "1600 16 80 500 0", "2100 19 80 500 0",
                            "3000 2 80 1000 0", "3000 14 50 1000 0", "3000 17 80 1000 0", "3000 21 80 1000 0",
                            "3000 26 80 1000 0", "6000 message 5"}));

  Restart();
  // With a fourth note, a third pair 19→22 is played. The chord moves to 4500, and it now ends on
  // 24 instead of the octave.
  Question().QuestionNote4 = 24;
  EXPECT_EQ(PlayChordSteps(12, 16, 19, 22, 100), 0);
  EXPECT_EQ(Played(), (Rows{"100 12 50 500 0", "600 16 80 500 0", "1600 16 80 500 0", "2100 19 80 500 0",
                            "3100 19 80 500 0", "3600 22 80 500 0", "4500 2 80 1000 0", "4500 14 50 1000 0",
                            "4500 17 80 1000 0", "4500 21 80 1000 0", "4500 24 80 1000 0", "6000 message 5"}));
}

// Rows 2 and 3 of the scale table both hold C major and the key note is 0, so steps walk the white
// keys unless a test changes them.
class ScaleRunTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    SetScale(2, {0, 2, 4, 5, 7, 9, 11});  // C major
    SetScale(3, {0, 2, 4, 5, 7, 9, 11});
    Lesson().KeyNote = 0;
    Question().NoteGap = 500;
  }
};

TEST_F(ScaleRunTest, TheWorkedExample) {
  Question().QuestionNote1 = 0;
  EXPECT_EQ(PlayScaleRun(0, 7), 0);
  // Run notes are 250 apart at velocity 60 and length 800. The interval follows at velocity 80:
  // its first note comes 500 after the last run note (1000 + 500 = 1500), and its second comes
  // NoteGap later (1500 + 500 = 2000).
  EXPECT_EQ(Played(), (Rows{"0 0 60 800 0", "250 2 60 800 0", "500 4 60 800 0", "750 5 60 800 0", "1000 7 60 800 0",
                            "1500 0 80 800 0", "2000 7 80 800 0"}));
}

TEST_F(ScaleRunTest, DescendingRunsWalkDownTheScaleFromTheFirstNote) {
  struct Case {
    int first, second;
    Rows rows;
  };
  const Case cases[] = {
      // G F E D C
      {7,
       0,
       {"0 7 60 800 0", "250 5 60 800 0", "500 4 60 800 0", "750 2 60 800 0", "1000 0 60 800 0", "1500 7 80 800 0",
        "2000 0 80 800 0"}},
      // E D: a whole tone below E lies on the scale, no D-sharp between.
      {4, 2, {"0 4 60 800 0", "250 2 60 800 0", "750 4 80 800 0", "1250 2 80 800 0"}},
      // A G F
      {9, 5, {"0 9 60 800 0", "250 7 60 800 0", "500 5 60 800 0", "1000 9 80 800 0", "1500 5 80 800 0"}},
      // F E: only a semitone below F lies on the scale.
      {5, 4, {"0 5 60 800 0", "250 4 60 800 0", "750 5 80 800 0", "1250 4 80 800 0"}},
      // A second note off the scale ends the run where the walk passes it.
      {7,
       3,
       {"0 7 60 800 0", "250 5 60 800 0", "500 4 60 800 0", "750 3 60 800 0", "1250 7 80 800 0", "1750 3 80 800 0"}},
  };
  for (const Case& c : cases) {
    Restart();
    Question().QuestionNote1 = c.first;
    EXPECT_EQ(PlayScaleRun(c.first, c.second), 0);
    EXPECT_EQ(Played(), c.rows) << c.first << " to " << c.second;
  }
}

TEST_F(ScaleRunTest, EqualNotesPlayTheNoteTwiceThenTheInterval) {
  Question().QuestionNote1 = 9;
  EXPECT_EQ(PlayScaleRun(9, 9), 0);
  // With equal notes the run is the note and one repeat; the interval then starts 500 after the
  // repeat.
  EXPECT_EQ(Played(), (Rows{"0 9 60 800 0", "250 9 60 800 0", "750 9 80 800 0", "1250 9 80 800 0"}));
}

TEST_F(ScaleRunTest, MoreThanSevenStepsStopAfterEightNotes) {
  Question().QuestionNote1 = 0;
  EXPECT_EQ(PlayScaleRun(0, 20), 0);
  // The walk stops after eight notes (0 up to 12) even though 20 is not reached. The second note
  // is then appended 250 later, at 2000.
  EXPECT_EQ(Played(), (Rows{"0 0 60 800 0", "250 2 60 800 0", "500 4 60 800 0", "750 5 60 800 0", "1000 7 60 800 0",
                            "1250 9 60 800 0", "1500 11 60 800 0", "1750 12 60 800 0", "2000 20 60 800 0",
                            "2500 0 80 800 0", "3000 20 80 800 0"}));
}

TEST_F(ScaleRunTest, TheGapLeftByPlayChordPlacesTheIntervalsSecondNote) {
  Question().QuestionNote1 = 0;
  Question().QuestionDirection = 1;
  // Delay 0 and no message: only the NoteGap that PlayChord leaves behind matters here.
  PlayChord(12, 16, 19, 0, 0, QueueMessage::None);
  ASSERT_EQ(Question().NoteGap, -250);
  Restart();
  PlayScaleRun(0, 4);
  // The run spacing and the 500 before the interval do not change. Only the second interval note
  // moves: 1000 + (-250) = 750, which queues it before the first.
  EXPECT_EQ(Played(), (Rows{"0 0 60 800 0", "250 2 60 800 0", "500 4 60 800 0", "1000 0 80 800 0", "750 4 80 800 0"}));
}

TEST_F(ScaleRunTest, StepsFollowTheKeyAndFallBackToScala3AndToTheMajorPattern) {
  struct Case {
    const char* name;
    int keyNote;
    std::vector<int> scala2, scala3;
    std::string scale3Text;
    int first, second;
    Rows rows;
  };
  // In the "no steps" and "19 characters" cases every step is 0. The walk repeats the first note
  // eight times, then appends the second note as in the eight-note cap. The chromatic text is 25
  // characters, above the 20 that selects the major pattern.
  const Case cases[] = {
      // D major with key note 2: first = 2 sits on the key's root.
      {"key note",
       2,
       {0, 2, 4, 5, 7, 9, 11},
       {},
       "",
       2,
       9,
       {"0 2 60 800 0", "250 4 60 800 0", "500 6 60 800 0", "750 7 60 800 0", "1000 9 60 800 0", "1500 2 80 800 0",
        "2000 9 80 800 0"}},
      // Scala2 holds only the root, so every step comes from Scala3: minor thirds, until none fits.
      {"minor third from Scala3",
       0,
       {0},
       {3, 6, 9},
       "",
       0,
       9,
       {"0 0 60 800 0", "250 3 60 800 0", "500 6 60 800 0", "750 9 60 800 0", "1250 0 80 800 0", "1750 9 80 800 0"}},
      // Nothing fits: every step is 0 and the walk never reaches the second note.
      {"no steps",
       0,
       {},
       {},
       "",
       0,
       4,
       {"0 0 60 800 0", "250 0 60 800 0", "500 0 60 800 0", "750 0 60 800 0", "1000 0 60 800 0", "1250 0 60 800 0",
        "1500 0 60 800 0", "1750 0 60 800 0", "2000 4 60 800 0", "2500 0 80 800 0", "3000 4 80 800 0"}},
      // A "Scala3" text of 20 characters or more means the major pattern.
      {"chromatic text",
       0,
       {},
       {},
       "0|1|2|3|4|5|6|7|8|9|10|11",
       0,
       7,
       {"0 0 60 800 0", "250 2 60 800 0", "500 4 60 800 0", "750 5 60 800 0", "1000 7 60 800 0", "1500 0 80 800 0",
        "2000 7 80 800 0"}},
      // Scala2 holds only the root: the walk goes on over Scala3's notes.
      {"root only in Scala2",
       0,
       {0},
       {0, 2, 4, 5, 7, 9, 11},
       "",
       0,
       7,
       {"0 0 60 800 0", "250 2 60 800 0", "500 4 60 800 0", "750 5 60 800 0", "1000 7 60 800 0", "1500 0 80 800 0",
        "2000 7 80 800 0"}},
      // A triad: each gap is one step.
      {"triad",
       0,
       {0, 4, 7},
       {0, 4, 7},
       "",
       0,
       12,
       {"0 0 60 800 0", "250 4 60 800 0", "500 7 60 800 0", "750 12 60 800 0", "1250 0 80 800 0", "1750 12 80 800 0"}},
      // Falling: the mirror of each rule.
      {"falling minor thirds from Scala3",
       0,
       {9},
       {0, 3, 6},
       "",
       9,
       0,
       {"0 9 60 800 0", "250 6 60 800 0", "500 3 60 800 0", "750 0 60 800 0", "1250 9 80 800 0", "1750 0 80 800 0"}},
      {"falling key note",
       2,
       {0, 2, 4, 5, 7, 9, 11},
       {},
       "",
       9,
       4,
       {"0 9 60 800 0", "250 7 60 800 0", "500 6 60 800 0", "750 4 60 800 0", "1250 9 80 800 0", "1750 4 80 800 0"}},
      {"falling chromatic text",
       0,
       {},
       {},
       "0|1|2|3|4|5|6|7|8|9|10|11",
       12,
       5,
       {"0 12 60 800 0", "250 11 60 800 0", "500 9 60 800 0", "750 7 60 800 0", "1000 5 60 800 0", "1500 12 80 800 0",
        "2000 5 80 800 0"}},
      {"19 characters",
       0,
       {},
       {},
       "0|1|2|3|4|5|6|7|8|9",
       0,
       1,
       {"0 0 60 800 0", "250 0 60 800 0", "500 0 60 800 0", "750 0 60 800 0", "1000 0 60 800 0", "1250 0 60 800 0",
        "1500 0 60 800 0", "1750 0 60 800 0", "2000 1 60 800 0", "2500 0 80 800 0", "3000 1 80 800 0"}},
  };
  // Each case rewrites both scale rows, the key note and Scale3Text, so no setting leaks from one
  // case into the next.
  for (const Case& c : cases) {
    Restart();
    Lesson().KeyNote = c.keyNote;
    SetScale(2, c.scala2);
    SetScale(3, c.scala3);
    Lesson().Scale3Text = c.scale3Text;
    Question().QuestionNote1 = c.first;
    PlayScaleRun(c.first, c.second);
    EXPECT_EQ(Played(), c.rows) << c.name;
  }
}

TEST_F(PlayerTest, PlayMelody) {
  struct Case {
    const char* name;
    int gap, speed, shuffle, length;
    Rows rows;
  };
  // The first note sounds one beat after 100, and later notes are a beat apart, where the beat is
  // NoteGap divided by the speed. Lengths are three quarters of the beat, rounded down: 500 gives
  // 375, 166 gives 124. With shuffle, every second note comes later: at beat 500 it lands 665
  // after the first, while the next pair still starts 1000 after it.
  const Case cases[] = {
      {"shuffle",
       500,
       1,
       1,
       5,
       {"600 10 80 375 0", "1265 12 80 375 0", "1600 14 80 375 0", "2265 15 80 375 0", "2600 17 80 375 0"}},
      {"straight", 500, 1, 0, 3, {"600 10 80 375 0", "1100 12 80 375 0", "1600 14 80 375 0"}},
      {"fast", 500, 2, 0, 3, {"350 10 80 187 0", "600 12 80 187 0", "850 14 80 187 0"}},
      {"fast shuffle", 500, 2, 1, 4, {"350 10 80 187 0", "682 12 80 187 0", "850 14 80 187 0", "1182 15 80 187 0"}},
      // The beat is an integer division: 333 / 2 = 166.
      {"odd gap", 333, 2, 1, 3, {"266 10 80 124 0", "486 12 80 124 0", "598 14 80 124 0"}},
      {"empty", 500, 1, 0, 0, {}},
      // No lesson loaded yet: speed 0 is taken as 1 instead of dividing by zero.
      {"no speed", 500, 0, 0, 2, {"600 10 80 375 0", "1100 12 80 375 0"}},
  };
  Question().MelodyNotes = {10, 12, 14, 15, 17, 19, 21};
  for (const Case& c : cases) {
    Restart();
    Question().NoteGap = c.gap;
    Lesson().SpeedFactor = c.speed;
    Lesson().Shuffle = c.shuffle;
    Lesson().MelodyLength = c.length;
    // Set to a nonzero value so the check below shows that PlayMelody resets the entry position to
    // 0.
    Entry().CurrentNote = 4;
    EXPECT_EQ(PlayMelody(), 0);
    EXPECT_EQ(Played(), c.rows) << c.name;
    EXPECT_EQ(Entry().CurrentNote, 0) << c.name;
  }
}

TEST_F(PlayerTest, PlayMelodyNeverReadsBeyondItsNineteenNotes) {
  for (int i = 0; i < 19; ++i) Question().MelodyNotes[static_cast<std::size_t>(i)] = i;
  Question().NoteGap = 100;
  // The length asks for more than the 19 stored notes; the expected count shows the player stops
  // at 19.
  Lesson().MelodyLength = 40;
  PlayMelody();
  EXPECT_EQ(Played().size(), 19u);
}

// The test tune ignores the question and the lesson: six rising notes, 300 apart from 100, each
// 250 long.
TEST_F(PlayerTest, PlayTestTuneRisesFromMiddleC) {
  EXPECT_EQ(PlayTestTune(), 0);
  EXPECT_EQ(Played(), (Rows{"100 12 80 250 0", "400 14 80 250 0", "700 16 80 250 0", "1000 19 80 250 0",
                            "1300 21 80 250 0", "1600 24 80 250 0"}));
}

}  // namespace
}  // namespace zelvio
