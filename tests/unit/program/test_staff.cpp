// SPDX-License-Identifier: GPL-3.0-or-later
// The staff: its table of written note forms, the spelling by key, the notes'
// geometry and sprites, editing with the mouse, playing, the error marks, and
// frames drawn with the real sprite sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "entry/entry_state.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_instrument_support.h"

namespace zelvio {
namespace {

class StaffTest : public testing::InstrumentTest {
 protected:
  // A press of the left button at (x, y) as the next frame's staff editing sees it.
  void Click(int x, int y) {
    Mouse(x, y);
    Noten::ChangeOneAtMaus();
  }
};

TEST_F(StaffTest, TheChromaTableIsReadFromTheTableFile) {
  // NotenPos, VorZeichen, Midi per row; every black key twice, the sharp first.
  const int expected[kChromaRows][3] = {{0, 0, 0}, {0, 1, 1}, {1, 2, 1},  {1, 0, 2},  {1, 1, 3}, {2, 2, 3},
                                        {2, 0, 4}, {3, 0, 5}, {3, 1, 6},  {4, 2, 6},  {4, 0, 7}, {4, 1, 8},
                                        {5, 2, 8}, {5, 0, 9}, {5, 1, 10}, {6, 2, 10}, {6, 0, 11}};
  for (int r = 0; r < kChromaRows; ++r) {
    const ChromaTyp& row = Staff().ChromaTable[static_cast<size_t>(r)];
    EXPECT_EQ(row.NotenPos, expected[r][0]) << r;
    EXPECT_EQ(row.VorZeichen, expected[r][1]) << r;
    EXPECT_EQ(row.Midi, expected[r][2]) << r;
    EXPECT_EQ(row.Name, "{{TON_" + std::to_string(r) + "}}");
  }
}

TEST_F(StaffTest, EachKeyHasItsListOfFlats) {
  const char* const expected[12] = {"01|03|06|10", "01|03|06|08|10", "08", "01|03|06|08|10", "10", "06|08|10|03", "",
                                    "01|10",       "01|03|06|08|10", "03", "01|03|08|10",    ""};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Noten::GetSkalaString(k), expected[k]) << k;
}

TEST_F(StaffTest, NotesAreSpelledWithSharpOrFlatByTheKey) {
  struct Case {
    int theme, keyNote, questionNote1, note, chroma;
  };
  const Case cases[] = {
      {3, 5, 12, 13, 18},  // melody in F: no "01", so C# (row 1)
      {3, 1, 12, 13, 19},  // melody in Db: "01", so Db (row 2)
      {1, 5, 13, 13, 19},  // intervals: the question's first note is the key
      {2, 5, 25, 13, 19},  // chords likewise, whatever its octave
      {1, 0, 12, 18, 26},  // key C writes "06" as Gb
      {1, 0, 12, 20, 29},  // a minor sixth above C is A-flat
      {1, 6, 18, 13, 18},  // key F#: no flats at all
      {1, 0, 12, 16, 23},  // naturals never take an accidental
      {1, 4, 16, 10, 15},  // key E: "10" is Bb, octave 0
      {1, 4, 16, 34, 49},  // octave 2
      {3, 10, 12, 3, 5},   // melody in Bb: Eb
      {3, 10, 12, 6, 8},   // ... and F# (no "06")
  };
  for (const Case& c : cases) {
    testing::SetTheme(c.theme);
    Lesson().KeyNote = c.keyNote;
    zelvio::Question().QuestionNote1 = c.questionNote1;
    EXPECT_EQ(Noten::ChromaVonMidi(c.note), c.chroma) << c.theme << " " << c.keyNote << " " << c.note;
    EXPECT_EQ(Noten::NoteOfChroma(c.chroma), c.note);
  }
}

TEST_F(StaffTest, TheNoteNameIsTheTokenOfItsWrittenForm) {
  testing::SetTheme(2);
  zelvio::Question().QuestionNote1 = 13;
  EXPECT_EQ(Noten::GetChromaNotenName(13), "{{TON_2}}");
  EXPECT_EQ(Noten::GetChromaNotenName(16), "{{TON_6}}");
  zelvio::Question().QuestionNote1 = 14;
  EXPECT_EQ(Noten::GetChromaNotenName(13), "{{TON_1}}");
}

TEST_F(StaffTest, PositionStemAndSpriteFollowTheWrittenFormAndLength) {
  struct Case {
    int chroma, lang;
    int y, bildNr, vorZeichen;
  };
  const Case cases[] = {
      {30, 2, 12, 5, 0},                                        // A above middle C: stem up
      {33, 2, 13, 6, 0},                                        // H on the middle line: stem down
      {30, 3, 12, 5, 0}, {33, 3, 13, 6, 0},                     // quarter
      {30, 4, 12, 3, 0}, {33, 4, 13, 4, 0}, {33, 6, 13, 4, 0},  // half
      {30, 8, 12, 2, 0}, {33, 7, 13, 2, 0},                     // whole: no stem
      {30, 1, 12, 7, 0}, {33, 1, 13, 8, 0}, {33, 9, 13, 8, 0},  // eighth
      {19, 2, 8, 5, 2},                                         // Db: flat
      {18, 2, 7, 5, 1},                                         // C#: sharp
      {51, 2, 21, 6, 0},                                        // C two octaves up
  };
  for (const Case& c : cases) {
    Noten n;
    n.ChangeOne(c.chroma, c.lang);
    EXPECT_EQ(n.Y, c.y) << c.chroma << "/" << c.lang;
    EXPECT_EQ(n.BildNr, c.bildNr) << c.chroma << "/" << c.lang;
    EXPECT_EQ(n.VorZeichen, c.vorZeichen) << c.chroma;
    EXPECT_EQ(n.Lang, c.lang);
  }
}

TEST_F(StaffTest, TheSameWrittenFormChangesNothingAndLengthZeroKeepsTheLength) {
  Noten n;
  n.ChangeOne(0, 4);  // the lowest C is a written form like any other
  EXPECT_EQ(n.Lang, 4);
  EXPECT_EQ(n.BildNr, 3);
  n.ChangeOne(0, 8);
  EXPECT_EQ(n.Lang, 4);
  EXPECT_EQ(n.BildNr, 3);
  n.ChangeOne(40, 0);  // E, Y 2 + 14 = 16: stem down, still a half note
  EXPECT_EQ(n.Lang, 4);
  EXPECT_EQ(n.BildNr, 4);
}

TEST_F(StaffTest, ResetAllSpacesTheNotesAcrossTheWindow) {
  struct Case {
    int width, count;
    int spacing;
    std::vector<int> xs;
  };
  const Case cases[] = {
      {230, 2, 68, {77, 145}},                           // interval window
      {330, 4, 60, {75, 135, 195, 255}},                 // chord window
      {530, 7, 62, {75, 137, 199, 261, 323, 385, 447}},  // melody window
      {330, 0, 540, {}},
  };
  testing::SetTheme(1);  // the question's first note is the exercise's reference
  zelvio::Question().QuestionNote1 = 21;
  for (const Case& c : cases) {
    Entry().Entered.fill(-7);
    Entry().CurrentNote = 2;
    Noten::ChangeWindow(450, 280, c.width, 200);
    Noten::ResetAll(c.count, 27, 2);
    EXPECT_EQ(Staff().NoteSpacing, c.spacing) << c.width;
    std::vector<int> xs;
    for (const Noten& n : Staff().NotesList) {
      xs.push_back(n.X);
      EXPECT_EQ(n.ChromaPos, 27);
    }
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(Entry().CurrentNote, 0);
    for (int i = 0; i <= c.count; ++i) EXPECT_EQ(Entry().Entered[static_cast<size_t>(i)], 21);
    EXPECT_EQ(Entry().Entered[static_cast<size_t>(c.count + 1)], -7);
  }
}

TEST_F(StaffTest, ChangeWindowPlacesTheStaffAndEmptiesIt) {
  Noten::ResetAll(3, 20, 2);
  Noten::ChangeWindow(100, 200, 300, 150);
  EXPECT_TRUE(Staff().NotesList.empty());
  EXPECT_EQ(Staff().StaffX, 120);
  EXPECT_EQ(Staff().StaffY, 190);
  EXPECT_EQ(Staff().NoteSpacing, 480);  // (300 - 60) / 0.5
}

TEST_F(StaffTest, PositionsTheStaffDoesNotHaveAreIgnored) {
  Noten::ResetAll(2, 17, 4);
  Noten::ChangeOneAtPos(1, 23);
  Noten::ChangeOneAtPos(2, 30);
  Noten::ChangeOneAtPos(-1, 30);
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 23}));
}

