// SPDX-License-Identifier: GPL-3.0-or-later
// The monochord: its fret segments, one sound per press on the string, entry
// through the keyboard's marks, the external MIDI keyboard, and frames drawn
// with the real images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "config/ini.h"
#include "config/localisation.h"
#include "entry/entry_state.h"
#include "exercises/practice_state.h"
#include "platform/gui/gui.h"
#include "screen/screen_state.h"
#include "sound/midi.h"
#include "test_exercise_double.h"
#include "test_instrument_support.h"

namespace zelvio {
namespace {

constexpr int kMonoX = MonoChord::MonoX, kMonoY = MonoChord::kMonoTop;

class MonoChordTest : public testing::InstrumentTest {
 protected:
  void SetUp() override {
    InstrumentTest::SetUp();
    Entry().InstrumentChoice = 1;
  }
  // One tick as the main loop runs it for the monochord: the MIDI poll's
  // consumer first, then the mouse check.
  void MonoTick() {
    clock_.Advance(50);
    MonoChord::CheckFromExternesMidi();
    MonoChord::Check();
  }
  void PressString(int x, int y = kMonoY + 50, int left = 1, int right = 0) {
    Mouse(x, y, left, right);
    MonoTick();
  }
};

TEST_F(MonoChordTest, ThePressedSegmentGivesTheNote) {
  struct Case {
    int dx, dy;
    int note;  // -1: nothing
  };
  const Case cases[] = {
      {13, 50, 8},   {12, 50, -1},                  // the string starts at MonoX + 13
      {30, 50, 8},   {31, 50, 9},                   // (dx - 9) div 22 + 8
      {400, 50, 25}, {645, 50, 36}, {646, 50, -1},  // and ends at MonoX + 645
      {400, 10, 25}, {400, 9, -1},                  // the band from MonoY + 10 ...
      {400, 88, 25}, {400, 89, -1},                 // ... to MonoY + 88
  };
  for (const Case& c : cases) {
    ClearQueue();
    Mono().HeldNote = 0;
    PressString(kMonoX + c.dx, kMonoY + c.dy);
    if (c.note < 0)
      EXPECT_TRUE(StartedNotes().empty()) << c.dx << "," << c.dy;
    else
      EXPECT_EQ(StartedNotes(), std::vector<int>{c.note}) << c.dx << "," << c.dy;
    Release();
    MonoTick();
  }
  // Every note of the string has its segment, 22 pixels apart.
  for (int n = 8; n <= 36; ++n) {
    ClearQueue();
    PressString(kMonoX + 9 + 22 * (n - 8) + 11);
    EXPECT_EQ(StartedNotes(), std::vector<int>{n});
    Release();
    MonoTick();
  }
}

TEST_F(MonoChordTest, APressSoundsLikeAKeyAndEntersItsNote) {
  AskQuestion(2, 12, 3, 4, 2);
  Noten::ErrorCheckAn(3);
  PressString(kMonoX + 9 + 22 * 8 + 5);  // note 16
  EXPECT_EQ(Starts(), std::vector<std::string>{"16/80/500"});
  EXPECT_EQ(Playback().SoundQueue.front()->Zeit, clock_.Millis());
  EXPECT_EQ(Entry().PressedNote, 16);
  EXPECT_EQ(MarksHead(), (std::vector<int>{12, 16, 0, 0, 0}));
  EXPECT_EQ(MarkedNotes(), (std::vector<int>{12, 16}));
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 23, 17, 17}));
  EXPECT_EQ(Staff().NotesList[2].ErrorCheck, 0);
}

TEST_F(MonoChordTest, TheLeftmostSegmentSoundsButReachesNeitherKeysNorStaff) {
  AskQuestion(1, 12, 1, 2, 4);
  PressString(kMonoX + 20);
  EXPECT_EQ(StartedNotes(), std::vector<int>{8});
  EXPECT_EQ(Entry().Marks[1], 8);
  EXPECT_EQ(MarkedNotes(), std::vector<int>{12});
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 17}));
}

TEST_F(MonoChordTest, HoldingTheButtonSoundsOncePerPress) {
  PressString(kMonoX + 400);
  for (int i = 0; i < 10; ++i) MonoTick();
  EXPECT_EQ(StartedNotes(), std::vector<int>{25});
  // Moving along the string with the button held does not pluck again.
  PressString(kMonoX + 200);
  PressString(kMonoX + 500);
  EXPECT_EQ(StartedNotes(), std::vector<int>{25});
  // A new press does.
  Release();
  MonoTick();
  PressString(kMonoX + 500);
  EXPECT_EQ(StartedNotes(), (std::vector<int>{25, 30}));
  // So does coming back onto the string with the button held.
  PressString(kMonoX + 500, kMonoY + 100);
  PressString(kMonoX + 500);
  EXPECT_EQ(StartedNotes(), (std::vector<int>{25, 30, 30}));
}

