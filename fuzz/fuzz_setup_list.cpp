// SPDX-License-Identifier: GPL-3.0-or-later
// First-run provisioning from a "Setup.Lst" of any content: whatever the
// lines say, nothing is written outside the data folder, and nothing in it
// but plain files directly inside it.
//
// The resource prefix is a folder here, holding the list and a few entries
// (the archive is read through the same stream calls).
#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "config/ini.h"
#include "config/paths.h"
#include "fuzz_support.h"
#include "platform/streams/streams.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

// Every path below root with its size and kind, data folder excluded.
void Snapshot(const std::string& root, const std::string& skip, std::map<std::string, long>& out) {
  DIR* dir = opendir(root.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = root + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    if (path + "/" == skip) continue;
    out[path] = S_ISDIR(st.st_mode) ? -1 : static_cast<long>(st.st_size);
    if (S_ISDIR(st.st_mode)) Snapshot(path + "/", skip, out);
  }
  closedir(dir);
}

void Empty(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") unlink((folder + name).c_str());
  }
  closedir(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string root = fuzzing::ScratchFolder();
  const std::string resources = root + "res/";
  static const bool prepared = [&] {
    streams::CreateFolders(resources + "sub");
    for (const char* name : {"Lektionen.ini.de", "Lektionen.ini.en", "logo.png", "info.html", "sub/x.ini", "evil"})
      streams::WriteBytes(resources + name, name);
    streams::WriteBytes(root + "outside.ini", "outside");
    return true;
  }();
  (void)prepared;
  PathState& p = Paths();
  p.ResourcePrefix = resources;
  p.DataFolder = root + "data/Karmund/Zelvio/";
  streams::WriteBytes(resources + "Setup.Lst", std::string_view(reinterpret_cast<const char*>(data), size));

  std::map<std::string, long> before, after;
  Snapshot(root, p.DataFolder, before);
  ProvisionDataFolder();
  Snapshot(root, p.DataFolder, after);
  // The list itself and the folders up to the data folder are the only changes.
  for (auto* snapshot : {&before, &after}) {
    snapshot->erase(resources + "Setup.Lst");
    snapshot->erase(root + "data");
    snapshot->erase(root + "data/Karmund");
  }
  Check(before == after, "nothing outside the data folder changed");

  DIR* dir = opendir(p.DataFolder.c_str());
  Check(dir != nullptr, "the data folder exists");
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    Check(lstat((p.DataFolder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode), "only plain files");
  }
  closedir(dir);
  Empty(p.DataFolder);
  IniClass::UpdateIniFile(p.DataFolder + "Lektionen.ini");
  return 0;
}