TEST_F(StaffTest, ErrorMarksAreCountedFromOne) {
  Noten::ResetAll(3, 17, 2);
  Noten::ErrorCheckAn(2);
  Noten::ErrorCheckAn(0);
  Noten::ErrorCheckAn(4);
  std::vector<int> marks;
  for (const Noten& n : Staff().NotesList) marks.push_back(n.ErrorCheck);
  EXPECT_EQ(marks, (std::vector<int>{0, 1, 0}));
  Noten::AllErrorChecksOff();
  EXPECT_EQ(Staff().NotesList[1].ErrorCheck, 0);
}

TEST_F(StaffTest, PlayNotenFensterPlaysTheNotesHalfASecondApart) {
  Noten::ResetAll(3, 17, 2);
  Noten::ChangeOneAtPos(1, 24);
  Noten::ChangeOneAtPos(2, 19);
  const std::int64_t start = clock_.Millis();
  Noten::PlayNotenFenster();
  EXPECT_EQ(QueueRows(start), (std::vector<std::string>{"0 48 1 80 375 0", "500 53 1 80 375 0", "1000 49 1 80 375 0"}));
}

TEST_F(StaffTest, SetPianoFromNotesMarksTheFirstNoteAsReference) {
  AskQuestion(2, 12, 3, 4, 2);
  Noten::ChangeOneAtPos(1, 23);
  Noten::ChangeOneAtPos(2, 27);
  Noten::ChangeOneAtPos(3, 30);
  Noten::SetPianoFromNotes();
  EXPECT_EQ(MarksHead(), (std::vector<int>{12, 16, 19, 21, 0}));
  EXPECT_EQ(MarkedNotes(), (std::vector<int>{12, 16, 19, 21}));
}

