// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ini.h"

#include <chrono>

#include "config/file_notices.h"
#include "config/paths.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio {
namespace {

// INI files are a few kilobytes; anything far larger is not one of ours and
// is left alone rather than loaded.
constexpr size_t kMaxIniBytes = 4u << 20;

// Position of the end of the line that contains pos: the CR of a CR LF,
// else the LF, else the end of the text.
size_t LineEnd(const std::string& text, size_t pos) {
  const size_t lf = text.find('\n', pos);
  if (lf == std::string::npos) return text.size();
  return (lf > pos && text[lf - 1] == '\r') ? lf - 1 : lf;
}

bool AtLineStart(const std::string& text, size_t pos) { return pos == 0 || text[pos - 1] == '\n'; }

// The first section header "[section]" that starts a line; a "[" inside a
// value is text, not a header.
size_t FindHeader(const std::string& text, const std::string& section) {
  const std::string header = "[" + section + "]";
  for (size_t pos = text.find(header); pos != std::string::npos; pos = text.find(header, pos + 1))
    if (AtLineStart(text, pos)) return pos;
  return std::string::npos;
}

// Where the section whose header ends before from stops: the next line that
// starts with "[", else the end of the text.
size_t SectionEnd(const std::string& text, size_t from) {
  for (size_t pos = text.find('[', from); pos != std::string::npos; pos = text.find('[', pos + 1))
    if (AtLineStart(text, pos)) return pos;
  return text.size();
}

// Text whose one-byte form would begin like a byte-order mark: read back, the
// mark would decide the encoding and the text would change.
bool StartsLikeAMark(const std::string& bytes) {
  auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) return true;
  return bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF;
}

long long SteadyMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::vector<std::unique_ptr<IniClass>>& IniCache() {
  return sys::Context().Get<std::vector<std::unique_ptr<IniClass>>>();
}

std::string IniClass::AppIniName() { return Identity().AppTitle + ".Ini"; }

std::string IniClass::Resolve(const std::string& file) {
  return file.empty() ? ApiClass::AppPfad() + AppIniName() : file;
}

IniClass& IniClass::Lade(const std::string& path) {
  auto& cache = IniCache();
  for (auto& obj : cache)
    if (obj->Name == path) {
      obj->Refresh();
      return *obj;
    }
  auto obj = std::make_unique<IniClass>();
  obj->Name = path;
  obj->Load();
  cache.push_back(std::move(obj));
  return *cache.back();
}

void IniClass::Load() {
  Text.clear();
  savable_ = true;
  stamp_ = streams::StampOf(Name);
  checkedAt_ = SteadyMillis();
  if (streams::FileExists(Name)) {
    const auto bytes = streams::ReadBytes(Name, kMaxIniBytes);
    if (!bytes) {
      savable_ = false;
      sys::Trace("ini: " + Name + " could not be read; it will not be written");
    } else {
      bool lossless = true;
      Text = streams::DecodeText(*bytes, &lossless);
      if (!lossless) {
        savable_ = false;
        sys::Trace("ini: " + Name + " is not a valid text; it will not be written");
      }
    }
  } else if (!streams::IsArchivePath(Name) && streams::PathExists(Name)) {
    // Something that exists but cannot be read (a folder, no permission)
    // must not be replaced by a write either.
    savable_ = false;
  }
}

void IniClass::Refresh() {
  if (streams::IsArchivePath(Name)) return;
  const long long now = SteadyMillis();
  if (unsaved_ || now - checkedAt_ < kIniRecheckMs) return;
  checkedAt_ = now;
  if (streams::StampOf(Name) == stamp_) return;
  sys::Trace("ini: " + Name + " changed on disk; read again");
  Load();
}

std::string IniClass::LiesSektion(const std::string& section, const std::string& key) const {
  const size_t h = FindHeader(Text, section);
  if (h == std::string::npos) return "";
  const size_t b = h + section.size() + 1;  // the header's "]"
  const size_t e = SectionEnd(Text, b);
  const std::string needle = "\n" + key + "=";
  const size_t d = Text.find(needle, b);
  if (d == std::string::npos || d + needle.size() > e) return "";
  const size_t valueStart = d + needle.size();
  return Text.substr(valueStart, LineEnd(Text, valueStart) - valueStart);
}