TEST_F(MonoChordTest, EitherButtonPlucks) {
  PressString(kMonoX + 400, kMonoY + 50, 0, 1);
  EXPECT_EQ(StartedNotes(), std::vector<int>{25});
}

// The external keyboard through the fake MIDI system and the real tick.
class ExternalKeyboardTest : public MonoChordTest {
 protected:
  void SetUp() override {
    MonoChordTest::SetUp();
    Entry().InstrumentChoice = 0;  // the external keyboard works with either instrument
    midi_.inPorts = {"Keys"};
    MIDI::StartUp();
  }
  void Send(std::vector<unsigned char> bytes) {
    midi_.inputs.at(0)->incoming.push_back(midi::Bytes(bytes.begin(), bytes.end()));
  }
  void Tick() {
    clock_.Advance(50);
    TickUpdate();
  }
};

TEST_F(ExternalKeyboardTest, NoteOnsAboveVelocityOneFromAnyChannelAreEntered) {
  struct Case {
    std::vector<unsigned char> bytes;
    int note;  // -1: ignored
  };
  const Case cases[] = {
      {{0x90, 60, 1}, -1},                           // velocity 1
      {{0x90, 60, 0}, -1},                           // note-off written as a note-on
      {{0x80, 60, 64}, -1},                          // note-off
      {{0xB0, 64, 127}, -1},                         // control change
      {{0x90, 60, 2}, 12},   {{0x95, 62, 100}, 14},  // channel 6
      {{0x9F, 84, 127}, 36},
  };
  for (const Case& c : cases) {
    AskQuestion(2, 9, 3, 4, 2);
    ClearQueue();
    Send(c.bytes);
    Tick();
    if (c.note < 0) {
      EXPECT_TRUE(StartedNotes().empty()) << int(c.bytes[0]) << " " << int(c.bytes[2]);
      EXPECT_EQ(MarkedNotes(), std::vector<int>{9});
      EXPECT_EQ(Entry().PressedNote, 0);
    } else {
      EXPECT_EQ(Starts(), std::vector<std::string>{std::to_string(c.note) + "/80/500"});
      EXPECT_EQ(MarkedNotes(), (std::vector<int>{9, c.note}));
      EXPECT_EQ(Entry().PressedNote, c.note);
      EXPECT_EQ(Staff().NotesList[1].ChromaPos, Noten::ChromaVonMidi(c.note));
    }
  }
}

TEST_F(ExternalKeyboardTest, OneMessageIsTakenPerTick) {
  AskQuestion(2, 12, 3, 4, 2);
  Send({0x90, 64, 90});
  Send({0x90, 67, 90});
  Send({0x80, 64, 0});
  Tick();
  EXPECT_EQ(MarksHead(), (std::vector<int>{12, 16, 0, 0, 0}));
  Tick();
  EXPECT_EQ(MarksHead(), (std::vector<int>{12, 16, 19, 0, 0}));
  Tick();
  EXPECT_EQ(MarksHead(), (std::vector<int>{12, 16, 19, 0, 0}));
  EXPECT_EQ(MIDI::IsAnyMessage(), 0);
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 23, 27, 17}));
}

TEST_F(ExternalKeyboardTest, WhatIsNoNoteDoesNotHoldUpTheNoteBehindIt) {
  AskQuestion(2, 12, 3, 4, 2);
  Send({0x80, 60, 0});
  Send({0xB0, 64, 127});
  Send({0x90, 62, 0});
  Send({0x90, 64, 90});
  Tick();
  EXPECT_EQ(Entry().PressedNote, 16);
  EXPECT_EQ(MIDI::IsAnyMessage(), 0);
}