// Mouse editing on the interval window (450, 280, 230 x 200): StaffX 470,
// StaffY 270, notes at x 77 and 145, hit from X - 22 to X + 45 (exclusive).
class StaffMouseTest : public StaffTest {
 protected:
  void SetUp() override {
    StaffTest::SetUp();
    Noten::ChangeWindow(450, 280, 230, 200);
    AskQuestion(1, 12, 1, 2, 4);
    Entry().CurrentNote = 1;
  }
};

TEST_F(StaffMouseTest, AClickInANoteColumnWritesTheClickedPitchAndSoundsIt) {
  Noten::ErrorCheckAn(2);
  Click(620, 400);  // x 150: the second note; (170 - 400 + 270) / 4 + 17 = 27, G
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 27}));
  EXPECT_EQ(Staff().NotesList[1].ErrorCheck, 0);
  EXPECT_EQ(Entry().CurrentNote, 1);
  EXPECT_EQ(Entry().Entered[1], 19);
  EXPECT_EQ(MarksHead(), (std::vector<int>{12, 19, 0, 0, 0}));
  EXPECT_EQ(Starts(), std::vector<std::string>{"19/40/500"});
  // The stored position was reduced in place: the next frame does nothing.
  EXPECT_EQ(Input().MouseX, 150);
  Noten::ChangeOneAtMaus();
  EXPECT_EQ(Starts().size(), 1u);
  EXPECT_EQ(Input().MouseX, 150);
}

TEST_F(StaffMouseTest, DraggingMovesTheNoteStepByStepSoundingEachNewPitch) {
  // y -> clicked chroma: 400 -> 27 (G), 396 -> 28 (G#, written Ab above C:
  // 29), 395 -> 28, 392 -> 29 (Ab, 29 again), 388 -> 30 (A).
  for (int y : {400, 396, 395, 392, 388}) {
    Click(620, y);
    Noten::ChangeOneAtMaus();  // a second frame at the same position
  }
  EXPECT_EQ(StartedNotes(), (std::vector<int>{19, 20, 21}));
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 30}));
  EXPECT_EQ(Entry().Entered[1], 21);
}

