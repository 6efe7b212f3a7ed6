// SPDX-License-Identifier: GPL-3.0-or-later
// Shared helpers of the unit tests: temporary folders and a fixture that
// gives every test a fresh program state, an empty data folder and a clock
// that moves only by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/paths.h"
#include "platform/streams/archive.h"
#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio::testing {

// A folder below /tmp that is removed again with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvio-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // Give back write permission first so nothing is left behind.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The folder's path with a trailing '/'.
  std::string Path() const { return path_ + "/"; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// INI text (settings, lesson files) with CR LF line ends, from text written with LF.
inline std::string Crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Fresh state, the real archive, a manual clock, a seeded generator and an
// empty XDG data folder for every test.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldXdg_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    hadXdg_ = std::getenv("XDG_DATA_HOME") != nullptr;
    setenv("XDG_DATA_HOME", (home_.Path() + "data").c_str(), 1);
    sys::ResetProgramState();
    streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
    sys::InstallClock(&clock_);
    sys::InstallRandom(&random_);
    Identity().ExeName = "zelvio";
  }
  void TearDown() override {
    sys::InstallClock(nullptr);
    sys::InstallRandom(nullptr);
    sys::InstallLocalTime(nullptr);
    sys::ResetProgramState();
    if (hadXdg_)
      setenv("XDG_DATA_HOME", oldXdg_.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  // The data folder the program uses in this test.
  std::string DataFolder() const { return home_.Path() + "data/Karmund/Zelvio/"; }

  TempDir home_;
  sys::ManualClock clock_{100000};
  sys::MersenneRandom random_{12345};

 private:
  std::string oldXdg_;
  bool hadXdg_ = false;
};

}  // namespace zelvio::testing
