// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded resource archive, read from memory with minizip.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvio::streams {

// The archive the program was built with.
std::string_view EmbeddedArchiveBytes();

// A ZIP archive held in memory. Entry names are matched without regard to
// ASCII letter case.
class MemoryArchive {
 public:
  explicit MemoryArchive(std::string_view zipBytes);
  // False when the bytes are not a readable ZIP archive.
  bool Valid() const { return valid_; }
  // The entry's bytes, or nothing when it is missing or cannot be read.
  std::optional<std::string> Read(std::string_view entry) const;
  bool Contains(std::string_view entry) const;
  // Entry names as stored, in archive order.
  const std::vector<std::string>& Entries() const { return names_; }

 private:
  std::string_view bytes_;
  bool valid_ = false;
  std::vector<std::string> names_;
};

// Registers an archive under a name, so that "ZIP::Incbin::" + name + "//"
// + entry opens its entries. Registering a name again replaces it.
void RegisterArchive(const std::string& name, std::string_view zipBytes);
const MemoryArchive* FindArchive(std::string_view name);

}  // namespace zelvio::streams