TEST_F(StaffMouseTest, ClickedPitchesAreSpelledInTheQuestionsKey) {
  struct Case {
    int questionNote1, y, chroma;
  };
  const Case cases[] = {
      {12, 404, 26},  // key C: "06" is Gb
      {13, 404, 26},  // key Db: Gb
      {14, 404, 25},  // key D: F#
      {12, 412, 24},  // F, either way
  };
  for (const Case& c : cases) {
    AskQuestion(1, c.questionNote1, 1, 2, 4);
    Click(620, c.y);
    EXPECT_EQ(Staff().NotesList[1].ChromaPos, c.chroma) << c.questionNote1 << " " << c.y;
  }
}

TEST_F(StaffMouseTest, OnlyPressesInsideTheWindowMarginsAct) {
  struct Case {
    int x, y;
    bool acts;
  };
  const Case cases[] = {
      {620, 300, false}, {620, 301, true},   // top margin: StaffWinY + 21
      {620, 458, true},  {620, 459, false},  // bottom margin: StaffWinY + 200 - 22
      {449, 400, false}, {450, 400, true},   // left edge
      {680, 400, true},  {681, 400, false},  // right edge
  };
  for (const Case& c : cases) {
    ClearQueue();
    Click(c.x, c.y);
    EXPECT_EQ(Input().MouseX != c.x, c.acts) << c.x << "," << c.y;
    EXPECT_EQ(!StartedNotes().empty(), c.acts) << c.x << "," << c.y;
    SoundTyp::ResetListe();
  }
  // The right button does not edit.
  ClearQueue();
  Mouse(620, 400, 0, 1);
  Noten::ChangeOneAtMaus();
  EXPECT_EQ(Input().MouseX, 620);
  EXPECT_TRUE(StartedNotes().empty());
}

TEST_F(StaffMouseTest, AClickOnTheSameWrittenFormDoesNothing) {
  Click(620, 400);
  ClearQueue();
  Click(620, 400);
  EXPECT_TRUE(StartedNotes().empty());
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 27}));
}

TEST_F(StaffMouseTest, TheFirstNoteOnlyPlaysWhenTheQueueIsIdle) {
  Noten::ErrorCheckAn(1);
  Click(547, 350);  // x 77: the first note
  EXPECT_EQ(Starts(), std::vector<std::string>{"12/40/500"});
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 17}));
  EXPECT_EQ(Entry().CurrentNote, 1);  // not the melody exercise
  EXPECT_EQ(Staff().NotesList[0].ErrorCheck, 0);
  // Busy: the error marks still go, nothing sounds.
  Noten::ErrorCheckAn(1);
  Click(547, 350);
  EXPECT_EQ(Starts().size(), 1u);
  EXPECT_EQ(Staff().NotesList[0].ErrorCheck, 0);
}

TEST_F(StaffMouseTest, TheFirstNoteRewindsTheColumnInTheMelodyExercise) {
  AskQuestion(3, 12, 0, 2, 2);
  Entry().CurrentNote = 1;
  Click(547, 350);
  EXPECT_EQ(Entry().CurrentNote, 0);
}

TEST_F(StaffMouseTest, AClickBesideAllNotesPlaysTheStaffWhenTheQueueIsIdle) {
  Click(620, 400);
  ClearQueue();
  for (int x : {500, 675}) {  // x 30 and 205: left of the first, right of the last hit range
    Entry().CurrentNote = 1;
    Click(x, 420);
    EXPECT_EQ(Entry().CurrentNote, 0) << x;
    EXPECT_EQ(Starts(), (std::vector<std::string>{"12/80/375", "19/80/375"})) << x;
    // While it plays, another click beside the notes is ignored.
    Entry().CurrentNote = 1;
    Click(x, 420);
    EXPECT_EQ(Starts().size(), 2u);
    EXPECT_EQ(Entry().CurrentNote, 1);
    ClearQueue();
  }
}

