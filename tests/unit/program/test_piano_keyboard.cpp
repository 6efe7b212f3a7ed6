// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen piano keyboard: the key table and its hit areas, pressing
// and sliding with the mouse, the mark rules, the copying to the staff, and
// frames drawn with the real images.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "entry/entry_state.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_instrument_support.h"

namespace zelvio {
namespace {

using gui::EventKind;

class PianoTest : public testing::InstrumentTest {};

TEST_F(PianoTest, KeyTableCoversEveryNoteOnceWithTheBlackKeysFirstInEachOctave) {
  const auto& keys = Piano().PianoKeys;
  ASSERT_EQ(keys.size(), 37u);
  std::set<int> notes;
  for (const KlavierTyp& k : keys) notes.insert(k.Midi);
  EXPECT_EQ(notes.size(), 37u);
  EXPECT_EQ(*notes.begin(), 0);
  EXPECT_EQ(*notes.rbegin(), 36);
  // Octave 2 starts at index 12: C#, D#, F#, G#, A# then C .. H.
  std::vector<int> octave2;
  for (size_t i = 12; i < 24; ++i) octave2.push_back(keys[i].Midi);
  EXPECT_EQ(octave2, (std::vector<int>{13, 15, 18, 20, 22, 12, 14, 16, 17, 19, 21, 23}));
  const KlavierTyp& top = keys.back();
  EXPECT_EQ(top.Midi, 36);
  EXPECT_EQ(top.X, 28);
  EXPECT_EQ(top.Typ, 0);
  EXPECT_EQ(Piano().CurrentKey, 36);
  const KlavierTyp& e = Key(16);  // "E-Fb" of octave 2
  EXPECT_EQ(e.X, 16);
  EXPECT_EQ(e.Xadd, 0);
  EXPECT_EQ(e.Typ, 1);
  EXPECT_EQ(e.Name, "E-Fb");
  const KlavierTyp& gis = Key(32);  // "G#-Ab" of octave 3
  EXPECT_EQ(gis.X, 25);
  EXPECT_EQ(gis.Xadd, 14);
  EXPECT_EQ(gis.Typ, 2);
}

TEST_F(PianoTest, CreateOneFoldsLowMidiNotesIntoTheFirstOctave) {
  EXPECT_EQ(KlavierTyp::CreateOne(7, 1, 0, 30, "x").Midi, 6);  // 30 mod 12 + 48 = 54
  EXPECT_EQ(KlavierTyp::CreateOne(7, 1, 0, 47, "x").Midi, 11);
  EXPECT_EQ(KlavierTyp::CreateOne(7, 1, 0, 48, "x").Midi, 0);
  EXPECT_EQ(KlavierTyp::CreateOne(7, 1, 0, 60, "x").Midi, 12);
}

TEST_F(PianoTest, PointsOnTheKeyboardPressTheKeyUnderThem) {
  struct Case {
    int x, y;
    int note;  // -1: nothing pressed
  };
  // PianoX 50, PianoY 500; hit tests are relative to (53, 566).
  const Case cases[] = {
      {210, 666, 0},                   // lowest C, below the black keys
      {200, 666, -1},                  // on the lowest key's left edge (strict)
      {201, 666, 0},  {220, 606, 1},   // C#: its black key wins over C and D
      {220, 641, 1},                   // last row of the black key (76 - 1)
      {220, 642, 0},                   // below the black key: the white key of that column
      {226, 606, 1},                   // C#'s right edge is 147 + 13 + 14 = 174 (strict)
      {227, 606, 2},                   // beyond it: D
      {651, 666, 36},                  // top key
      {651, 691, 36},                  // white keys reach 126 down
      {651, 692, -1}, {210, 566, -1},  // the keyboard's picture above the keys
      {60, 666, -1},                   // the left-hand panel
      {661, 606, 36},                  // the top key has no black key on its right
      {662, 606, -1},
  };
  for (const Case& c : cases) {
    Piano() = PianoState{};
    KlavierTyp::Create();
    ClearQueue();
    Mouse(c.x, c.y);
    PianoTick();
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    if (c.note < 0) {
      EXPECT_TRUE(StartedNotes().empty());
      EXPECT_TRUE(KeysDown().empty());
    } else {
      EXPECT_EQ(StartedNotes(), std::vector<int>{c.note});
      EXPECT_EQ(KeysDown(), std::vector<int>{c.note});
      EXPECT_EQ(Entry().PressedNote, c.note);
    }
  }
}

TEST_F(PianoTest, APressSoundsItsNoteOnceAtOnceAndHoldsTheKeyUntilRelease) {
  PressKey(12);
  EXPECT_EQ(Starts(), std::vector<std::string>{"12/80/500"});
  EXPECT_EQ(Playback().SoundQueue.front()->Zeit, clock_.Millis());
  EXPECT_EQ(Playback().SoundQueue.front()->Kanal, 1);
  for (int i = 0; i < 5; ++i) PianoTick();
  EXPECT_EQ(Starts().size(), 1u);
  EXPECT_EQ(KeysDown(), std::vector<int>{12});
  EXPECT_EQ(Entry().PressedNote, -1);  // no new press in the last check
  Release();
  PianoTick();
  EXPECT_TRUE(KeysDown().empty());
  // The next press of the same key sounds again.
  PressKey(12);
  EXPECT_EQ(StartedNotes(), (std::vector<int>{12, 12}));
}

TEST_F(PianoTest, SlidingAcrossKeysSoundsEachNewKeyOnceAndLeavesOneKeyDown) {
  const int path[] = {12, 12, 13, 14, 14, 14, 16, 17};
  for (int note : path) {
    const auto [x, y] = KeyPoint(note);
    Mouse(x, y);
    PianoTick();
    EXPECT_EQ(KeysDown(), std::vector<int>{note});
  }
  EXPECT_EQ(StartedNotes(), (std::vector<int>{12, 13, 14, 16, 17}));
  // Sliding off the keyboard's rectangle lets the key up.
  Mouse(KlavierTyp::PianoX + 617, Piano().PianoY + 150);
  PianoTick();
  EXPECT_TRUE(KeysDown().empty());
  // Coming back with the button still held presses again.
  const auto [x, y] = KeyPoint(17);
  Mouse(x, y);
  PianoTick();
  EXPECT_EQ(StartedNotes(), (std::vector<int>{12, 13, 14, 16, 17, 17}));
}

TEST_F(PianoTest, TheRightButtonPlaysToo) {
  PressKey(20, 0, 1);
  EXPECT_EQ(StartedNotes(), std::vector<int>{20});
}

TEST_F(PianoTest, AClickAboveTheKeysOrOnThePanelPressesNothingAndRewindsTheStaffColumn) {
  const std::pair<int, int> points[] = {{210, 520}, {210, 566}, {70, 666}};
  for (const auto& [x, y] : points) {
    Entry().CurrentNote = 3;
    Mouse(x, y);
    PianoTick();
    EXPECT_EQ(Entry().CurrentNote, 0);
    EXPECT_TRUE(StartedNotes().empty());
    Release();
    PianoTick();
  }
  // Outside the keyboard's rectangle the column stays.
  Entry().CurrentNote = 3;
  Mouse(KlavierTyp::PianoX - 1, 666);
  PianoTick();
  EXPECT_EQ(Entry().CurrentNote, 3);
}

TEST_F(PianoTest, KeysBelowNineSoundAndAreRecordedButNeitherMarkedNorWritten) {
  AskQuestion(1, 12, 1, 2, 4);
  const std::vector<int> staffBefore = StaffChromas();
  PressKey(5);
  EXPECT_EQ(StartedNotes(), std::vector<int>{5});
  EXPECT_EQ(Entry().Marks[1], 5);
  EXPECT_EQ(MarkedNotes(), std::vector<int>{12});
  EXPECT_EQ(StaffChromas(), staffBefore);
  Release();
  PianoTick();
  // Note 9 is the first that shows: marked and written as the second staff note.
  PressKey(9);
  EXPECT_EQ(MarkedNotes(), (std::vector<int>{9, 12}));
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 13}));  // C above, A below
}

