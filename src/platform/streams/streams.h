// SPDX-License-Identifier: GPL-3.0-or-later
// The stream layer: files and archive entries opened by path, text decoding
// with byte-order marks, whole-file writes, copies and folders.
//
// A path of the form "ZIP::Incbin::NAME//entry" names an entry of a
// registered archive (see archive.h); such paths are read-only. Any other
// path is a file. The last component of a file path is matched without
// regard to ASCII case when no file of the exact name exists, so that
// "Info.html" and "info.html" name one file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvio::streams {

// True for "ZIP::Incbin::..." paths.
bool IsArchivePath(std::string_view path);

// The whole content, or nothing when the path cannot be opened for reading.
// Reads at most maxBytes; a larger file counts as unreadable.
std::optional<std::string> ReadBytes(const std::string& path, size_t maxBytes = 64u << 20);

// 1-style test: can the path be opened for reading (and is not a folder)?
bool FileExists(const std::string& path);

// True when anything (file, folder, link) exists at the path (case rule applies).
bool PathExists(const std::string& path);

// Writes the whole file. The old content is replaced only once the new
// content is safely on disk, so a failed write leaves the file as it was.
// A symbolic link is written through: its target gets the content and the
// link stays. Archive paths always fail.
bool WriteBytes(const std::string& path, std::string_view bytes);

// What tells one saved state of a file from another: a save replaces the
// file (a new inode), and a change in place changes its size or time.
struct FileStamp {
  unsigned long long Device = 0, Inode = 0;
  long long Size = -1, ModifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at path (links followed); nothing when there is none.
std::optional<FileStamp> StampOf(const std::string& path);

// Removes the temporary files that interrupted writes left in a folder
// ("name.tmp-" and six letters or digits), when they are plain files not
// changed for minAgeSeconds. Returns how many were removed.
int RemoveStaleTempFiles(const std::string& folder, int minAgeSeconds = 60);

// Copies a file or archive entry to a file, replacing it. False when the
// source cannot be read or the target cannot be written.
bool CopyFile(const std::string& from, const std::string& to);

// Creates a folder and its missing parents. True when it exists afterwards.
bool CreateFolders(const std::string& path);

// The file a path refers to on disk: the exact path when it exists, else a
// file in the same folder whose name differs only in ASCII case, else the
// path itself.
std::string ResolveCase(const std::string& path);

// The name the last component of a path is stored under: an archive entry's
// name as the archive spells it, a file's as ResolveCase finds it.
std::string StoredName(const std::string& path);

// Text decoding: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE;
// without one each byte is one character (ISO 8859-1). The result is UTF-8;
// the mark is not part of it. Malformed sequences become U+FFFD.
// lossless, when given, is cleared when something had to be replaced.
std::string DecodeText(std::string_view bytes, bool* lossless = nullptr);

// Reads a text file or entry as decoded UTF-8 (nothing when unreadable).
std::optional<std::string> ReadText(const std::string& path);

// Splits a text into lines at CR LF, LF or CR; the line ends are dropped.
std::vector<std::string> SplitLines(std::string_view text);

// UTF-8 helpers used by the text formats.
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace zelvio::streams