TEST_F(StaffMouseTest, TheChordExerciseRefusesPitchesBelowTheRoot) {
  Noten::ChangeWindow(450, 280, 330, 200);
  AskQuestion(2, 16, 3, 4, 2);  // notes at 75, 135, 195, 255
  Click(470 + 140, 428);        // D (14): below the root E
  EXPECT_EQ(StaffChromas(), (std::vector<int>{23, 23, 23, 23}));
  EXPECT_TRUE(StartedNotes().empty());
  Click(470 + 140, 400);  // G
  EXPECT_EQ(StaffChromas(), (std::vector<int>{23, 27, 23, 23}));
  EXPECT_EQ(Entry().Entered[1], 19);
  // The marks follow the staff: root, then each other note.
  EXPECT_EQ(MarksHead(), (std::vector<int>{16, 19, 0, 0, 0}));
}

// Frames drawn by the program with the real sprite sheet.
class StaffFrameTest : public StaffTest {
 protected:
  void SetUp() override {
    StaffTest::SetUp();
    StartUp();
    SetDisplay({.staff = true});
    testing::SetTheme(0);
    zelvio::Question().QuestionNote1 = 13;
    Noten::ChangeWindow(450, 280, 330, 200);  // StaffX 470, StaffY 270
    Noten::ResetAll(4, Noten::ChromaVonMidi(13), 2);
    // Db (flat), A below the staff, C high above it, E with an error circle.
    Noten::ChangeOneAtPos(1, 13);
    Noten::ChangeOneAtPos(2, 51);
    Noten::ChangeOneAtPos(3, 23);
    Noten::ErrorCheckAn(4);
  }
  draw::Framebuffer Frame() {
    PaintCanvas();
    return gui::FrameOf(App().MainCanvas);
  }
  static bool Dark(draw::Rgba c) { return c.r < 40 && c.g < 40 && c.b < 40; }
  // Share of the sprite frame's opaque pixels that are dark on the canvas at (x0, y0).
  static double DarkShare(const draw::Framebuffer& fb, int frame, int x0, int y0) {
    const draw::Image& sheet = *Staff().NotesImage;
    int opaque = 0, dark = 0;
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 60; ++x) {
        if (sheet.Pixel(frame * 60 + x, y).a < 255) continue;
        ++opaque;
        if (Dark(fb.Pixel(x0 + x, y0 + y))) ++dark;
      }
    return opaque ? static_cast<double>(dark) / opaque : 0.0;
  }
  // Share of the sprite frame's opaque pixels that match a colour on the
  // canvas at (x0, y0), left out the rows of the staff and ledger lines
  // (which neighbouring notes share) and what the window clips.
  template <typename Match>
  static double ColourShare(const draw::Framebuffer& fb, int frame, int x0, int y0, Match matches) {
    const StaffState& st = Staff();
    const draw::Image& sheet = *st.NotesImage;
    int opaque = 0, matching = 0;
    for (int y = 0; y < 140; ++y) {
      const int cy = y0 + y;
      if ((st.StaffY + 240 - cy) % 20 == 10 || cy < st.StaffWinY + 2 || cy >= st.StaffWinY + st.StaffWinH - 2) continue;
      for (int x = 0; x < 60; ++x) {
        if (sheet.Pixel(frame * 60 + x, y).a < 255) continue;
        ++opaque;
        if (matches(fb.Pixel(x0 + x, cy))) ++matching;
      }
    }
    return opaque ? static_cast<double>(matching) / opaque : 0.0;
  }
};