TEST_F(PianoTest, RightButtonOnAMarkedKeyRemovesTheMarkWhileTheLeftLeavesIt) {
  AskQuestion(2, 12, 3, 4, 2);
  PressKey(16);
  Release();
  PianoTick();
  EXPECT_EQ(MarkedNotes(), (std::vector<int>{12, 16}));
  PressKey(16);  // left again: still marked, still sounds
  Release();
  PianoTick();
  EXPECT_EQ(MarkedNotes(), (std::vector<int>{12, 16}));
  EXPECT_EQ(MarksHead(), (std::vector<int>{12, 16, 0, 0, 0}));
  PressKey(16, 0, 1);
  EXPECT_EQ(MarkedNotes(), std::vector<int>{12});
  EXPECT_EQ(MarksHead(), (std::vector<int>{12, 0, 0, 0, 0}));
  EXPECT_EQ(StartedNotes(), (std::vector<int>{16, 16, 16}));
}

TEST_F(PianoTest, TheQuestionsFirstKeyAnswersTheUnisonInTheIntervalExercise) {
  AskQuestion(1, 14, 1, 2, 4);
  PressKey(21);
  Release();
  PianoTick();
  EXPECT_EQ(MarksHead(), (std::vector<int>{14, 21, 0, 0, 0}));
  PressKey(14);
  EXPECT_EQ(MarksHead(), (std::vector<int>{14, 14, 0, 0, 0}));
  EXPECT_EQ(MarkedNotes(), std::vector<int>{14});
  // In the chord exercise the reference key adds nothing.
  AskQuestion(2, 14, 3, 4, 2);
  Release();
  PianoTick();
  PressKey(14);
  EXPECT_EQ(MarksHead(), (std::vector<int>{14, 0, 0, 0, 0}));
}

