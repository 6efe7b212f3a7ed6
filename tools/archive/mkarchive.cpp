// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time packer: writes the resource archive from a list of files.
// Usage: mkarchive OUT.zip SOURCE=ENTRY...
// Entries are stored flat under ENTRY. Already-compressed formats (PNG, Ogg,
// TTF is not) are stored, everything else deflated. Timestamps are fixed so
// that the archive is the same on every build.
#include <minizip/zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: mkarchive OUT.zip SOURCE=ENTRY...\n";
    return 2;
  }
  const std::string out = argv[1];
  zipFile zf = zipOpen64(out.c_str(), APPEND_STATUS_CREATE);
  if (!zf) {
    std::cerr << "mkarchive: cannot create " << out << "\n";
    return 1;
  }
  std::set<std::string> seen;
  int rc = 0;
  for (int i = 2; i < argc && rc == 0; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.rfind('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == arg.size()) {
      std::cerr << "mkarchive: bad argument " << arg << "\n";
      rc = 2;
      break;
    }
    const std::string source = arg.substr(0, eq);
    const std::string entry = arg.substr(eq + 1);
    // Entries are looked up without regard to case, so two names differing
    // only in case would shadow each other.
    if (!seen.insert(Lower(entry)).second) {
      std::cerr << "mkarchive: duplicate entry " << entry << "\n";
      rc = 1;
      break;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
      std::cerr << "mkarchive: cannot read " << source << "\n";
      rc = 1;
      break;
    }
    const std::vector<char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    zip_fileinfo info{};
    info.tmz_date.tm_year = 2026;
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    const bool store = EndsWithNoCase(entry, ".png") || EndsWithNoCase(entry, ".ogg");
    if (zipOpenNewFileInZip(zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, store ? 0 : Z_DEFLATED,
                            store ? 0 : Z_BEST_COMPRESSION) != ZIP_OK ||
        zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK ||
        zipCloseFileInZip(zf) != ZIP_OK) {
      std::cerr << "mkarchive: cannot write entry " << entry << "\n";
      rc = 1;
    }
  }
  if (zipClose(zf, nullptr) != ZIP_OK && rc == 0) rc = 1;
  if (rc != 0) std::remove(out.c_str());
  return rc;
}
