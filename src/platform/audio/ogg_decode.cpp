// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis decoding from bytes in memory, through libvorbisfile's callbacks.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/audio/audio.h"

namespace zelvio::audio {
namespace {

// A cursor over the caller's bytes; the read and seek callbacks keep pos within bytes.size().
struct MemoryReader {
  std::string_view bytes;
  std::size_t pos = 0;
};

std::size_t ReadCallback(void* out, std::size_t size, std::size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  // Guards the division by size below.
  if (size == 0) return 0;
  const std::size_t want = size * count;
  // Only whole elements are copied: with size 4, count 10 and 6 bytes left, n is 4 and one element
  // is returned.
  const std::size_t n = std::min(want, r->bytes.size() - r->pos) / size * size;
  std::memcpy(out, r->bytes.data() + r->pos, n);
  r->pos += n;
  return n / size;
}

// A target before the start or past the end fails with -1 and leaves pos as it was.
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  ogg_int64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<ogg_int64_t>(r->pos); break;
    case SEEK_END: base = static_cast<ogg_int64_t>(r->bytes.size()); break;
    default: return -1;
  }
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(r->bytes.size())) return -1;
  r->pos = static_cast<std::size_t>(target);
  return 0;
}

long TellCallback(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->pos); }

// Samples come out in the host's byte order, ready to copy into int16s.
constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;

}  // namespace

std::optional<Pcm> DecodeOggVorbis(std::string_view bytes) {
  MemoryReader reader{bytes, 0};
  // There is no close callback because the bytes belong to the caller, so ov_clear has nothing of
  // theirs to close.
  const ov_callbacks callbacks{ReadCallback, SeekCallback, nullptr, TellCallback};
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return std::nullopt;

  Pcm pcm;
  if (const vorbis_info* info = ov_info(&file, -1)) {
    pcm.channels = info->channels;
    pcm.rate = static_cast<int>(info->rate);
  }
  // A stream whose later links change format is not a sample we can play.
  const bool singleFormat = ov_streams(&file) == 1;
  // Only mono or stereo at a positive rate passes, the two formats the OpenAL backend uploads.
  if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate <= 0 || !singleFormat) {
    ov_clear(&file);
    return std::nullopt;
  }
  const ogg_int64_t total = ov_pcm_total(&file, -1);
  // The total counts frames, so the sample count is frames times channels; a negative total (an
  // error) skips the reservation.
  if (total > 0) pcm.samples.reserve(static_cast<std::size_t>(total) * static_cast<std::size_t>(pcm.channels));

  char buffer[16384];
  int section = 0;
  bool failed = false;
  for (;;) {
    // Word 2 and signed 1 ask for 16-bit signed samples; n is the number of bytes written, or a
    // negative error code.
    const long n = ov_read(&file, buffer, sizeof buffer, kBigEndian, /*word=*/2, /*sgned=*/1, &section);
    if (n == 0) break;
    if (n == OV_HOLE) continue;  // a gap in the data: skip it, keep the rest
    if (n < 0) {
      failed = true;
      break;
    }
    // Because n counts bytes, 4096 bytes append 2048 interleaved samples.
    const std::size_t count = static_cast<std::size_t>(n) / sizeof(std::int16_t);
    const std::size_t at = pcm.samples.size();
    pcm.samples.resize(at + count);
    std::memcpy(pcm.samples.data() + at, buffer, count * sizeof(std::int16_t));
  }
  ov_clear(&file);
  // A stream that gives no samples counts as undecodable, just like a read error.
  if (failed || pcm.samples.empty()) return std::nullopt;
  return pcm;
}

}  // namespace zelvio::audio