TEST_F(PianoTest, KeysBelowTheRootSoundButAreNotMarkedInTheChordExercise) {
  AskQuestion(2, 15, 3, 4, 2);
  PressKey(14);
  EXPECT_EQ(StartedNotes(), std::vector<int>{14});
  EXPECT_EQ(MarkedNotes(), std::vector<int>{15});
  EXPECT_EQ(MarksHead(), (std::vector<int>{15, 0, 0, 0, 0}));
  // The interval exercise takes a note below its first one.
  AskQuestion(1, 15, 1, 2, 4);
  Release();
  PianoTick();
  PressKey(14);
  EXPECT_EQ(MarkedNotes(), (std::vector<int>{14, 15}));
}

TEST_F(PianoTest, AFourthChordMarkReplacesTheNearestOfTheThree) {
  struct Case {
    std::vector<int> marks;
    int added;
    std::vector<int> expectedMarks;  // Marks 0..3
  };
  const Case cases[] = {
      {{16, 19, 22}, 21, {12, 16, 19, 21}},  // 22 is nearest
      {{16, 20, 24}, 18, {12, 18, 20, 24}},  // a tie: the lowest entry wins
      {{13, 19, 30}, 25, {12, 13, 19, 25}},  // 6 and 5 away: 30 goes
  };
  for (const Case& c : cases) {
    AskQuestion(2, 12, 3, 4, 2);
    for (int n : c.marks) KlavierTyp::AddMark(n, 0);
    KlavierTyp::AddMark(c.added, 0);
    const std::vector<int>& expected = c.expectedMarks;
    EXPECT_EQ(std::vector<int>(Entry().Marks.begin(), Entry().Marks.begin() + 4), expected) << c.added;
    std::vector<int> shown = expected;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(MarkedNotes(), shown) << c.added;
  }
}

TEST_F(PianoTest, AReplacedMarkOnTheReferenceNoteLeavesTheReferenceKeyMarked) {
  // The exercises show an answer that contains the root's own key.
  AskQuestion(2, 12, 3, 4, 2);
  testing::SetTheme(1);  // the unison rule puts the reference into mark 1
  KlavierTyp::AddMark(12, 0);
  testing::SetTheme(2);
  KlavierTyp::AddMark(16, 0);
  KlavierTyp::AddMark(19, 0);
  KlavierTyp::AddMark(13, 0);  // nearest is the reference in mark 1
  EXPECT_EQ(std::vector<int>(Entry().Marks.begin(), Entry().Marks.begin() + 4), (std::vector<int>{12, 13, 16, 19}));
  EXPECT_EQ(MarkedNotes(), (std::vector<int>{12, 13, 16, 19}));
}

