// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/mdi.h"
#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "entry/entry_state.h"
#include "entry/monochord.h"
#include "entry/piano_keyboard.h"
#include "entry/staff.h"
#include "exercises/answer_log.h"
#include "exercises/exercise.h"
#include "exercises/scoring.h"
#include "platform/gui/gui.h"
#include "platform/streams/streams.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "sound/audio_input.h"
#include "sound/midi.h"
#include "sound/samples.h"
#include "sound/sound_devices.h"
#include "windows/info_window.h"
#include "windows/lesson_browser.h"
#include "windows/lesson_wizard.h"
#include "windows/statistics_window.h"

namespace zelvio {
std::string FormatLastStart() {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const sys::LocalTime t = sys::Now();
  const int m = (t.month >= 1 && t.month <= 12) ? t.month - 1 : 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d %s %04d %02d:%02d:%02d", t.day, kMonths[m], t.year, t.hour, t.minute, t.second);
  return buf;
}

void LoadResources() {
  ResourceState& r = Resources();
  r.ButtonImage = LoadArchiveImage("ButtonM.png");
  r.ButtonHighImage = LoadArchiveImage("ButtonHoch.png");
  r.Smileys[1] = LoadArchiveImage("SmilyLacht.png");
  r.Smileys[0] = LoadArchiveImage("SmilyNeutralB.png");
  r.Smileys[2] = LoadArchiveImage("SmilyTraurig.png");
  r.Smileys[3] = LoadArchiveImage("SmilyHeilig.png");
  r.PianoChoiceImage = LoadArchiveImage("WahlKlavier.png");
  r.ScaleChoiceImage = LoadArchiveImage("WahlScala.png");
  r.SmallButtonImage = LoadArchiveImage("20Button.png");
  r.MessageFont = LoadArchiveFont("arial.ttf", 24, true);
  r.LabelFont = LoadArchiveFont("arial.ttf", 18, true);
  r.ButtonFont = LoadArchiveFont("ariblk.ttf", 19, true);
  r.DigitFont = LoadArchiveFont("Digital Readout Upright.ttf", 70, false);
  r.KeyFont = LoadArchiveFont("arial.ttf", 12, true);
  if (!App().SoundsLater) LoadSounds();
}

void LoadSounds() {
  if (App().SoundsLoaded) return;
  App().SoundsLoaded = true;
  // Without a sound device the program runs on silently.
  if (App().SoundsLater) OpenDefaultAudioOutput();
  if (const std::string device = IniClass::Lesen("", "MIDI", "AudioOutDevice"); !device.empty())
    SwitchAudioOutput(device);
  LoadInstrument(IniClass::Lesen("", "MIDI", "AudioInstrument"));
  sys::Trace("startup: sounds ready after " + std::to_string(static_cast<int>(sys::ProcessAgeMs())) + " ms");
}

void SetMainTitle() {
  const ProgramIdentity& id = Identity();
  gui::SetText(App().MainWindow, "ZELVIO {{Ear training}} " + id.Version + " ");
}

void StartUp() {
  if (App().Started) return;
  App().Started = true;
  // Steps 1-2 (archive, toolkit) are done by the caller.
  gui::SetEventSink(&HandleEvent);
  gui::SetLocaliser([](const std::string& t) { return LocalizeString(t); });
  // 3: collections exist empty (they are program-wide objects).
  // 4-6: identity, folders, resource prefix.
  Identity().AppTitle = "Zelvio";
  SetUpPaths();
  Paths().ResourcePrefix = kResourcePrefix;
  // Saves cut short by a crash or a kill leave their temporary files behind.
  streams::RemoveStaleTempFiles(Paths().DataFolder);
  // 7: first-run provisioning.
  ProvisionDataFolder();
  // 8: the start time; the first write of a run.
  IniClass::Schreiben("", "Allgemein", "LastStart", FormatLastStart());
  MarkRunStart();  // the statistics' "this run"
  // 9-10: language slots, then the current language.
  LoadLanguageSlot(0, "english");
  LoadLanguageSlot(1, "deutsch");
  LoadLanguageSlot(2, "czech");
  LoadLanguageSlot(3, "new");
  SetCurrentLanguage(LanguageIndex());
  // 11: images, fonts, samples, on the audio output the student chose (the
  // program's samples follow its first frame).
  LoadResources();
  // 12: main window and menu, ending in the stored language.
  MDI::FormLoad();
  InfoFenster::FormLoad();  // 13: the information window, hidden
  // 14: the lesson file for the current language.
  RefreshLessonFile();
  // 15: the lesson browser and the exercise creation wizard.
  LektionenBrowser::FormLoad();
  LektionenAssistent::FormLoad();
  StatisticsWindow::FormLoad();
  // 16: the title.
  SetMainTitle();
  // 17: the answer buttons and the control buttons 30-34; the playback
  // queue's follow-up messages reach the exercises and the control buttons.
  CreateButtonSet(30, 30);
  InstallQueueMessageSink();
  // 18: the staff.
  Noten::CreateIt(450, 280, 330, 200);
  // 19: the keyboard (which loads the shadow the message box uses too) and the monochord.
  KlavierTyp::Create();
  MonoChord::Create();
  // 20: the input instrument.
  Entry().InstrumentChoice = IniClass::ValueIn("", "Allgemein", "Instrument", 0, 1);  // piano or monochord
  // 21: the tick.
  gui::StartTimer(20);  // the fine timer runs while notes are queued (KeepFineTimer)
  // The MIDI ports the settings ask for (output, and input for answers).
  ReapplyMidiOutput();
  // The microphone, when answers are sung or played into it; when it cannot
  // listen the start screen says why (the settings window offers the rest).
  AudioInput::Apply();
  if (!AudioInput::Problem().empty()) App().Notice = LocalizeString(AudioInput::Problem() + " {{Phrase4}}");
  // So does a MIDI keyboard chosen for the answers without a port that opens.
  if (IniClass::Value("", "MIDI", "SignalIn") == 1 && !MIDI::InputReady())
    App().Notice = LocalizeString("{{MidiInNoDevice}} {{Phrase4}}");
  // 22-24.
  EndExercise();
  SetDisplay({.buttons = false, .answerButtons = false, .instrument = false, .staff = false});
  sys::SeedRandom(static_cast<std::uint64_t>(sys::Millis()));
  LayoutWindow();
  // Where the student left off.
  MDI::RestorePlace();
}

}  // namespace zelvio