TEST_F(StaffFrameTest, NotesAccidentalsAndClefLieWhereTheirPositionsPutThem) {
  const draw::Framebuffer fb = Frame();
  // Db: flat (frame 10) at (StaffX + 75 - 25, StaffY + 170 - 80), head (frame 5) at (545, 361).
  EXPECT_EQ(DarkShare(fb, 10, 520, 360), 1.0);
  EXPECT_EQ(DarkShare(fb, 5, 545, 361), 1.0);
  // E has no accidental: the flat's shape is not there.
  EXPECT_LT(DarkShare(fb, 10, 700, 350), 0.3);
  EXPECT_EQ(DarkShare(fb, 5, 725, 351), 1.0);
  // The clef at (StaffX, StaffY + 43).
  EXPECT_EQ(DarkShare(fb, 0, 470, 313), 1.0);
  // Five lines at StaffY + 150 - 20 i, StaffWinW - 30 wide.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Dark(fb.Pixel(600, 420 - 20 * i))) << i;
    EXPECT_FALSE(Dark(fb.Pixel(600, 421 - 20 * i))) << i;
  }
  EXPECT_TRUE(Dark(fb.Pixel(769, 380)));
  EXPECT_FALSE(Dark(fb.Pixel(770, 380)));
}

TEST_F(StaffFrameTest, LedgerLinesRunThroughAndBeyondTheNotesOutsideTheStaff) {
  const draw::Framebuffer fb = Frame();
  // A at position 5 (x 135): lines at 7 and 5, y 440 and 460, x 597 .. 636.
  for (int y : {440, 460}) {
    EXPECT_TRUE(Dark(fb.Pixel(597, y))) << y;
    EXPECT_TRUE(Dark(fb.Pixel(636, y))) << y;
    EXPECT_FALSE(Dark(fb.Pixel(596, y))) << y;
    EXPECT_FALSE(Dark(fb.Pixel(637, y))) << y;
  }
  EXPECT_FALSE(Dark(fb.Pixel(599, 450)));
  // C at position 21 (x 195): lines at 19 and 21, y 320 and 300.
  for (int y : {320, 300}) EXPECT_TRUE(Dark(fb.Pixel(659, y))) << y;
  EXPECT_FALSE(Dark(fb.Pixel(659, 310)));
  EXPECT_FALSE(Dark(fb.Pixel(659, 330)));
  // Db at position 8 and E at 9 need none.
  EXPECT_FALSE(Dark(fb.Pixel(575, 440)));
  EXPECT_FALSE(Dark(fb.Pixel(719, 440)));
}

TEST_F(StaffFrameTest, TheErrorCircleSurroundsTheMarkedNoteOnly) {
  const draw::Framebuffer fb = Frame();
  // E (x 255, position 9): circle at (715, 399), 46 x 46; centre (738, 422).
  EXPECT_EQ(testing::Str(fb.Pixel(720, 422)), "250,160,160");
  EXPECT_EQ(testing::Str(fb.Pixel(738, 441)), "250,160,160");
  EXPECT_NE(testing::Str(fb.Pixel(738, 447)), "250,160,160");
  // A (x 135, position 5) has none at the same place relative to it.
  EXPECT_NE(testing::Str(fb.Pixel(600, 462)), "250,160,160");
  Noten::AllErrorChecksOff();
  EXPECT_NE(testing::Str(Frame().Pixel(720, 422)), "250,160,160");
}