TEST_F(PianoTest, WithoutAnswerMarksOnlyTheReferenceIsEverMarked) {
  AskQuestion(3, 12, 0, 3, 2);
  Lesson().MelodyLength = 3;
  PressKey(16);
  Release();
  PianoTick();
  PressKey(19);
  EXPECT_EQ(MarkedNotes(), std::vector<int>{12});
  EXPECT_EQ(MarksHead(), (std::vector<int>{12, 0, 0, 0, 0}));
}

TEST_F(PianoTest, DeMarkAllClearsTheKeysAndTheMarksUpToTheLimit) {
  AskQuestion(2, 12, 3, 4, 2);
  for (int n : {16, 19, 22}) KlavierTyp::AddMark(n, 0);
  Entry().Marks[5] = 7;  // beyond the limit: kept
  KlavierTyp::DeMarkAll();
  EXPECT_TRUE(MarkedNotes().empty());
  EXPECT_EQ(MarksHead(), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(Entry().Marks[5], 7);
}

TEST_F(PianoTest, MarkMidiIgnoresNotesBelowNineAndNotesWithoutKey) {
  KlavierTyp::MarkMidi(8, 1);
  KlavierTyp::MarkMidi(37, 1);
  KlavierTyp::MarkMidi(-3, 1);
  EXPECT_TRUE(MarkedNotes().empty());
  KlavierTyp::MarkMidi(9, 1);
  KlavierTyp::MarkMidi(36, 1);
  EXPECT_EQ(MarkedNotes(), (std::vector<int>{9, 36}));
  KlavierTyp::MarkMidi(9, 0);
  EXPECT_EQ(MarkedNotes(), std::vector<int>{36});
}

TEST_F(PianoTest, IntervalAndChordMarksReachTheStaffSortedBehindTheReference) {
  AskQuestion(2, 12, 3, 4, 2);
  for (int n : {19, 16, 24}) KlavierTyp::AddMark(n, 0);
  Entry().PressedNote = 24;
  KlavierTyp::PianoMidiToNoten();
  // Sorted marks, then the reference and its marked octave once more.
  EXPECT_EQ(std::vector<int>(Entry().Entered.begin(), Entry().Entered.begin() + 7),
            (std::vector<int>{12, 16, 19, 24, 12, 24, 1006}));
  // Four staff notes take C, E, G, C (key of C: no accidentals).
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 23, 27, 34}));
}

TEST_F(PianoTest, APressCopiesTheMarksToTheStaffAndClearsItsErrorMarks) {
  AskQuestion(1, 13, 1, 2, 4);  // C#/Db: written with flats
  Noten::ErrorCheckAn(2);
  PressKey(20);  // G#/Ab
  EXPECT_EQ(Staff().NotesList[1].ErrorCheck, 0);
  EXPECT_EQ(Entry().Entered[0], 13);
  EXPECT_EQ(Entry().Entered[1], 20);
  EXPECT_EQ(StaffChromas(), (std::vector<int>{19, 29}));  // Db, Ab
}

TEST_F(PianoTest, MelodyKeysFillTheStaffColumnByColumnAndWrapAround) {
  AskQuestion(3, 12, 0, 4, 2);
  Lesson().MelodyLength = 4;
  Entry().CurrentNote = 1;
  for (int n : {14, 16}) {
    PressKey(n);
    Release();
    PianoTick();
  }
  EXPECT_EQ(Entry().CurrentNote, 3);
  EXPECT_EQ(std::vector<int>(Entry().Entered.begin(), Entry().Entered.begin() + 4), (std::vector<int>{12, 14, 16, 12}));
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 20, 23, 17}));
  PressKey(17);
  Release();
  PianoTick();
  EXPECT_EQ(Entry().CurrentNote, 0);  // wrapped
  // A key in column 0 replaces the first entry but the staff's first note stays.
  PressKey(19);
  EXPECT_EQ(Entry().Entered[0], 19);
  EXPECT_EQ(Entry().CurrentNote, 1);
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 20, 23, 24}));
}

