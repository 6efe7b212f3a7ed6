// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/playback_queue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "config/ini.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "sound/audio_input.h"
#include "sound/midi.h"
#include "sound/samples.h"

namespace zelvio {
namespace {

constexpr int kMidiOutput = 1;
constexpr int kMidiInput = 1;  // "SignalIn": answers come from the MIDI input
// The settings window offers General MIDI programs 0 to 87.
constexpr int kLastGmProgram = 87;
constexpr int kMidiNoteOffset = 12;  // MIDI note = Ton + 12
constexpr int kFadeSteps = 21;
constexpr int kFadeStepMs = 20;
constexpr double kFadeFactor = 0.9;
// How long a note still sounds after its length: the fade on the audio
// output, a synthesiser's release on the MIDI output.
constexpr int kReleaseMs = 500;

struct SinkState {
  QueueMessageSink sink;
};

// Drops the events a pass has run or cancelled, once no pass is walking the list.
void CompactQueue() {
  PlaybackState& s = Playback();
  if (s.passDepth > 0) return;
  std::erase_if(s.SoundQueue, [](const std::unique_ptr<SoundTyp>& e) { return !e->Pending(); });
}

}  // namespace

PlaybackState& Playback() { return sys::Context().Get<PlaybackState>(); }

int SoundTyp::IsBussy() {
  const auto& q = Playback().SoundQueue;
  return std::any_of(q.begin(), q.end(), [](const std::unique_ptr<SoundTyp>& e) { return e->Pending(); }) ? 1 : 0;
}

int SoundTyp::AddSound(const NoteEvent& event) {
  auto e = std::make_unique<SoundTyp>();
  e->Zeit = event.Zeit;
  e->Ton = event.Ton;
  e->Kanal = event.Kanal;
  e->Volume = event.Volume;
  e->Lang = event.Lang;
  e->Message = event.Message;
  e->Channel = event.Channel;
  e->Vol2 = event.Vol2;
  Playback().SoundQueue.push_back(std::move(e));
  return 0;
}

void SoundTyp::CheckListe() {
  PlaybackState& s = Playback();
  ++s.passDepth;
  // By index: WorkOne may append events, which this same pass then examines.
  for (std::size_t i = 0; i < s.SoundQueue.size(); ++i) {
    SoundTyp* e = s.SoundQueue[i].get();
    if (!e->Pending()) continue;
    if (e->Zeit < sys::Millis()) {
      e->WorkOne();
      e->done_ = true;
    }
  }
  --s.passDepth;
  CompactQueue();
}

void SoundTyp::ResetListe() {
  for (auto& e : Playback().SoundQueue)
    if (e->Lang > 0) e->done_ = true;
  CompactQueue();
}

void SoundTyp::DropMessages(QueueMessage message) {
  for (auto& e : Playback().SoundQueue)
    if (e->Lang == 0 && e->Message == message) e->done_ = true;
  CompactQueue();
}

bool SoundTyp::Unheard() { return Playback().SignalOut != kMidiOutput && audio::OutputMissing(); }

void SoundTyp::StartUp() {
  PlaybackState& s = Playback();
  s.SignalOut = IniClass::ValueIn("", "MIDI", "SignalOut", 0, kMidiOutput);
  // Answers from a MIDI keyboard need the input port whatever the output is.
  const bool midiAnswers = IniClass::Value("", "MIDI", "SignalIn") == kMidiInput;
  if (s.SignalOut != kMidiOutput && !midiAnswers) return;
  MIDI::StartUp();
  if (s.SignalOut != kMidiOutput) return;
  if (!MIDI::OutputReady()) {
    // No port to play on: the notes go to the audio output rather than nowhere.
    s.SignalOut = 0;
    return;
  }
  const int program = IniClass::ValueIn("", "MIDI", "MidiInstrument", 0, kLastGmProgram);
  for (int channel = 1; channel <= 4; ++channel) MIDI::SendProgrammChange(channel, program);
}

void SoundTyp::WorkOne() {
  // A microphone in the room hears the program's notes: the audio input
  // hears nothing until they have died away.
  if (Ton >= 1 && Volume >= 1) AudioInput::HoldUntil(Zeit + std::max(Lang, 0) + kReleaseMs);
  if (Ton >= 1) {
    if (Playback().SignalOut == kMidiOutput) {
      // A control step that holds an audio channel is a fade step of a note
      // started on the audio output before the switch: nothing to end here.
      const bool audioFadeStep = Volume < 1 && Channel;
      if (!audioFadeStep) {
        MIDI::SendNote(Kanal, Ton + kMidiNoteOffset, Volume);
        // The end is measured from the planned time, not from now.
        if (Lang >= 1) AddSound({.Zeit = Zeit + Lang, .Ton = Ton, .Kanal = Kanal});
      }
    } else {
      SpielKlang();
      if (Lang >= 1) {
        const double v = Volume / 127.0;
        const std::int64_t t0 = Zeit + 3 * (Lang / 4);
        for (int i = 0; i < kFadeSteps; ++i)
          AddSound({.Zeit = t0 + kFadeStepMs * i,
                    .Ton = Ton,
                    .Kanal = Kanal,
                    .Channel = Channel,
                    .Vol2 = static_cast<float>(v * std::pow(kFadeFactor, i))});
      }
    }
  }
  if (Message != QueueMessage::None) HandleSoundMessage(Message);
}

void SoundTyp::SpielKlang() {
  if (Volume >= 1) {
    // Notes outside the sampled range have no sample and stay silent.
    const int slot = Ton - kTonOffset;
    const SampleTable& samples = Samples();
    const audio::SoundRef sound =
        slot >= 0 && slot < static_cast<int>(samples.size()) ? samples[static_cast<std::size_t>(slot)] : nullptr;
    Channel = audio::CueSound(sound);
    audio::SetChannelVolume(Channel, static_cast<float>(Volume / 127.0));
    audio::ResumeChannelAt(Channel, Zeit);
  } else {
    // A note-off meant for the MIDI output has no channel and is ignored.
    audio::SetChannelVolume(Channel, Vol2);
  }
}

void WaitForDueNote(int horizonMs) {
  std::optional<std::int64_t> next;
  for (const auto& e : Playback().SoundQueue)
    if (e->Pending() && e->Ton >= 1 && e->Volume >= 1 && (!next || e->Zeit < *next)) next = e->Zeit;
  if (!next) return;
  // Due once the clock has passed Zeit, that is from Zeit + 1 on.
  const std::int64_t wait = *next + 1 - sys::Millis();
  if (wait > 0 && wait <= horizonMs) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

QueueMessageSink SetQueueMessageSink(QueueMessageSink sink) {
  std::swap(sys::Context().Get<SinkState>().sink, sink);
  return sink;
}

void HandleSoundMessage(QueueMessage message) {
  const QueueMessageSink& sink = sys::Context().Get<SinkState>().sink;
  if (sink) sink(message);
}

}  // namespace zelvio