// A shown answer that differs from the written note stands beside it: at
// every height, stem direction and length, with accidentals on any of the
// notes, in the interval, chord and melody windows and at their last
// columns. Every note drawn keeps clear of its neighbours and inside the
// window, and keeps every pixel of its own colour.
TEST_F(StaffFrameTest, TheShownAnswerStandsBesideADifferentWrittenNote) {
  struct Wrong {
    int column, writtenChroma, answerNote;
  };
  struct Case {
    int width, count, lang;
    std::vector<Wrong> wrong;
    const char* what;
  };
  const Case cases[] = {
      {230, 2, 4, {{1, 28, 17}}, "Db given, G# written, F right: the interval window"},
      {230, 2, 4, {{1, 28, 15}}, "Db given, G# written, Eb right: three accidentals in the interval window"},
      {330, 4, 2, {{2, 40, 27}}, "E and Eb on one line, stems down"},
      {330, 4, 4, {{1, 16, 9}}, "B and A below the staff, half notes"},
      {330, 4, 8, {{2, 17, 13}}, "C and Db, whole notes"},
      {330, 4, 1, {{3, 48, 30}}, "A# above the staff and Gb, eighths in the last column"},
      {330, 4, 2, {{3, 25, 22}}, "F# stem up and Bb stem down in the last column"},
      {330, 4, 2, {{1, 23, 17}, {3, 25, 22}}, "two wrong notes of a chord"},
      {530, 7, 2, {{6, 29, 23}}, "A and B, the melody window's last column"},
  };
  const StaffState& st = Staff();
  auto green = [](draw::Rgba p) { return p.r == kAnswerRed && p.g == kAnswerGreen && p.b == kAnswerBlue; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Noten::ChangeWindow(450, 280, c.width, 200);
    Noten::ResetAll(c.count, Noten::ChromaVonMidi(13), c.lang);
    Entry().ShownAnswer.assign(static_cast<size_t>(c.count), 0);
    for (const Wrong& w : c.wrong) {
      Noten::ChangeOneAtPos(w.column, w.writtenChroma);
      Noten::ErrorCheckAn(w.column + 1);
      Entry().ShownAnswer[static_cast<size_t>(w.column)] = w.answerNote;
    }

    // The notes as drawn, left to right: each column's, and the answer
    // beside a wrong one.
    struct Drawn {
      Noten note;
      bool answer;
    };
    std::vector<Drawn> drawn;
    const std::vector<ColumnPlaces> places = Noten::Places();
    ASSERT_EQ(places.size(), st.NotesList.size());
    for (size_t i = 0; i < places.size(); ++i) {
      Noten written = st.NotesList[i];
      written.X = places[i].Written;
      drawn.push_back({written, false});
      for (const Wrong& w : c.wrong) {
        if (static_cast<size_t>(w.column) != i) continue;
        Noten answer = written;
        answer.ChangeOne(Noten::ChromaVonMidi(w.answerNote), 0);
        answer.X = places[i].Answer;
        EXPECT_GT(answer.X, written.X) << "the answer right of the written note in column " << i;
        drawn.push_back({answer, true});
      }
    }
    int lastRight = st.StaffWinX + 1;
    for (const Drawn& d : drawn) {
      const InkSpan ink = d.note.Ink();
      ASSERT_LT(ink.Left, ink.Right);
      const int left = st.StaffX + d.note.X + ink.Left, right = st.StaffX + d.note.X + ink.Right;
      EXPECT_GT(left, lastRight + 1) << "a note at " << d.note.X << " meets the one before it";
      lastRight = right;
    }
    EXPECT_LE(lastRight, st.StaffWinX + st.StaffWinW - 3) << "the last note runs out of the window";

    const draw::Framebuffer fb = Frame();
    for (const Drawn& d : drawn) {
      const Noten& n = d.note;
      const int x = st.StaffX + n.X, y = st.StaffY + 171 - 10 * n.Y;
      EXPECT_EQ(d.answer ? ColourShare(fb, n.BildNr, x, y, green) : ColourShare(fb, n.BildNr, x, y, Dark), 1.0)
          << (d.answer ? "answer" : "written") << " at " << n.X;
      if (n.VorZeichen > 0) {
        const int frame = n.VorZeichen + 8;
        EXPECT_EQ(d.answer ? ColourShare(fb, frame, x - 25, y - 1, green) : ColourShare(fb, frame, x - 25, y - 1, Dark),
                  1.0)
            << (d.answer ? "answer's accidental" : "written accidental") << " at " << n.X;
      }
    }
  }
}

TEST_F(StaffFrameTest, TheShownAnswerCoversAWrittenNoteOfTheSameFormAndLeavesTheOthersInPlace) {
  const StaffState& st = Staff();
  // Column 1 holds A (note 9) already; column 2 has no answer.
  Entry().ShownAnswer = {13, 9, 0, 23};
  Noten::ChangeOneAtPos(3, Noten::ChromaVonMidi(23));  // and column 3 the answer's B
  const std::vector<ColumnPlaces> places = Noten::Places();
  for (size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(places[i].Written, st.NotesList[i].X) << i;
    EXPECT_EQ(places[i].Answer, st.NotesList[i].X) << i;
  }
  const draw::Framebuffer fb = Frame();
  auto green = [](draw::Rgba p) { return p.r == kAnswerRed && p.g == kAnswerGreen && p.b == kAnswerBlue; };
  // A (position 5, x 135) is drawn over in green; the high C of column 2 stays dark.
  EXPECT_EQ(ColourShare(fb, 5, 605, 391, green), 1.0);
  EXPECT_EQ(ColourShare(fb, 6, 665, 231, Dark), 1.0);
}

