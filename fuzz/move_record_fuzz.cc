// The record of moves, which the elevated installer reads from a folder anyone may write: any bytes
// either are refused or give moves within the bounds (distinct plain names, printable targets) that
// write back to a text giving the same moves; and a record read from the product folder is trusted only
// when it parses and every move it lists is of a shipped file to that file's own target.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "setup/move_record.h"
#include "support/process_state.h"
#include "win/hex.h"
#include "win/posix/system_root.h"
#include "win/system_root.h"

namespace {

namespace fs = std::filesystem;

std::string g_record;  // host path of the product folder's record

const std::vector<setup::ShippedTarget> kTargets = {
    {"vantro.exe", "C:\\Program Files\\Vantiro\\vantro.exe"},
    {"readme.txt", "C:\\Program Files\\Vantiro\\readme.txt"},
    {"uninst1.exe", "C:\\windows\\uninst1.exe"},
};

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "move record: %s\n", what);
  std::abort();
}

std::string Write(const std::vector<setup::MovedFile>& moves) {
  std::string text = "setup moved files 3\r\n";
  for (const setup::MovedFile& m : moves)
    text += m.name + "|" + m.target + "|" + std::to_string(m.fingerprint.size) + "|" +
            win::Hex(m.fingerprint.checksum, 16) + "\r\n";
  return text;
}

bool Same(const std::vector<setup::MovedFile>& a, const std::vector<setup::MovedFile>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].target != b[i].target || !(a[i].fingerprint == b[i].fingerprint))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "fuzz-record-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  setenv("WINROOT", pattern.c_str(), 1);
  testing_support::ForgetProcessState();
  if (!win::EnsureSystemRoot()) std::abort();
  fs::create_directories(pattern + "/drive_c/Temp/Setup");
  fs::create_directories(pattern + "/drive_c/Program Files/Vantiro");
  g_record = pattern + "/drive_c/Temp/Setup/" + setup::kMoveRecordName;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<setup::MovedFile> moves;
  bool parsed = setup::ParseMoveRecord(text, moves);
  if (parsed) {
    Check(moves.size() <= 8, "more moves than the bound");
    for (std::size_t i = 0; i < moves.size(); ++i) {
      Check(!moves[i].name.empty() && moves[i].name.find('|') == std::string::npos,
            "a name with a separator");
      Check(!moves[i].target.empty() && moves[i].target.size() <= 2048, "a target out of bounds");
      for (char c : moves[i].name + moves[i].target)
        Check(static_cast<unsigned char>(c) >= 0x20, "a control");
      for (std::size_t j = 0; j < i; ++j) Check(moves[i].name != moves[j].name, "a file moved twice");
    }
    std::vector<setup::MovedFile> again;
    Check(setup::ParseMoveRecord(Write(moves), again) && Same(moves, again), "written back, reads otherwise");
  }

  std::ofstream(g_record, std::ios::binary | std::ios::trunc) << text;
  setup::MoveRecord record;
  record.Load("C:\\Temp\\Setup\\", kTargets);
  if (record.found() == setup::MoveRecord::Found::kTrusted) {
    Check(parsed, "trusted a record that does not parse");
    for (const setup::MovedFile& m : moves) {
      bool own = false;
      for (const setup::ShippedTarget& t : kTargets) own = own || t.name == m.name;
      Check(own && record.Recorded(m.name), "trusted a move of a file not shipped");
    }
  } else {
    Check(record.empty(), "a refused record with moves");
  }
  return 0;
}