// A keyboard sending MIDI clock while twenty keys are played, through the
// port as the library takes it (its queue of 100) and the program's own
// ticks: every note is entered, in order.
TEST_F(ExternalKeyboardTest, AKeyboardSendingClockLosesNoNote) {
  for (const int clocksPerSecond : {48, 200}) {
    ResetSoundState();
    IniClass::Schreiben("", "MIDI", "MidiInDevice", "Keys");  // the port chosen by name
    midi_.inputs.clear();
    MIDI::StartUp();
    MIDI::Receive();  // the port opens at the first poll
    testing::FakePortLog& port = *midi_.inputs.at(0);
    std::vector<int> played, entered;
    for (int ms = 0; ms < 10000; ++ms) {
      if (ms * clocksPerSecond / 1000 != (ms + 1) * clocksPerSecond / 1000) port.Arrive({0xF8});
      if (ms % 1000 == 500) port.Arrive({0xFE});  // active sensing
      const int press = ms / 450, at = ms % 450;
      if (press < 20 && at == 100) {
        AskQuestion(2, 12, 3, 4, 2);
        played.push_back(press % 25 + 5);
        port.Arrive({0x90, static_cast<unsigned char>(played.back() + 48), 90});
      }
      if (press < 20 && at == 300) port.Arrive({0x80, static_cast<unsigned char>(played.back() + 48), 0});
      clock_.Advance(1);
      if (ms % 50 == 49) {
        TickUpdate();
        if (Entry().PressedNote != 0) entered.push_back(Entry().PressedNote);
      }
    }
    EXPECT_EQ(entered.size(), 20u) << clocksPerSecond;
    EXPECT_EQ(entered, played) << clocksPerSecond;
    EXPECT_EQ(port.dropped, 0) << clocksPerSecond;
  }
}

TEST_F(ExternalKeyboardTest, TheFineTimerEntersANoteBetweenTicks) {
  AskQuestion(2, 12, 3, 4, 2);
  Tick();
  Send({0x90, 64, 90});
  clock_.Advance(10);
  FineTickUpdate();
  EXPECT_EQ(Entry().PressedNote, 16);
  EXPECT_EQ(MarksHead(), (std::vector<int>{12, 16, 0, 0, 0}));
}

TEST_F(ExternalKeyboardTest, NotesOutsideTheKeyboardAreRecordedAndQueuedButNotShown) {
  AskQuestion(1, 12, 1, 2, 4);
  Send({0x90, 40, 100});  // note -8
  Tick();
  EXPECT_EQ(Entry().Marks[1], -8);
  EXPECT_EQ(MarkedNotes(), std::vector<int>{12});
  EXPECT_EQ(StartedNotes(), std::vector<int>{-8});
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 17}));
  // The queue runs it without a sample and goes on.
  Tick();
  EXPECT_TRUE(StartedNotes().empty());
}

TEST_F(ExternalKeyboardTest, AnExternalNoteSoundsOnTheAudioOutput) {
  FillSamples();
  audio_.ClearLog();
  Send({0x90, 67, 100});
  Tick();
  Tick();
  std::vector<std::string> cued;
  for (const audio::AudioCall& c : audio_.Log())
    if (c.kind == audio::AudioCall::Kind::Cue) cued.push_back(c.sound);
  EXPECT_EQ(cued, std::vector<std::string>{"s19"});
}

TEST_F(ExternalKeyboardTest, AnExternalNoteIsDrawnAsAMarkOnTheKeyboardAndTheStaff) {
  StartUp();
  SetDisplay({.buttons = true, .answerButtons = true, .instrument = true, .staff = true});
  AskQuestion(1, 12, 1, 2, 4);
  Tick();
  const draw::Framebuffer before = gui::FrameOf(App().MainCanvas);
  Send({0x90, 64, 100});  // E, note 16
  Tick();
  const draw::Framebuffer after = gui::FrameOf(App().MainCanvas);
  // E (X 16, Xadd 0): upper rectangle from x 398, 11 wide; lower from x 390, 19 wide.
  const draw::Rgba red{222, 55, 0, 255};
  for (const auto& [x, y] : {std::pair{402, 600}, std::pair{395, 670}})
    EXPECT_TRUE(testing::Near(after.Pixel(x, y), testing::Over(red, before.Pixel(x, y), 0.2), 1))
        << x << "," << y << ": " << testing::Str(after.Pixel(x, y));
  EXPECT_EQ(testing::Str(after.Pixel(396, 600)), testing::Str(before.Pixel(396, 600)));
  // The staff's second note moved from C up to E.
  EXPECT_EQ(StaffChromas(), (std::vector<int>{17, 23}));
}

// Answers from a MIDI keyboard without a port that opens: the start screen
// says so, as it does for a microphone that cannot listen.
struct MidiNoticeCase {
  std::vector<std::string> ports;
  bool refuseOpen;
  const char* signalIn;
  bool told;
};

class MidiNoticeTest : public testing::SoundTest, public ::testing::WithParamInterface<MidiNoticeCase> {};

