// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an instrument sample file for measuring: every channel as float
// samples straight from the Ogg Vorbis decoder, finer than the program's
// 16-bit decode. Apart from sample_analysis.h, which must build without
// libvorbisfile for the render script.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zelvio::analysis {

struct SampleFile {
  bool ok = false;  // false: missing, not Ogg Vorbis, or corrupt
  int channels = 0;
  long rate = 0;
  std::vector<std::vector<float>> data;  // one vector per channel
};

inline SampleFile ReadSampleFile(const std::string& path) {
  SampleFile s;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return s;
  const vorbis_info* info = ov_info(&vf, -1);
  s.channels = info->channels;
  s.rate = info->rate;
  s.data.resize(static_cast<std::size_t>(s.channels));
  int section = 0;
  for (;;) {
    float** buf = nullptr;
    const long n = ov_read_float(&vf, &buf, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return s;  // a corrupt stream: ok stays false
    }
    if (n == 0) break;
    for (int c = 0; c < s.channels; ++c) {
      std::vector<float>& channel = s.data[static_cast<std::size_t>(c)];
      channel.insert(channel.end(), buf[c], buf[c] + n);
    }
  }
  ov_clear(&vf);
  s.ok = true;
  return s;
}

}  // namespace zelvio::analysis