TEST_F(StaffFrameTest, TheWindowHasItsBackgroundCursorColumnAndShadowAndClipsItsNotes) {
  // A note far above the window: its head would be at StaffY + 240 - 280 = 230.
  Noten::ChangeOneAtPos(2, 68);
  Entry().CurrentNote = 2;
  const draw::Framebuffer fb = Frame();
  EXPECT_EQ(testing::Str(fb.Pixel(460, 300)), "255,245,235");
  // Cursor column from StaffX + 60 + 2 x 60 = 650, 60 wide, from StaffY + 10 down.
  EXPECT_EQ(testing::Str(fb.Pixel(652, 470)), "200,240,200");
  EXPECT_EQ(testing::Str(fb.Pixel(648, 470)), "255,245,235");
  EXPECT_EQ(testing::Str(fb.Pixel(709, 470)), "200,240,200");
  EXPECT_EQ(testing::Str(fb.Pixel(710, 470)), "255,245,235");
  // Nothing is drawn outside the window shrunk by two pixels.
  for (int y = 200; y < 282; ++y) EXPECT_FALSE(Dark(fb.Pixel(677, y))) << y;
  EXPECT_TRUE(Dark(fb.Pixel(677, 300)));  // the ledger line at position 21 is inside
  // The shadow darkens the panel right of the window and the canvas below it.
  const draw::Rgba panel = fb.Pixel(900, 380);
  EXPECT_EQ(testing::Str(panel), "64,75,108");
  EXPECT_LT(fb.Pixel(785, 380).b, panel.b);
  EXPECT_LT(fb.Pixel(600, 484).b, 88);
}

}  // namespace
}  // namespace zelvio

namespace zelvio::testing {
namespace {

// The grey pixels in a staff column: the note a click would write there.
int GreyPixels(const draw::Framebuffer& fb, int left, int right, int top, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const draw::Rgba p = fb.Pixel(x, y);
      if (p.r == p.g && p.g == p.b && p.r > 120 && p.r < 180) ++n;
    }
  return n;
}

TEST_F(StaffFrameTest, ThePointerPreviewsInGreyTheNoteAClickWouldWrite) {
  const StaffState& st = Staff();
  const int left = st.StaffX + st.NotesList[1].X - 30, right = left + st.NoteSpacing;
  const int top = st.StaffWinY, bottom = st.StaffWinY + st.StaffWinH;
  const int empty = GreyPixels(Frame(), left, right, top, bottom);
  const int emptyWhole = GreyPixels(Frame(), st.StaffWinX, st.StaffWinX + st.StaffWinW, top, bottom);

  // Over column 1, at the height of a G (row 27), well away from the written Db.
  Input().MouseX = st.StaffX + st.NotesList[1].X + 10;
  Input().MouseY = 400;
  int column = -1, note = 0;
  ASSERT_TRUE(Noten::TargetAt(Input().MouseX, Input().MouseY, &column, &note));
  EXPECT_EQ(column, 1);
  EXPECT_EQ(note, 19);
  EXPECT_GT(GreyPixels(Frame(), left, right, top, bottom), empty + 100);

  // A held button (the right one writes nothing) shows no preview.
  Input().MouseRight = 1;
  EXPECT_EQ(GreyPixels(Frame(), left, right, top, bottom), empty);
  Input().MouseRight = 0;
  // Over the given note a click only plays it: nothing to preview.
  Input().MouseX = st.StaffX + st.NotesList[0].X + 10;
  ASSERT_TRUE(Noten::TargetAt(Input().MouseX, Input().MouseY, &column, &note));
  EXPECT_EQ(column, 0);
  EXPECT_EQ(GreyPixels(Frame(), st.StaffWinX, st.StaffWinX + st.StaffWinW, top, bottom), emptyWhole);
}

}  // namespace
}  // namespace zelvio::testing
