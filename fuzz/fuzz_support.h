// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the fuzz targets: a private scratch folder in memory and
// a way to cut one input into several strings.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zelvio::fuzzing {

// A folder of this process, on tmpfs where there is one: the targets save
// files on every input and must not wait for a disk.
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/zelvio-fuzz-XXXXXX");
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern + "/";
  }();
  return folder;
}

// Splits the input at each "\n--\n": the parts a target reads as separate
// strings (file content, section, key, value, ...). Missing parts are empty.
inline std::vector<std::string> Parts(const std::uint8_t* data, size_t size, size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    const auto sep = rest.find("\n--\n");
    if (sep == std::string_view::npos) break;
    parts.emplace_back(rest.substr(0, sep));
    rest.remove_prefix(sep + 4);
  }
  parts.emplace_back(rest);
  parts.resize(count);
  return parts;
}

inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace zelvio::fuzzing
