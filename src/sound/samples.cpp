// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/samples.h"

#include <vector>

#include "config/paths.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"

namespace zelvio {
namespace {

constexpr int kNotes = 37;
constexpr const char* kFallbackInstrument = "Piano";

std::string SamplePath(const std::string& instrument, int note) {
  return Paths().ResourcePrefix + instrument + std::to_string(note) + ".ogg";
}

}  // namespace

SampleTable& Samples() { return sys::Context().Get<SampleTable>(); }

int LoadInstrument(const std::string& name) {
  // Only the first file is tried: an instrument whose later files are
  // missing keeps those slots silent.
  const std::string instrument = streams::FileExists(SamplePath(name, 0)) ? name : kFallbackInstrument;
  std::vector<std::string> paths;
  for (int i = 0; i < kNotes; ++i) paths.push_back(SamplePath(instrument, i));
  std::vector<audio::SoundRef> sounds = audio::LoadSounds(paths);
  // Channels still sounding hold their own reference to the old samples.
  SampleTable& table = Samples();
  for (int i = 0; i < kNotes; ++i) table[static_cast<std::size_t>(i)] = std::move(sounds[static_cast<std::size_t>(i)]);
  return 0;
}

}  // namespace zelvio
