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

// One scheduled event.
class SoundTyp {
 public:
  std::int64_t Zeit = 0;      // due time, milliseconds of sys::Millis()
  int Ton = 0;                // note number + 36; 0 sounds nothing
  int Volume = 0;             // 1..127 starts a note; 0 or less is a note-off / fade step
  int Kanal = 0;              // MIDI channel 1..16
  int Lang = 0;               // duration in ms; >= 1 makes a note start schedule its own end
  int Message = 0;            // follow-up action run when due; 0 none
  audio::ChannelRef Channel;  // the audio channel the note plays on
  float Vol2 = 0.0f;          // channel volume of an audio fade step

  // 1 while the queue holds any event, else 0.
  static int IsBussy();
  // Appends an event with exactly these values (note the argument order). Returns 0.
  static int AddSound(std::int64_t zeit, int ton, int kanal, int volume, int lang, int message,
                      audio::ChannelRef channel, float vol2);
  // Runs every event whose time has passed, in the order they were added.
  static void CheckListe();
  // Cancels every event with Lang > 0 (notes not yet started).
  static void ResetListe();
  // Reads SignalOut from the settings; on MIDI, starts the facade and sends
  // the stored program on channels 1 to 4.
  static void StartUp();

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

// The follow-up actions live in the exercises, which are built on top of
// this layer; they install them here.
struct SoundMessageHooks {
  std::function<void(int neu, int delay)> PresentInterval = nullptr;
  std::function<void(int neu, int delay)> PresentChord = nullptr;
  std::function<void(int neu)> PresentMelody = nullptr;
  std::function<void(int mode)> SetControlButtons = nullptr;
};
// Returns the hooks installed before.
SoundMessageHooks SetSoundMessageHooks(SoundMessageHooks hooks);

// Message 3: the next question of the current theme; 5: control buttons on.
void HandleSoundMessage(int number);

}  // namespace zelvio
