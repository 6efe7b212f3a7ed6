// SPDX-License-Identifier: GPL-3.0-or-later
// The playback queue: when events fall due, in which order they run, what a
// note start does on the MIDI and on the audio output, the fade, the cancel
// rule and the follow-up messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "config/ini.h"
#include "test_sound_support.h"

namespace zelvio {
namespace {

using testing::SoundTest;

class QueueTest : public SoundTest {
 protected:
  void UseMidiOutput() {
    midi_.outPorts = {"Synth"};
    Playback().SignalOut = 1;
    MIDI::StartUp();
  }
  void UseAudioOutput() {
    FillSamples();
    Playback().SignalOut = 0;
  }
  // A message event as the exercises schedule it, delay ms from now.
  void Schedule(QueueMessage message, int delay) {
    SoundTyp::AddSound({.Zeit = Now() + delay, .Kanal = 0, .Message = message});
  }
  // A note start as the players add it.
  void Note(std::int64_t zeit, int ton, int volume, int lang, int message = 0) {
    SoundTyp::AddSound(
        {.Zeit = zeit, .Ton = ton, .Volume = volume, .Lang = lang, .Message = static_cast<QueueMessage>(message)});
  }
  // The audio calls as rows "time kind channel detail", times from `start`.
  std::vector<std::string> AudioRows(std::int64_t start) const {
    std::vector<std::string> rows;
    for (const audio::AudioCall& c : audio_.Log()) {
      char buf[96];
      switch (c.kind) {
        case audio::AudioCall::Kind::Cue:
          std::snprintf(buf, sizeof buf, "%lld cue #%d %s", static_cast<long long>(c.time - start), c.channel,
                        c.sound.c_str());
          break;
        case audio::AudioCall::Kind::Volume:
          std::snprintf(buf, sizeof buf, "%lld vol #%d %.4f", static_cast<long long>(c.time - start), c.channel,
                        c.volume);
          break;
        case audio::AudioCall::Kind::Resume:
          std::snprintf(buf, sizeof buf, "%lld play #%d", static_cast<long long>(c.time - start), c.channel);
          break;
      }
      rows.emplace_back(buf);
    }
    return rows;
  }
};

TEST_F(QueueTest, AddSoundStoresItsArgumentsInTheirOwnOrder) {
  FillSamples();
  const audio::ChannelRef channel = audio::CueSound(Samples()[3]);
  EXPECT_EQ(SoundTyp::AddSound({.Zeit = 1234,
                                .Ton = 50,
                                .Kanal = 3,
                                .Volume = 90,
                                .Lang = 400,
                                .Message = static_cast<QueueMessage>(7),
                                .Channel = channel,
                                .Vol2 = 0.5f}),
            0);
  ASSERT_EQ(Playback().SoundQueue.size(), 1u);
  const SoundTyp& e = *Playback().SoundQueue.front();
  EXPECT_EQ(e.Zeit, 1234);
  EXPECT_EQ(e.Ton, 50);
  EXPECT_EQ(e.Kanal, 3);
  EXPECT_EQ(e.Volume, 90);
  EXPECT_EQ(e.Lang, 400);
  EXPECT_EQ(static_cast<int>(e.Message), 7);
  EXPECT_EQ(e.Channel, channel);
  EXPECT_FLOAT_EQ(e.Vol2, 0.5f);

  const SoundTyp fresh;
  EXPECT_EQ(fresh.Zeit + fresh.Ton + fresh.Kanal + fresh.Volume + fresh.Lang + static_cast<int>(fresh.Message), 0);
  EXPECT_EQ(fresh.Channel, nullptr);
  EXPECT_EQ(fresh.Vol2, 0.0f);
}

TEST_F(QueueTest, AnEventIsDueOnlyOnceTheClockHasPassedItsTime) {
  UseMidiOutput();
  const std::int64_t t = Now() + 100;
  Note(t, 60, 80, 0);
  struct Step {
    std::int64_t clock;
    const char* sent;
  };
  const Step steps[] = {{t - 50, ""}, {t - 1, ""}, {t, ""}, {t + 1, "90 48 50"}, {t + 2, "90 48 50"}};
  for (const Step& s : steps) {
    TickAt(s.clock);
    EXPECT_EQ(midi_.SentText(), s.sent) << "clock Zeit" << (s.clock - t);
  }
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

TEST_F(QueueTest, EventsRunInTheOrderTheyWereAddedNotInTimeOrder) {
  UseMidiOutput();
  const std::int64_t t = Now();
  Note(t + 20, 60, 80, 0);
  Note(t + 10, 62, 80, 0);
  Note(t + 500, 64, 80, 0);  // not yet due: stays, and keeps its place
  Note(t + 15, 65, 80, 0);
  TickAt(t + 30);
  EXPECT_EQ(midi_.SentText(), "90 48 50|90 4a 50|90 4d 50");
  EXPECT_EQ(QueueRows(t), std::vector<std::string>{"500 64 1 80 0 0"});
}

// A clock that moves one millisecond every time it is read.
class TickingClock : public sys::Clock {
 public:
  explicit TickingClock(std::int64_t start) : now_(start) {}
  std::int64_t Millis() override { return now_++; }

 private:
  std::int64_t now_;
};

TEST_F(QueueTest, TheClockIsReadAnewForEveryEvent) {
  UseMidiOutput();
  // Both events are due at 5000. Read once, a clock at 5000 runs neither;
  // read per event, the second read (5001) runs the second one.
  Note(5000, 60, 80, 0);
  Note(5000, 62, 80, 0);
  TickingClock clock(5000);
  sys::InstallClock(&clock);
  SoundTyp::CheckListe();
  sys::InstallClock(&clock_);
  EXPECT_EQ(midi_.SentText(), "90 4a 50");
  ASSERT_EQ(Playback().SoundQueue.size(), 1u);
  EXPECT_EQ(Playback().SoundQueue.front()->Ton, 60);
}

TEST_F(QueueTest, MidiNoteEndsLangAfterItsPlannedTimeNotAfterItsStart) {
  UseMidiOutput();
  const std::int64_t t = Now() + 100;
  Note(t, 60, 100, 500);
  TickAt(t + 40);  // started 40 ms late
  EXPECT_EQ(midi_.SentText(), "90 48 64");
  EXPECT_EQ(QueueRows(t), std::vector<std::string>{"500 60 1 0 0 0"});
  TickAt(t + 500);
  EXPECT_EQ(midi_.SentText(), "90 48 64");
  TickAt(t + 501);
  EXPECT_EQ(midi_.SentText(), "90 48 64|90 48 00");
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

TEST_F(QueueTest, AnEndEventThatIsAlreadyDueRunsInTheSamePass) {
  UseMidiOutput();
  const std::int64_t t = Now();
  Note(t, 60, 80, 5);
  Note(t, 64, 80, 50);
  TickAt(t + 20);
  // The first note's end (due at t + 5) was appended and run in this pass;
  // the second one's (t + 50) waits.
  EXPECT_EQ(midi_.SentText(), "90 48 50|90 4c 50|90 48 00");
  EXPECT_EQ(QueueRows(t), std::vector<std::string>{"50 64 1 0 0 0"});
}

TEST_F(QueueTest, AMidiNoteOfLengthZeroIsNeverEnded) {
  UseMidiOutput();
  const std::int64_t t = Now();
  Note(t, 60, 80, 0);
  TickAt(t + 1);
  TickAt(t + 100000);
  EXPECT_EQ(midi_.SentText(), "90 48 50");
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

TEST_F(QueueTest, ARepeatedNoteQueuedBeforeTheOldEndIsCutByIt) {
  UseMidiOutput();
  const std::int64_t t = Now();
  Note(t, 60, 80, 100);
  Note(t + 100, 60, 80, 100);
  TickAt(t + 1);
  // The first note's end (t + 100) now sits behind the second note-on.
  TickAt(t + 101);
  EXPECT_EQ(midi_.SentText(), "90 48 50|90 48 50|90 48 00");
  TickAt(t + 201);
  EXPECT_EQ(midi_.SentText(), "90 48 50|90 48 50|90 48 00|90 48 00");
}

TEST_F(QueueTest, AnAudioNoteCuesItsSampleAtItsVelocityThenFadesFromThreeQuartersOfItsLength) {
  UseAudioOutput();
  const std::int64_t t = Now();
  Note(t, 36 + 24, 80, 500);
  TickAt(t + 1);
  const double v = 80 / 127.0;
  char start[64];
  std::snprintf(start, sizeof start, "1 vol #1 %.4f", v);
  std::vector<std::string> expected = {"1 cue #1 s24", start, "1 play #1"};
  ASSERT_EQ(Playback().SoundQueue.size(), 21u);
  for (int i = 0; i < 21; ++i) {
    const SoundTyp& step = *Playback().SoundQueue[static_cast<std::size_t>(i)];
    EXPECT_EQ(step.Zeit, t + 375 + 20 * i) << i;
    EXPECT_EQ(step.Ton, 60);
    EXPECT_EQ(step.Volume, 0);
    EXPECT_EQ(step.Lang, 0);
    EXPECT_EQ(static_cast<int>(step.Message), 0);
    EXPECT_NEAR(step.Vol2, v * std::pow(0.9, i), 1e-6) << i;
  }
  // Run each fade step on its own tick and check the volume it sets.
  for (int i = 0; i < 21; ++i) {
    TickAt(t + 375 + 20 * i + 1);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d vol #1 %.4f", 375 + 20 * i + 1, v * std::pow(0.9, i));
    expected.emplace_back(buf);
  }
  EXPECT_EQ(AudioRows(t), expected);
  // The last step leaves about 12 % of the start volume; nothing stops the sample.
  EXPECT_NEAR(audio_.Log().back().volume, v * 0.1216, 1e-4);
  // The note is resumed with its planned time, so the device can keep the plan's spacing.
  EXPECT_EQ(audio_.Log()[2].planned, t);
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

TEST_F(QueueTest, TheFadeStartsAtThreeTimesLangDivFour) {
  UseAudioOutput();
  struct Case {
    int lang;
    int firstStep;
  };
  for (const Case c : {Case{500, 375}, Case{250, 186}, Case{7, 3}, Case{3, 0}, Case{1, 0}, Case{1000, 750}}) {
    ResetSoundState();
    FillSamples();
    // Run the start directly: a step due at once would otherwise run in the same pass.
    const std::int64_t t = Now();
    Note(t, 40, 127, c.lang);
    Playback().SoundQueue.front()->WorkOne();
    ASSERT_EQ(Playback().SoundQueue.size(), 22u) << c.lang;
    EXPECT_EQ(Playback().SoundQueue[1]->Zeit - t, c.firstStep) << c.lang;
    EXPECT_EQ(Playback().SoundQueue.back()->Zeit - t, c.firstStep + 400) << c.lang;
  }
}

TEST_F(QueueTest, EveryAudioNoteGetsItsOwnChannelAndFadeStepsKeepItAfterTheStartIsGone) {
  UseAudioOutput();
  const std::int64_t t = Now();
  Note(t, 48, 100, 400);
  Note(t, 48, 50, 400);  // the same note again overlaps on a channel of its own
  TickAt(t + 1);
  ASSERT_EQ(Playback().SoundQueue.size(), 42u);
  const audio::ChannelRef first = Playback().SoundQueue[0]->Channel;
  const audio::ChannelRef second = Playback().SoundQueue[21]->Channel;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->Id(), second->Id());
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(Playback().SoundQueue[static_cast<std::size_t>(i)]->Channel, first);
    EXPECT_EQ(Playback().SoundQueue[static_cast<std::size_t>(21 + i)]->Channel, second);
  }
  TickAt(t + 2000);
  int firstVolumes = 0, secondVolumes = 0;
  for (const audio::AudioCall& c : audio_.Log()) {
    if (c.kind != audio::AudioCall::Kind::Volume) continue;
    if (c.channel == first->Id()) ++firstVolumes;
    if (c.channel == second->Id()) ++secondVolumes;
  }
  EXPECT_EQ(firstVolumes, 22);  // the start volume and 21 steps
  EXPECT_EQ(secondVolumes, 22);
}

TEST_F(QueueTest, IsBussyStaysOneUntilTheLastFadeStepHasRun) {
  UseAudioOutput();
  const std::int64_t t = Now();
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
  Note(t, 40, 80, 500);
  EXPECT_EQ(SoundTyp::IsBussy(), 1);
  TickAt(t + 1);
  EXPECT_EQ(SoundTyp::IsBussy(), 1);
  TickAt(t + 375 + 400);  // the last step is due at t + 775: not yet
  EXPECT_EQ(SoundTyp::IsBussy(), 1);
  TickAt(t + 776);
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

TEST_F(QueueTest, NotesWithoutASampleAreSkippedOnTheAudioOutput) {
  UseAudioOutput();
  Samples()[5] = nullptr;  // a slot whose file was missing
  const std::int64_t t = Now();
  // Ton - 36 = slot: below 0, an empty slot, beyond 36, at the table's end and beyond it.
  for (int ton : {1, 35, 41, 73, 134, 135, 500}) Note(t, ton, 80, 100);
  Note(t, 36 + 36, 80, 0);  // the highest sampled note still sounds
  TickAt(t + 1);
  TickAt(t + 1000);
  EXPECT_EQ(AudioRows(t), (std::vector<std::string>{"1 cue #1 s36", "1 vol #1 0.6299", "1 play #1"}));
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

TEST_F(QueueTest, AnEndEventDueAfterTheSwitchToAudioIsIgnored) {
  UseMidiOutput();
  FillSamples();
  const std::int64_t t = Now();
  Note(t, 60, 80, 500);
  TickAt(t + 1);
  Playback().SignalOut = 0;
  TickAt(t + 600);
  EXPECT_EQ(midi_.SentText(), "90 48 50");
  EXPECT_TRUE(audio_.Log().empty());
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

TEST_F(QueueTest, FadeStepsDueAfterTheSwitchToMidiAreIgnored) {
  UseAudioOutput();
  midi_.outPorts = {"Synth"};
  MIDI::StartUp();
  const std::int64_t t = Now();
  Note(t, 60, 80, 500);
  TickAt(t + 1);
  const std::size_t audioCalls = audio_.Log().size();
  Playback().SignalOut = 1;
  Note(t + 100, 62, 80, 100);  // a new note does go to MIDI
  TickAt(t + 2000);
  EXPECT_EQ(audio_.Log().size(), audioCalls);
  EXPECT_EQ(midi_.SentText(), "90 4a 50|90 4a 00");
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

TEST_F(QueueTest, ResetListeDropsNotesNotYetStartedAndKeepsEndsFadesAndMessages) {
  // What message 5 made of the control buttons, as the exercises' sink does.
  std::vector<int> controlModes;
  SetQueueMessageSink([&](QueueMessage m) {
    if (m == QueueMessage::ControlsOn) controlModes.push_back(0);
  });
  for (int output : {1, 0}) {
    SCOPED_TRACE(output == 1 ? "MIDI" : "audio");
    ResetSoundState();
    audio_.ClearLog();
    midi_.outputs.clear();
    controlModes.clear();
    if (output == 1)
      UseMidiOutput();
    else
      UseAudioOutput();
    const std::int64_t t = Now();
    // A chord as the chord player lays it out upwards: the bass and the root
    // at 0 (message 5 on the bass), then 250, 500, 750.
    Note(t, 36, 80, 1000, 5);
    Note(t, 48, 50, 250);
    Note(t + 250, 52, 80, 250);
    Note(t + 500, 55, 80, 250);
    Note(t + 750, 60, 80, 250);
    Schedule(QueueMessage::ControlsOn, 3000);
    TickAt(t + 300);  // bass, root and the second note have started
    SoundTyp::ResetListe();
    // What is left are ends, fade steps and the message: nothing with a length.
    ASSERT_FALSE(Playback().SoundQueue.empty());
    for (const auto& e : Playback().SoundQueue) EXPECT_EQ(e->Lang, 0) << e->Zeit - t << " " << e->Ton;
    TickAt(t + 10000);
    EXPECT_EQ(SoundTyp::IsBussy(), 0);
    // The bass note's message ran when it started; the message-only event
    // survived the reset.
    EXPECT_EQ(controlModes, (std::vector<int>{0, 0}));
    if (output == 1) {
      // Three notes started, three ended, nothing else sounded.
      EXPECT_EQ(midi_.SentText(), "90 30 50|90 3c 32|90 40 50|90 3c 00|90 30 00|90 40 00");
    } else {
      int cues = 0, volumes = 0;
      for (const audio::AudioCall& c : audio_.Log()) {
        cues += c.kind == audio::AudioCall::Kind::Cue;
        volumes += c.kind == audio::AudioCall::Kind::Volume;
      }
      EXPECT_EQ(cues, 3);
      EXPECT_EQ(volumes, 3 * 22);  // each started note still fades
    }
  }
}

TEST_F(QueueTest, ResetListeDropsTheMessageOfANoteThatHadNotStarted) {
  // What message 5 made of the control buttons, as the exercises' sink does.
  std::vector<int> controlModes;
  SetQueueMessageSink([&](QueueMessage m) {
    if (m == QueueMessage::ControlsOn) controlModes.push_back(0);
  });
  UseAudioOutput();
  const std::int64_t t = Now();
  Note(t + 100, 50, 80, 500, 5);
  Schedule(QueueMessage::ControlsOn, 200);
  SoundTyp::ResetListe();
  EXPECT_EQ(QueueRows(t), std::vector<std::string>{"200 0 0 0 0 5"});
  TickAt(t + 1000);
  EXPECT_EQ(controlModes, std::vector<int>{0});
  EXPECT_TRUE(audio_.Log().empty());
}

TEST_F(QueueTest, EveryMessageGoesToTheOneSinkOnceWhenDue) {
  std::vector<int> calls;
  SetQueueMessageSink([&](QueueMessage m) { calls.push_back(static_cast<int>(m)); });
  for (int message : {3, 5, 1, 4, 99}) {
    calls.clear();
    Schedule(static_cast<QueueMessage>(message), 10);
    TickAt(Now() + 5);
    EXPECT_TRUE(calls.empty()) << "message " << message << " before it is due";
    TickAt(Now() + 6);
    TickAt(Now() + 1);
    EXPECT_EQ(calls, std::vector<int>{message});
  }
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

TEST_F(QueueTest, AMessageOnANoteRunsAfterTheNoteStartedAndMayAddToTheQueue) {
  UseMidiOutput();
  std::vector<std::string> seen;
  // The next question is laid out from inside the message, as the exercises do.
  SetQueueMessageSink([&](QueueMessage m) {
    if (m != QueueMessage::NextQuestion) return;
    seen.push_back(midi_.SentText());
    Note(Now(), 24 + 36, 80, 500);
    Note(Now(), 24 + 36, 80, 500);
  });
  const std::int64_t t = Now();
  Note(t, 60, 80, 0, 3);
  clock_.Set(t + 1);
  SoundTyp::CheckListe();
  EXPECT_EQ(seen, std::vector<std::string>{"90 48 50"});
  // Added at t + 1 with delay 0, the new notes are not due in the same millisecond.
  EXPECT_EQ(midi_.SentText(), "90 48 50");
  TickAt(t + 2);
  EXPECT_EQ(midi_.SentText(), "90 48 50|90 48 50|90 48 50");
}

TEST_F(QueueTest, ResetListeFromInsideAMessageDoesNotDisturbThePass) {
  UseMidiOutput();
  SetQueueMessageSink([&](QueueMessage m) {
    if (m == QueueMessage::ControlsOn) SoundTyp::ResetListe();
  });
  const std::int64_t t = Now();
  Note(t, 60, 80, 100);
  Schedule(QueueMessage::ControlsOn, 0);  // runs in the same pass and cancels what has not started
  Note(t, 64, 80, 100);
  Note(t + 50, 67, 80, 100);
  clock_.Set(t + 10);
  SoundTyp::CheckListe();
  EXPECT_EQ(midi_.SentText(), "90 48 50");
  EXPECT_EQ(QueueRows(t), std::vector<std::string>{"100 60 1 0 0 0"});
}

TEST_F(QueueTest, StartUpReadsSignalOutAndSendsTheProgramOnChannelsOneToFour) {
  midi_.outPorts = {"Synth"};
  struct Case {
    const char* signalOut;
    const char* program;
    int expectedSignalOut;
    const char* sent;
  };
  const Case cases[] = {
      {"1", "19", 1, "c0 13 00|c1 13 00|c2 13 00|c3 13 00"},
      {"1", "", 1, "c0 00 00|c1 00 00|c2 00 00|c3 00 00"},
      {"0", "19", 0, ""},
      {"", "19", 0, ""},
      // Neither output: read as the audio output, as a missing key is.
      {"2", "19", 0, ""},
      {"2147483647", "19", 0, ""},
      // A program the settings window does not offer is none.
      {"1", "200", 1, "c0 00 00|c1 00 00|c2 00 00|c3 00 00"},
  };
  for (const Case& c : cases) {
    ResetSoundState();
    midi_.outputs.clear();
    IniClass::Schreiben("", "MIDI", "SignalOut", c.signalOut);
    IniClass::Schreiben("", "MIDI", "MidiInstrument", c.program);
    SoundTyp::StartUp();
    EXPECT_EQ(Playback().SignalOut, c.expectedSignalOut) << c.signalOut;
    EXPECT_EQ(midi_.SentText(), c.sent) << c.signalOut;
    // The MIDI objects exist only once MIDI was asked for.
    EXPECT_EQ(midi_.outputs.size(), c.expectedSignalOut == 1 ? 1u : 0u) << c.signalOut;
  }
}

// Against the steady clock: the fine poll waits for a note that is due
// within its horizon, so the note starts in this poll rather than the next.
TEST(WaitForDueNote, WaitsUntilANoteWithinTheHorizonIsDue) {
  ResetSoundState();
  sys::InstallClock(nullptr);
  const std::int64_t zeit = sys::Millis() + 3;
  SoundTyp::AddSound({.Zeit = zeit, .Ton = 60, .Volume = 80});
  WaitForDueNote(6);
  EXPECT_GT(sys::Millis(), zeit);
  ResetSoundState();
}

TEST_F(QueueTest, StartUpFallsBackToAudioWhenTheMidiOutputCannotPlay) {
  IniClass::Schreiben("", "MIDI", "SignalOut", "1");
  struct Case {
    const char* what;
    std::vector<std::string> ports;
    bool refuse;
  };
  const Case cases[] = {{"no port", {}, false}, {"a port that does not open", {"Synth"}, true}};
  for (const Case& c : cases) {
    ResetSoundState();
    midi_.outPorts = c.ports;
    midi_.refuseOpen = c.refuse;
    SoundTyp::StartUp();
    EXPECT_EQ(Playback().SignalOut, 0) << c.what;
    EXPECT_EQ(IniClass::Lesen("", "MIDI", "SignalOut"), "1") << c.what << ": the student's choice is kept";
  }
}

TEST_F(QueueTest, MidiAnswersOpenTheInputWhateverTheOutputIs) {
  midi_.inPorts = {"Keys 1", "Keys 2"};
  IniClass::Schreiben("", "MIDI", "SignalOut", "0");
  IniClass::Schreiben("", "MIDI", "MidiInDevice", "Keys 2");
  SoundTyp::StartUp();
  EXPECT_TRUE(midi_.inputs.empty()) << "keyboard answers need no MIDI";

  IniClass::Schreiben("", "MIDI", "SignalIn", "1");
  SoundTyp::StartUp();
  ASSERT_EQ(midi_.inputs.size(), 1u);
  EXPECT_EQ(Playback().SignalOut, 0);
  midi_.inputs.back()->incoming.push_back({0x90, 60, 100});
  MIDI::Receive();
  EXPECT_EQ(midi_.inputs.back()->openPort, 1);
  EXPECT_EQ(MIDI::GetNextMessage().Note, 60);
}

}  // namespace
}  // namespace zelvio
