// SPDX-License-Identifier: GPL-3.0-or-later
// The silent backend: plays nothing, writes down what it was asked to play.
#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/system/system.h"

namespace zelvio::audio {
namespace {

class RecordedSound : public Sound {
 public:
  RecordedSound(const std::string& name, const Pcm& pcm) : Sound(name, pcm) {}
};

}  // namespace

class RecordingBackend::RecordedChannel : public Channel {
 public:
  RecordedChannel(RecordingBackend* owner, int id, SoundRef sound)
      : Channel(id), owner_(owner), sound_(std::move(sound)) {}

  void SetVolume(float volume) override {
    if (owner_) owner_->Record({AudioCall::Kind::Volume, sys::Millis(), Id(), sound_->Name(), volume});
  }
  void Resume() override { ResumeAt(-1); }
  void ResumeAt(std::int64_t plannedMillis) override {
    if (!owner_) return;
    if (resumedAt_ < 0) resumedAt_ = sys::Millis();
    owner_->Record({AudioCall::Kind::Resume, sys::Millis(), Id(), sound_->Name(), 0.0f, plannedMillis});
  }
  // As long as the sample would still be heard, had it been played.
  bool Sounding() const {
    if (resumedAt_ < 0 || sound_->Rate() <= 0) return false;
    const auto lengthMs = static_cast<std::int64_t>(sound_->Frames() * 1000 / static_cast<std::size_t>(sound_->Rate()));
    return sys::Millis() < resumedAt_ + lengthMs;
  }
  // The backend is going away: calls made later through a kept reference do nothing.
  void Detach() { owner_ = nullptr; }

 private:
  RecordingBackend* owner_;
  SoundRef sound_;
  std::int64_t resumedAt_ = -1;
};

RecordingBackend::RecordingBackend(std::string name, std::size_t capacity)
    : name_(std::move(name)), capacity_(std::max<std::size_t>(capacity, 1)) {}

RecordingBackend::~RecordingBackend() {
  for (auto& c : channels_) c->Detach();
}

SoundRef RecordingBackend::CreateSound(const std::string& name, Pcm pcm) {
  // Only the length matters here; the samples themselves are dropped.
  return std::make_shared<RecordedSound>(name, pcm);
}

ChannelRef RecordingBackend::Cue(const SoundRef& sound) {
  Reclaim();
  auto channel = std::make_shared<RecordedChannel>(this, nextId_++, sound);
  channels_.push_back(channel);
  Record({AudioCall::Kind::Cue, sys::Millis(), channel->Id(), sound->Name(), 0.0f});
  return channel;
}

int RecordingBackend::LiveChannels() {
  Reclaim();
  return static_cast<int>(channels_.size());
}

void RecordingBackend::Record(AudioCall call) {
  if (log_.size() >= capacity_) log_.pop_front();
  log_.push_back(std::move(call));
}

void RecordingBackend::Reclaim() {
  // A channel nobody refers to any more can only still matter while it sounds.
  std::erase_if(channels_, [](const std::shared_ptr<RecordedChannel>& c) {
    if (c.use_count() > 1 || c->Sounding()) return false;
    c->Detach();
    return true;
  });
}

}  // namespace zelvio::audio