TEST_F(PianoTest, MelodyCopyingStopsAtTheFirstEmptyEntryAndSkipsZeroes) {
  AskQuestion(3, 12, 0, 5, 2);
  Lesson().MelodyLength = 5;
  auto& entered = Entry().Entered;
  entered[1] = 0;
  entered[2] = 1002;
  entered[3] = 21;
  Entry().CurrentNote = 4;
  Entry().PressedNote = 23;
  KlavierTyp::ThisPianoToNoten();
  const int c = 17;  // the first note's chroma
  EXPECT_EQ(StaffChromas(), (std::vector<int>{c, c, c, c, c}));
  entered[2] = 16;
  Entry().PressedNote = 23;
  Entry().CurrentNote = 4;
  KlavierTyp::ThisPianoToNoten();
  EXPECT_EQ(StaffChromas(), (std::vector<int>{c, c, 23, 30, 33}));
}

TEST_F(PianoTest, NothingIsCopiedWithoutATheme) {
  AskQuestion(0, 12, 1, 2, 4);
  const std::vector<int> before = StaffChromas();
  PressKey(19);
  EXPECT_EQ(StaffChromas(), before);
}

// Through the program: real start-up, mouse events and timer ticks.
class PianoProgramTest : public PianoTest {
 protected:
  void SetUp() override {
    PianoTest::SetUp();
    StartUp();
  }
  void Send(EventKind kind, int data = 0, int x = 0, int y = 0) {
    gui::Dispatch(gui::Event{kind, App().MainCanvas, data, x, y});
  }
  void Tick() {
    clock_.Advance(50);
    gui::Dispatch(gui::Event{EventKind::TimerTick, gui::kNone, 0, 0, 0});
  }
  // The sample names cued on the audio output, in order.
  std::vector<std::string> Cued() const {
    std::vector<std::string> out;
    for (const audio::AudioCall& c : audio_.Log())
      if (c.kind == audio::AudioCall::Kind::Cue) out.push_back(c.sound);
    return out;
  }
  draw::Framebuffer Frame() {
    PaintCanvas();
    return gui::FrameOf(App().MainCanvas);
  }
};

TEST_F(PianoProgramTest, AClickOnAKeySoundsItsSampleTheMomentItIsPressed) {
  audio_.ClearLog();
  const auto [x, y] = KeyPoint(19);
  Send(EventKind::MouseMove, 0, x, y);
  Send(EventKind::MouseDown, 1, x, y);
  // The keyboard reads the press as it comes: the note is queued for now,
  // and the queue's next look (the fine timer, here a tick) starts it.
  EXPECT_EQ(StartedNotes(), std::vector<int>{19});
  Tick();
  ASSERT_EQ(Cued().size(), 1u);
  Tick();
  ASSERT_EQ(Cued().size(), 1u) << "held, the key sounds once";
  EXPECT_NE(Cued()[0].find("19.ogg"), std::string::npos) << Cued()[0];
  Send(EventKind::MouseUp, 1, x, y);
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(Cued().size(), 1u);
  EXPECT_TRUE(KeysDown().empty());
}

TEST_F(PianoProgramTest, TheMonochordTakesTheMouseWhenItIsTheInstrument) {
  Entry().InstrumentChoice = 1;
  const auto [x, y] = KeyPoint(20);  // (452, 606): on the string as well
  Send(EventKind::MouseMove, 0, x, y);
  Send(EventKind::MouseDown, 1, x, y);
  Tick();
  EXPECT_TRUE(KeysDown().empty());
  // (452 - 50 - 9) div 22 + 8, sounded at the press.
  ASSERT_EQ(Cued().size(), 1u);
  EXPECT_NE(Cued()[0].find("25.ogg"), std::string::npos) << Cued()[0];
}