TEST_P(MidiNoticeTest, AMissingMidiInputIsToldOnTheStartScreen) {
  const MidiNoticeCase& c = GetParam();
  midi_.inPorts = c.ports;
  midi_.refuseOpen = c.refuseOpen;
  IniClass::Schreiben("", "MIDI", "SignalIn", c.signalIn);
  StartUp();
  const std::string notice = LocalizeString("{{MidiInNoDevice}} {{Phrase4}}");
  EXPECT_NE(notice.find("MIDI"), std::string::npos) << notice;
  EXPECT_EQ(App().Notice == notice, c.told) << App().Notice;
  EXPECT_EQ(MIDI::InputOpen(), !c.ports.empty() && !c.refuseOpen && c.signalIn == std::string("1"));
}

INSTANTIATE_TEST_SUITE_P(Ports, MidiNoticeTest,
                         ::testing::Values(MidiNoticeCase{{}, false, "1", true},         // no port at all
                                           MidiNoticeCase{{"Keys"}, true, "1", true},    // one that does not open
                                           MidiNoticeCase{{"Keys"}, false, "1", false},  // one that opens
                                           MidiNoticeCase{{}, false, "0", false}));      // not asked for

// Frames drawn by the program with the real images.
class MonoChordFrameTest : public MonoChordTest {
 protected:
  void SetUp() override {
    MonoChordTest::SetUp();
    StartUp();
    Entry().InstrumentChoice = 1;
    SetDisplay({.instrument = true});
  }
  draw::Framebuffer Frame() {
    PaintCanvas();
    return gui::FrameOf(App().MainCanvas);
  }
};

TEST_F(MonoChordFrameTest, TheBoardTheMarksAndTheStringOverThem) {
  const draw::Image& board = *Mono().BoardImage;
  const draw::Framebuffer plain = Frame();
  EXPECT_EQ(testing::Str(plain.Pixel(kMonoX + 200, kMonoY + 20)), testing::Str(board.Pixel(200, 20)));
  EXPECT_EQ(testing::Str(plain.Pixel(kMonoX + 600, kMonoY + 100)), testing::Str(board.Pixel(600, 100)));
  testing::SetTheme(1);  // the question's first note is the exercise's reference
  zelvio::Question().QuestionNote1 = 12;
  Entry().MarkLimit = 3;
  KlavierTyp::AddMark(12, 1);
  KlavierTyp::AddMark(16, 0);
  const draw::Framebuffer marked = Frame();
  const draw::Rgba brown{122, 55, 0, 255};
  // Note n's mark: x from MonoX - 163 + 22 n, 18 wide; y from MonoY + 11, 76 high.
  struct Probe {
    int x, y;
    double alpha;
  };
  const Probe probes[] = {
      {151, 561, 0.5},  {168, 636, 0.5},   // note 12, the question's first note
      {239, 580, 0.33}, {256, 580, 0.33},  // note 16
      {238, 580, 0.0},  {257, 580, 0.0},  {245, 560, 0.0}, {245, 637, 0.0},
  };
  for (const Probe& p : probes) {
    const draw::Rgba under = board.Pixel(p.x - kMonoX, p.y - kMonoY);
    const draw::Rgba expected = p.alpha > 0 ? testing::Over(brown, under, p.alpha) : under;
    EXPECT_TRUE(testing::Near(marked.Pixel(p.x, p.y), expected, 1))
        << p.x << "," << p.y << ": " << testing::Str(marked.Pixel(p.x, p.y)) << " vs " << testing::Str(expected);
  }
  // The string (MonoX + 11, MonoY + 41) lies over the marks: its opaque row shows unchanged.
  const draw::Image& string = *Mono().StringImage;
  EXPECT_EQ(testing::Str(marked.Pixel(245, kMonoY + 42)), testing::Str(string.Pixel(245 - kMonoX - 11, 1)));
  EXPECT_EQ(testing::Str(marked.Pixel(160, kMonoY + 42)), testing::Str(string.Pixel(160 - kMonoX - 11, 1)));
}

TEST_F(MonoChordFrameTest, TheShadowFallsRightOfAndBelowTheBoard) {
  const draw::Framebuffer fb = Frame();
  EXPECT_LT(fb.Pixel(kMonoX + 686, kMonoY + 50).b, 108);  // on the panel
  EXPECT_EQ(testing::Str(fb.Pixel(kMonoX + 800, kMonoY + 50)), "64,75,108");
  EXPECT_LT(fb.Pixel(kMonoX + 300, kMonoY + 114).b, 88);  // on the background
  // Any other instrument choice draws neither instrument.
  Entry().InstrumentChoice = 2;
  const draw::Framebuffer none = Frame();
  EXPECT_EQ(testing::Str(none.Pixel(kMonoX + 686, kMonoY + 50)), "64,75,108");
  EXPECT_EQ(testing::Str(none.Pixel(kMonoX + 300, kMonoY + 50)), "44,55,88");
}

}  // namespace
}  // namespace zelvio
