// SPDX-License-Identifier: GPL-3.0-or-later
// The note playback queue: every sound the program makes is a timed event
// that the queue starts once its time has come, on the MIDI output or on the
// audio output as `SignalOut` says at that moment. Events may carry a message
// number that triggers a follow-up action (the next question, the control
// buttons).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"

namespace zelvio {

// The queue's Ton of a note: note number + 36 (note 0 is the piano's lowest C).
inline constexpr int kTonOffset = 36;

// What an event makes happen besides its sound, once due. The numbers are
// those the exercises have always scheduled.
enum class QueueMessage { None = 0, NextQuestion = 3, ControlsOn = 5 };

// One event to schedule; the fields are AddSound's arguments.
struct NoteEvent {
  std::int64_t Zeit = 0;  // due time, milliseconds of sys::Millis()
  int Ton = 0;            // note number + kTonOffset; 0 sounds nothing
  int Kanal = 1;          // MIDI channel 1..16
  int Volume = 0;         // 1..127 starts a note; 0 or less is a note-off / fade step
  int Lang = 0;           // duration in ms; >= 1 makes a note start schedule its own end
  QueueMessage Message = QueueMessage::None;
  audio::ChannelRef Channel;  // the audio channel of a fade step
  float Vol2 = 1.0f;          // channel volume of an audio fade step
};

// One scheduled event.
class SoundTyp {
 public:
  std::int64_t Zeit = 0;                      // due time, milliseconds of sys::Millis()
  int Ton = 0;                                // note number + 36; 0 sounds nothing
  int Volume = 0;                             // 1..127 starts a note; 0 or less is a note-off / fade step
  int Kanal = 0;                              // MIDI channel 1..16
  int Lang = 0;                               // duration in ms; >= 1 makes a note start schedule its own end
  QueueMessage Message = QueueMessage::None;  // follow-up action run when due
  audio::ChannelRef Channel;                  // the audio channel the note plays on
  float Vol2 = 0.0f;                          // channel volume of an audio fade step

  // 1 while the queue holds any event, else 0.
  static int IsBussy();
  // Appends an event with exactly these values. Returns 0.
  static int AddSound(const NoteEvent& event);
  // Runs every event whose time has passed, in the order they were added.
  static void CheckListe();
  // Cancels every event with Lang > 0 (notes not yet started).
  static void ResetListe();
  // Cancels the follow-up messages of one kind not yet run.
  static void DropMessages(QueueMessage message);
  // Reads SignalOut from the settings; on MIDI, starts the facade and sends
  // the stored program on channels 1 to 4.
  static void StartUp();
  // True while the notes go to the audio output and it has no device: they
  // are played, but nobody hears them.
  static bool Unheard();

  // Runs this event (it has fallen due).
  void WorkOne();
  // The audio half of WorkOne.
  void SpielKlang();

  // False once a pass has run or cancelled the event (it is removed when the pass ends).
  bool Pending() const { return !done_; }

 private:
  bool done_ = false;  // run or cancelled during a pass; removed when the pass ends
};

struct PlaybackState {
  // Pending events in the order they were added.
  std::vector<std::unique_ptr<SoundTyp>> SoundQueue;
  // 1 = notes go to the MIDI output, anything else = the audio output.
  int SignalOut = 0;
  int passDepth = 0;  // CheckListe passes running (a message may lead back into the queue)
};
PlaybackState& Playback();

// Sleeps until the earliest pending note start falls due, if that is at most
// horizonMs away. The fine timer calls it before CheckListe, so a note starts
// within about a millisecond of its time instead of anywhere in the timer's
// period; the main thread never waits longer than horizonMs.
void WaitForDueNote(int horizonMs);

// Where the events' messages go: the exercises, built on top of this
// layer, install the one sink. Returns the sink installed before.
using QueueMessageSink = std::function<void(QueueMessage)>;
QueueMessageSink SetQueueMessageSink(QueueMessageSink sink);

// Hands a due event's message to the sink.
void HandleSoundMessage(QueueMessage message);

}  // namespace zelvio