void IniClass::SchreibeSektion(const std::string& section, const std::string& key, const std::string& value) {
  const std::string entry = key + "=" + value + "\r\n";
  const size_t h = FindHeader(Text, section);
  if (h == std::string::npos) {
    // Never glue the new header onto a last line that lacks its line end.
    if (!Text.empty() && Text.back() != '\n') Text += "\r\n";
    Text += "[" + section + "]\r\n" + entry;
    return;
  }
  const size_t n = SectionEnd(Text, h + 1);
  const size_t k = Text.find("\n" + key + "=", h);
  if (k == std::string::npos || k + 1 >= n) {
    // The key belongs to a later section or is missing: the entry becomes
    // the section's last line. A section that ends before a header ends in
    // a line break, since the header starts a line.
    if (n < Text.size())
      Text.insert(n, entry);
    else if (!Text.empty() && Text.back() == '\n')
      Text += entry;
    else
      Text += "\r\n" + entry;
    return;
  }
  const size_t c = Text.find('=', k);
  const size_t r = LineEnd(Text, c);
  Text = Text.substr(0, c + 1) + value + Text.substr(r);
}

std::string IniClass::EncodeForSave(const std::string& utf8) {
  const std::u32string cps = streams::Utf8ToUtf32(utf8);
  bool wide = false;
  for (char32_t c : cps)
    if (c > 255) {
      wide = true;
      break;
    }
  std::string out;
  if (!wide) {
    out.reserve(cps.size());
    for (char32_t c : cps) out += static_cast<char>(c);
    if (!StartsLikeAMark(out)) return out;
    out.clear();
  }
  out.reserve(2 + cps.size() * 2);
  out += static_cast<char>(0xFF);
  out += static_cast<char>(0xFE);
  auto put = [&out](unsigned u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
  };
  for (char32_t c : cps) {
    if (c >= 0x10000) {
      const unsigned v = static_cast<unsigned>(c) - 0x10000;
      put(0xD800 + (v >> 10));
      put(0xDC00 + (v & 0x3FF));
    } else {
      put(static_cast<unsigned>(c));
    }
  }
  return out;
}

bool IniClass::Save() {
  if (!savable_ || streams::IsArchivePath(Name)) return false;
  const std::string bytes = EncodeForSave(Text);
  // What the next start reads must be what is in memory now; bytes that
  // would read back otherwise are not written at all.
  if (streams::DecodeText(bytes) != Text) {
    sys::Trace("ini: " + Name + " would not read back as saved; it is not written");
    return false;
  }
  if (!streams::WriteBytes(Name, bytes)) return false;
  stamp_ = streams::StampOf(Name);
  unsaved_ = false;
  return true;
}

std::string IniClass::Lesen(const std::string& file, const std::string& section, const std::string& key) {
  return Lade(Resolve(file)).LiesSektion(section, key);
}

int IniClass::ParseInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i < s.size() && s[i] == '%') {
    base = 2;
    ++i;
  }
  long long v = 0;
  for (; i < s.size(); ++i) {
    int d;
    const char c = s[i];
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    if (d >= base) break;
    v = v * base + d;
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;  // saturate instead of overflowing
  }
  if (neg) v = -v;
  return static_cast<int>(static_cast<unsigned int>(v & 0xFFFFFFFF));
}

int IniClass::Value(const std::string& file, const std::string& section, const std::string& key) {
  return ParseInt(Lesen(file, section, key));
}

int IniClass::ValueIn(const std::string& file, const std::string& section, const std::string& key, int lo, int hi) {
  const int v = Value(file, section, key);
  return v >= lo && v <= hi ? v : lo;
}

bool IniClass::Schreiben(const std::string& file, const std::string& section, const std::string& key,
                         const std::string& value) {
  const bool saved = Update(file, [&](IniClass& obj) { obj.SchreibeSektion(section, key, value); });
  // The settings (and the resume place among them) are written by many
  // callers; the user hears of a failure here, once.
  if (!saved && file.empty()) ReportFileProblem("{{SettingsNotSaved}}", Resolve(file));
  return saved;
}

bool IniClass::Update(const std::string& file, const std::function<void(IniClass&)>& change) {
  const std::string path = Resolve(file);
  if (streams::IsArchivePath(path)) {
    change(Lade(path));
    return false;
  }
  WriteGuard guard(path);
  IniClass& obj = Lade(path);
  // Read again whatever the stamp says: a save of another copy within the
  // file system's time step can reuse the inode and keep size and time.
  // Changes this copy could not save stay, for as long as it runs.
  if (!obj.unsaved_) obj.Load();
  change(obj);
  obj.unsaved_ = !obj.Save();
  return !obj.unsaved_;
}

void IniClass::UpdateIniFile(const std::string& file) {
  auto& cache = IniCache();
  std::erase_if(cache, [&](const std::unique_ptr<IniClass>& o) { return o->Name == file; });
}

std::string xxxIni::Lesen(const std::string& section, const std::string& key) {
  return IniClass::Lesen("", section, key);
}
bool xxxIni::Schreiben(const std::string& section, const std::string& key, const std::string& value) {
  return IniClass::Schreiben("", section, key, value);
}
int xxxIni::Value(const std::string& section, const std::string& key) { return IniClass::Value("", section, key); }

}  // namespace zelvio