TEST_F(PianoProgramTest, APressedKeyIsDrawnWithItsPiecesWhereTheKeyLies) {
  SetDisplay({.instrument = true});
  const draw::Framebuffer up = Frame();
  const PianoState& st = Piano();
  struct Case {
    int note;
    const draw::Image* first;
    int x1, y1;
    const draw::Image* second;
    int x2, y2;
  };
  // left = 50 + 21 X + Xadd, col = 50 + 21 X; PianoY 500.
  const Case cases[] = {
      {0, st.Clinksdown.get(), 197, 568, st.CFdown3.get(), 218, 644},  // lowest C: X 7, Xadd 1
      {17, st.CFdown4.get(), 407, 568, st.CFdown3.get(), 428, 644},    // F: X 17, Xadd 1
      {16, st.EHdown4.get(), 385, 568, st.EHdown3.get(), 407, 568},    // E: X 16, Xadd 0
      {14, st.EHdown4.get(), 362, 568, st.CFdown3.get(), 386, 644},    // D: X 15, Xadd -2
      {13, st.SchwarzDown2.get(), 360, 568, nullptr, 0, 0},            // C#: X 14, Xadd 13
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    for (KlavierTyp& k : Piano().PianoKeys) k.On = 0;
    Key(c.note).On = 1;
    const draw::Framebuffer down = Frame();
    ASSERT_NE(c.first, nullptr);
    EXPECT_EQ(testing::MismatchesOfImageOver(up, down, *c.first, c.x1, c.y1), 0);
    if (c.second) {
      EXPECT_EQ(testing::MismatchesOfImageOver(up, down, *c.second, c.x2, c.y2), 0);
    }
    // The pieces darken the key somewhere.
    int changed = 0;
    for (int y = 568; y < 700; ++y)
      for (int x = c.x1; x < c.x1 + c.first->Width(); ++x)
        if (!testing::Near(up.Pixel(x, y), down.Pixel(x, y), 0)) ++changed;
    EXPECT_GT(changed, 100);
  }
}

TEST_F(PianoProgramTest, MarkedKeysAreTintedInTheirAlphas) {
  SetDisplay({.instrument = true});
  const draw::Framebuffer plain = Frame();
  testing::SetTheme(0);
  Entry().MarkLimit = 3;
  KlavierTyp::AddMark(14, 1);  // D, the reference
  KlavierTyp::AddMark(18, 0);  // F#
  KlavierTyp::AddMark(19, 0);  // G
  const draw::Framebuffer marked = Frame();
  const draw::Rgba red{222, 55, 0, 255};
  struct Probe {
    int x, y;
    double alpha;  // 0: untouched
  };
  // D (X 15, Xadd -2): left 363, col 365; F# (X 17, Xadd 13): left 420; G (X 18, Xadd -2): left 426, col 428.
  const Probe probes[] = {
      {380, 600, 0.4},  // D's narrow upper rectangle (left + 12 .. + 21)
      {370, 670, 0.4},  // D's lower rectangle (col + 4 .. + 23)
      {374, 600, 0.0},  // left of D's upper rectangle: a black key's edge
      {425, 600, 0.3},  // F#: left + 3 .. + 15
      {440, 600, 0.2},  // G upper rectangle: 438 .. 447
      {440, 690, 0.2},  // G lower rectangle: 432 .. 451, 644 .. 694
      {440, 696, 0.0},  // below it
      {410, 670, 0.0},  // F (unmarked)
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    const draw::Rgba expected =
        p.alpha > 0 ? testing::Over(red, plain.Pixel(p.x, p.y), p.alpha) : plain.Pixel(p.x, p.y);
    EXPECT_TRUE(testing::Near(marked.Pixel(p.x, p.y), expected, 1))
        << testing::Str(marked.Pixel(p.x, p.y)) << " vs " << testing::Str(expected);
  }
}

TEST_F(PianoProgramTest, TheKeyboardIsDrawnOnlyWhileItIsTheInstrumentAndShown) {
  const int x = 300, y = 680;  // the white key G
  SetDisplay({.instrument = false});
  EXPECT_EQ(testing::Str(Frame().Pixel(x, y)), "44,55,88");
  SetDisplay({.instrument = true});
  EXPECT_GT(Frame().Pixel(x, y).r, 200);                         // ivory
  EXPECT_NE(testing::Str(Frame().Pixel(600, 520)), "44,55,88");  // the keyboard's top panel
  Entry().InstrumentChoice = 1;
  EXPECT_EQ(testing::Str(Frame().Pixel(600, 520)), "44,55,88");  // above the monochord
}

}  // namespace
}  // namespace zelvio
