// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streams/streams.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/streams/archive.h"

namespace zelvio::streams {
namespace {

// Paths starting with this are looked up in registered archives, never on disk.
constexpr std::string_view kArchiveScheme = "ZIP::Incbin::";

// Only ASCII letters change; bytes of multi-byte UTF-8 are compared as they are.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// Splits "ZIP::Incbin::NAME//entry" into archive name and entry name.
bool SplitArchivePath(std::string_view path, std::string_view& archive, std::string_view& entry) {
  // "ZIP::Incbin::res//img/a.png" gives archive "res" and entry "img/a.png": the first "//"
  // splits, so the entry may hold further slashes.
  if (!IsArchivePath(path)) return false;
  const std::string_view rest = path.substr(kArchiveScheme.size());
  const auto sep = rest.find("//");
  if (sep == std::string_view::npos) return false;
  archive = rest.substr(0, sep);
  entry = rest.substr(sep + 2);
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Short writes continue from where they stopped and EINTR retries; a zero-byte write counts as
// failure so the loop cannot spin.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file a write lands in: a symbolic link is followed to its target, so
// that the link stays and the file it names gets the new content. Nothing
// when the chain does not end.
std::optional<std::string> FollowLinks(std::string path) {
  // Forty hops without reaching a non-link, as with a loop of links, gives nothing.
  constexpr int kMaxHops = 40;  // the kernel's own limit
  for (int hop = 0; hop < kMaxHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // lstat may report size 0 for a link, so 256 bytes are tried then; a result filling the whole
    // buffer may be truncated and gives nothing.
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(n));
    // A relative target is taken from the link's folder: link "/a/b/l" pointing at "x" becomes
    // "/a/b/x".
    if (target.front() != '/') {
      const auto slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return std::nullopt;
}

// "name.tmp-" and six characters from mkstemp's alphabet.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr size_t kTempSuffixLength = 6;

// "prefs.ini.tmp-a1B2c3" is 20 long, so the infix is sought at 20 - 6 - 5 = 9; a name needs at
// least one character before ".tmp-".
bool IsTempFileName(std::string_view name) {
  if (name.size() <= kTempInfix.size() + kTempSuffixLength) return false;
  const size_t infix = name.size() - kTempSuffixLength - kTempInfix.size();
  if (name.substr(infix, kTempInfix.size()) != kTempInfix) return false;
  for (char c : name.substr(name.size() - kTempSuffixLength))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

bool IsArchivePath(std::string_view path) { return path.substr(0, kArchiveScheme.size()) == kArchiveScheme; }

// Only the last component is matched without case; a path that exists, even as a dangling link
// since lstat is used, comes back unchanged.
std::string ResolveCase(const std::string& path) {
  if (path.empty() || IsArchivePath(path)) return path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return path;
  const auto slash = path.rfind('/');
  // "/x" has folder "/", and a name without a slash is sought in ".".
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return path;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return path;
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    // The first match in directory order wins when several names differ only by case.
    if (EqualNoCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  // With no match the path comes back as given, so a new file is created under the caller's
  // spelling.
  if (found.empty()) return path;
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + found;
}

// The final name component as stored: a disk path by ResolveCase, and an archive entry by its
// stored spelling, the last matching entry winning.
std::string StoredName(const std::string& path) {
  std::string_view archive, entry;
  std::string name = ResolveCase(path);
  if (SplitArchivePath(path, archive, entry)) {
    if (const MemoryArchive* zip = FindArchive(archive))
      for (const std::string& stored : zip->Entries())
        if (EqualNoCase(stored, entry)) name = stored;
  }
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Files on disk are cut off as soon as they pass maxBytes, without reading the rest; archive
// entries are checked only after being fully unpacked.
std::optional<std::string> ReadBytes(const std::string& path, size_t maxBytes) {
  std::string_view archive, entry;
  if (SplitArchivePath(path, archive, entry)) {
    const MemoryArchive* zip = FindArchive(archive);
    if (!zip) return std::nullopt;
    auto data = zip->Read(entry);
    if (data && data->size() > maxBytes) return std::nullopt;
    return data;
  }
  // A scheme path without "//" is neither an archive entry nor a disk file.
  if (IsArchivePath(path)) return std::nullopt;
  const std::string real = ResolveCase(path);
  if (!IsRegularFile(real)) return std::nullopt;
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > maxBytes) {
      ok = false;
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return out;
}

// Opening the file checks that it can be read, not only that it exists.
bool FileExists(const std::string& path) {
  std::string_view archive, entry;
  if (SplitArchivePath(path, archive, entry)) {
    const MemoryArchive* zip = FindArchive(archive);
    return zip && zip->Contains(entry);
  }
  if (IsArchivePath(path)) return false;
  const std::string real = ResolveCase(path);
  if (!IsRegularFile(real)) return false;
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Any kind of entry counts, folders and links included.
bool PathExists(const std::string& path) {
  if (path.empty() || IsArchivePath(path)) return false;
  struct stat st {};
  return ::lstat(ResolveCase(path).c_str(), &st) == 0;
}

bool WriteBytes(const std::string& path, std::string_view bytes) {
  if (path.empty() || IsArchivePath(path)) return false;
  // The case-matched name is resolved before links are followed, so a link named in another case
  // is followed too.
  const auto followed = FollowLinks(ResolveCase(path));
  if (!followed) return false;
  const std::string& real = *followed;
  if (IsFolder(real)) return false;
  // Write beside the target, then rename over it: a full disk or a crash
  // mid-write never leaves a half-written settings or lesson file.
  std::string tmp = real + std::string(kTempInfix) + "XXXXXX";
  // mkstemp replaces the XXXXXX and creates the file beside the target, so the rename stays within
  // one file system.
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  // fsync before rename puts the new content on disk before the name points at it.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  struct stat st {};
  // An existing file keeps its permission bits; a new one gets 0644 rather than mkstemp's 0600.
  if (ok && ::stat(real.c_str(), &st) == 0)
    ::fchmod(fd, st.st_mode & 07777);
  else if (ok)
    ::fchmod(fd, 0644);
  // A failing close can report a delayed write error, so it fails the save too.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tmp.c_str(), real.c_str()) != 0) ok = false;
  // On any failure the temporary file is removed and the target keeps its old content.
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  if (path.empty() || IsArchivePath(path)) return std::nullopt;
  struct stat st {};
  if (::stat(ResolveCase(path).c_str(), &st) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.Device = st.st_dev;
  stamp.Inode = st.st_ino;
  stamp.Size = st.st_size;
  // Seconds and nanoseconds are joined into one count: 1 s and 500 ns give 1000000500.
  stamp.ModifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return stamp;
}

// Removes leftovers of saves that did not finish, names matching IsTempFileName only, and returns
// how many went.
int RemoveStaleTempFiles(const std::string& folder, int minAgeSeconds) {
  if (folder.empty() || IsArchivePath(folder)) return 0;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  // The folder may be given with or without its trailing slash.
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  const time_t now = ::time(nullptr);
  int removed = 0;
  while (dirent* e = ::readdir(dir)) {
    if (!IsTempFileName(e->d_name)) continue;
    const std::string path = prefix + e->d_name;
    struct stat st {};
    // Only plain files that no save is still writing: a save takes moments.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Files younger than minAgeSeconds may belong to a save in progress and are kept.
    if (now - st.st_mtime < minAgeSeconds) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool CopyFile(const std::string& from, const std::string& to) {
  // At most 512 MiB; WriteBytes gives the copy the same temporary-file-then-rename step and
  // follows a link at the destination.
  const auto data = ReadBytes(from, 512u << 20);
  return data && WriteBytes(to, *data);
}

// Makes each prefix ending before a '/': "a/b/c" makes "a", "a/b" and then "a/b/c"; the empty part
// before a leading '/' is skipped.
bool CreateFolders(const std::string& path) {
  if (path.empty() || IsArchivePath(path)) return false;
  std::string partial;
  size_t pos = 0;
  while (pos <= path.size()) {
    const auto next = path.find('/', pos);
    const std::string part = path.substr(0, next == std::string::npos ? path.size() : next);
    if (!part.empty() && !IsFolder(part)) {
      // EEXIST is accepted in case the folder appeared since IsFolder was asked.
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  // Success means the whole path is now a folder.
  return IsFolder(path);
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Values past U+10FFFF and surrogates are written as U+FFFD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 gives 0xC0 | 0x03 = 0xC3 and 0x80 | 0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A bad lead byte, truncated sequence, bad continuation, overlong form or surrogate adds one
// U+FFFD and moves on by a single byte.
std::u32string Utf8ToUtf32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out += 0xFFFD;
      ++i;
      continue;
    }
    if (i + static_cast<size_t>(len) > s.size()) {
      out += 0xFFFD;
      ++i;
      continue;
    }
    bool valid = true;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Bytes C0 80 decode to 0, below kMin[2] = 0x80, so C0 becomes U+FFFD and the lone 80 then
    // becomes a second.
    if (!valid || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += 0xFFFD;
      ++i;
      continue;
    }
    out += cp;
    i += static_cast<size_t>(len);
  }
  return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) AppendUtf8(out, cp);
  return out;
}

// A UTF-8 mark is removed and the rest cleaned, a UTF-16 mark selects byte order, and anything
// else is taken as Latin-1.
std::string DecodeText(std::string_view b, bool* lossless) {
  std::string out;
  if (lossless) *lossless = true;
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xEF && static_cast<unsigned char>(b[1]) == 0xBB &&
      static_cast<unsigned char>(b[2]) == 0xBF) {
    const std::u32string cps = Utf8ToUtf32(b.substr(3));
    out = Utf32ToUtf8(cps);
    // Replacement characters that were not in the input mean it was not UTF-8.
    if (lossless && out != b.substr(3)) *lossless = false;
    return out;
  }
  const bool le = b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xFE;
  const bool be = b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFE && static_cast<unsigned char>(b[1]) == 0xFF;
  if (le || be) {
    out.reserve(b.size());
    auto unit = [&](size_t i) -> char32_t {
      const auto lo = static_cast<unsigned char>(b[i + (le ? 0 : 1)]);
      const auto hi = static_cast<unsigned char>(b[i + (le ? 1 : 0)]);
      // le picks which of the two bytes is low.
      return static_cast<char32_t>(hi << 8 | lo);
    };
    size_t i = 2;
    while (i + 1 < b.size()) {
      char32_t u = unit(i);
      i += 2;
      // A high surrogate followed by a low one forms one character: D83D DE00 gives 0x10000 +
      // (0x3D << 10) + 0x200 = 0x1F600.
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < b.size()) {
        const char32_t v = unit(i);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
          i += 2;
        }
      }
      // An unpaired surrogate is written as U+FFFD by AppendUtf8.
      if (lossless && u >= 0xD800 && u <= 0xDFFF) *lossless = false;
      AppendUtf8(out, u);
    }
    if (i < b.size()) {  // odd trailing byte
      AppendUtf8(out, 0xFFFD);
      if (lossless) *lossless = false;
    }
    return out;
  }
  // Each byte becomes the code point of the same value, and bytes from 0x80 take two UTF-8 bytes;
  // lossless stays true.
  out.reserve(b.size() + b.size() / 8);
  for (char c : b) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

// Nothing when the file cannot be read; otherwise the text as decoded, whether lossless or not.
std::optional<std::string> ReadText(const std::string& path) {
  auto bytes = ReadBytes(path);
  if (!bytes) return std::nullopt;
  return DecodeText(*bytes);
}

// CR, LF and CRLF each end a line: "a\n\nb" gives "a", "", "b", while "a\r\n" gives only "a", as a
// final terminator adds no empty line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace zelvio::streams
