// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streams/archive.h"
#include "platform/system/context.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

extern "C" {
// Bytes and length of the built-in archive, supplied from outside this file when the program is
// linked.
extern const char zelvio_archive_data[];
extern const unsigned long long zelvio_archive_size;
}

namespace zelvio::streams {
namespace {

// minizip reads through these callbacks from a span of memory.
struct MemoryFile {
  // A view of the archive and a read position, one for each open by minizip.
  std::string_view bytes;
  ZPOS64_T pos = 0;
};

// Opaque points at an Unzip's bytes view, and each open starts at position 0; CloseMem deletes
// what this allocates.
voidpf OpenMem(voidpf opaque, const void*, int) { return new MemoryFile{*static_cast<std::string_view*>(opaque), 0}; }

uLong ReadMem(voidpf, voidpf stream, void* buf, uLong size) {
  auto* f = static_cast<MemoryFile*>(stream);
  if (f->pos >= f->bytes.size()) return 0;
  // Reads are clamped to what remains: with 100 bytes, position 90 and a request of 64, 10 bytes
  // are copied.
  const uLong n = static_cast<uLong>(std::min<ZPOS64_T>(size, f->bytes.size() - f->pos));
  std::memcpy(buf, f->bytes.data() + f->pos, n);
  f->pos += n;
  return n;
}

// Writing always reports zero bytes written: the archive in memory is only read.
uLong WriteMem(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellMem(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->pos; }

long SeekMem(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* f = static_cast<MemoryFile*>(stream);
  ZPOS64_T base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = f->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = f->bytes.size(); break;
    default: return -1;
  }
  // Seeking to exactly the end is allowed, beyond it fails and leaves the position unchanged.
  if (base + offset > f->bytes.size()) return -1;
  f->pos = base + offset;
  return 0;
}

int CloseMem(voidpf, voidpf stream) {
  delete static_cast<MemoryFile*>(stream);
  return 0;
}

// Memory reads report no error state.
int ErrorMem(voidpf, voidpf) { return 0; }

struct Unzip {
  std::string_view bytes;
  unzFile handle = nullptr;
  explicit Unzip(std::string_view b) : bytes(b) {
    zlib_filefunc64_def funcs{};
    funcs.zopen64_file = &OpenMem;
    funcs.zread_file = &ReadMem;
    funcs.zwrite_file = &WriteMem;
    funcs.ztell64_file = &TellMem;
    funcs.zseek64_file = &SeekMem;
    funcs.zclose_file = &CloseMem;
    funcs.zerror_file = &ErrorMem;
    // Opaque points at this object's own member, so an Unzip must stay in place while its handle
    // is open; copying is deleted.
    funcs.opaque = &bytes;
    // Empty bytes leave the handle null without asking minizip.
    if (!bytes.empty()) handle = unzOpen2_64("memory", &funcs);
  }
  ~Unzip() {
    if (handle) unzClose(handle);
  }
  Unzip(const Unzip&) = delete;
  Unzip& operator=(const Unzip&) = delete;
};

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lx = (x >= 'A' && x <= 'Z') ? x - 'A' + 'a' : x;
           const auto ly = (y >= 'A' && y <= 'Z') ? y - 'A' + 'a' : y;
           return lx == ly;
         });
}

// Caps an entry's declared size so a damaged archive cannot ask for gigabytes.
constexpr ZPOS64_T kMaxEntrySize = 256u << 20;

std::map<std::string, std::unique_ptr<MemoryArchive>, std::less<>>& Registry() {
  // One map for each program context; std::less<> lets FindArchive look up a string_view without
  // building a string.
  return sys::Context().Get<std::map<std::string, std::unique_ptr<MemoryArchive>, std::less<>>>();
}

}  // namespace

std::string_view EmbeddedArchiveBytes() { return {zelvio_archive_data, static_cast<size_t>(zelvio_archive_size)}; }

// bytes_ is only a view: the bytes passed in must outlive the archive, and each Read opens them
// again.
MemoryArchive::MemoryArchive(std::string_view zipBytes) : bytes_(zipBytes) {
  Unzip zip(bytes_);
  if (!zip.handle) return;
  valid_ = true;
  // Walks the central directory once and keeps the names; an entry whose info cannot be read ends
  // the walk, leaving the names before it.
  for (int rc = unzGoToFirstFile(zip.handle); rc == UNZ_OK; rc = unzGoToNextFile(zip.handle)) {
    char name[1024];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip.handle, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    names_.emplace_back(name);
  }
}

bool MemoryArchive::Contains(std::string_view entry) const {
  return std::any_of(names_.begin(), names_.end(), [&](const std::string& n) { return EqualNoCase(n, entry); });
}

std::optional<std::string> MemoryArchive::Read(std::string_view entry) const {
  // The first name matching without case gives the stored spelling, which unzLocateFile then finds
  // with case-sensitive matching.
  const auto it =
      std::find_if(names_.begin(), names_.end(), [&](const std::string& n) { return EqualNoCase(n, entry); });
  if (!valid_ || it == names_.end()) return std::nullopt;
  // A fresh Unzip per call keeps no minizip state between reads, which is what lets Read stay
  // const.
  Unzip zip(bytes_);
  if (!zip.handle || unzLocateFile(zip.handle, it->c_str(), 1) != UNZ_OK) return std::nullopt;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip.handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
  // The declared size is checked before allocating the output string.
  if (info.uncompressed_size > kMaxEntrySize) return std::nullopt;
  if (unzOpenCurrentFile(zip.handle) != UNZ_OK) return std::nullopt;
  std::string out(static_cast<size_t>(info.uncompressed_size), '\0');
  size_t got = 0;
  // A read returning zero or an error ends the loop, and the short count then fails the check
  // after closing.
  while (got < out.size()) {
    const int n = unzReadCurrentFile(zip.handle, out.data() + got, static_cast<unsigned>(out.size() - got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // A CRC error is reported on close.
  const bool ok = unzCloseCurrentFile(zip.handle) == UNZ_OK && got == out.size();
  if (!ok) return std::nullopt;
  return out;
}

void RegisterArchive(const std::string& name, std::string_view zipBytes) {
  // Replacing a name deletes the old archive, so pointers FindArchive returned for it no longer
  // point at a live object.
  Registry()[name] = std::make_unique<MemoryArchive>(zipBytes);
}

// Null when no archive was registered under that name.
const MemoryArchive* FindArchive(std::string_view name) {
  auto& reg = Registry();
  const auto it = reg.find(name);
  return it == reg.end() ? nullptr : it->second.get();
}

}  // namespace zelvio::streams
