// SPDX-License-Identifier: GPL-3.0-or-later
// INI files: the settings file, the table file in the archive and the lesson
// file. A file is held in memory as one text; lookups are substring
// searches, writes edit the text in place and save the whole file at once.
//
// Another copy of the program may write the same files. A write therefore
// takes the data folder's lock (WriteGuard), reads the file again, changes
// only its own key or section and saves; and a read notices a file that
// changed on disk (its stamp, looked at every kIniRecheckMs at most) and
// reads it again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/streams/streams.h"

namespace zelvio {

class IniClass {
 public:
  // The path exactly as it was requested (the cache key).
  std::string Name;
  // The whole current content, as UTF-8.
  std::string Text;

  // The value of key in section, or "" when the file, section or key is
  // missing. An empty file name means the settings file.
  static std::string Lesen(const std::string& file, const std::string& section, const std::string& key);
  // The integer at the start of the value ("$" hexadecimal, "%" binary), else 0.
  static int Value(const std::string& file, const std::string& section, const std::string& key);
  // Value for a setting that means something only within lo..hi: anything
  // outside reads as lo, which is what a missing key gives for every setting.
  static int ValueIn(const std::string& file, const std::string& section, const std::string& key, int lo, int hi);
  // Sets the value and saves the whole file at once. False when the file
  // could not be saved; the cached text keeps the change either way.
  static bool Schreiben(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);
  // Runs change on the file's current content and saves it, all under the
  // folder's lock: what another copy of the program saved meanwhile is read
  // first, so only what change edits is replaced. False when the file could
  // not be saved; the cached text keeps the change either way.
  static bool Update(const std::string& file, const std::function<void(IniClass&)>& change);
  // Drops every cached object of this path, so the next access reads it again.
  static void UpdateIniFile(const std::string& file);
  // Application title + ".Ini".
  static std::string AppIniName();

  // Finds the cached object of a path, loading it on first use.
  static IniClass& Lade(const std::string& path);

  std::string LiesSektion(const std::string& section, const std::string& key) const;
  void SchreibeSektion(const std::string& section, const std::string& key, const std::string& value);
  // Saves Text to Name in the encoding rule of the format.
  bool Save();

  // False when the file exists but could not be read faithfully (too large,
  // unreadable, or not decodable without loss): saving it would destroy it.
  bool Savable() const { return savable_; }

  // Integer parsing of Value, exposed for the list readers.
  static int ParseInt(const std::string& text);
  // Bytes of a text in the save encoding: one byte per character when every
  // character is at most 255, else UTF-16 LE with the mark FF FE. One-byte
  // text that would begin like a byte-order mark is saved as UTF-16 too, so
  // that it reads back as it was.
  static std::string EncodeForSave(const std::string& utf8);

 private:
  static std::string Resolve(const std::string& file);
  // Reads the file from disk into Text (or none when it is missing).
  void Load();
  // Reads the file again when it changed on disk since it was read or saved;
  // looks at the disk at most every kIniRecheckMs.
  void Refresh();
  bool savable_ = true;
  // The file on disk as last read or saved; nothing when there was none.
  std::optional<streams::FileStamp> stamp_;
  long long checkedAt_ = 0;  // steady clock, ms
  // Text holds changes that could not be saved: it is not read again.
  bool unsaved_ = false;
};

// How often a read looks whether another program changed a cached file.
inline constexpr long long kIniRecheckMs = 250;

// The program-wide cache of loaded INI files, in order of first use.
std::vector<std::unique_ptr<IniClass>>& IniCache();

// Thin facade over the settings file.
struct xxxIni {
  static std::string Lesen(const std::string& section, const std::string& key);
  static bool Schreiben(const std::string& section, const std::string& key, const std::string& value);
  static int Value(const std::string& section, const std::string& key);
};

}  // namespace zelvio
