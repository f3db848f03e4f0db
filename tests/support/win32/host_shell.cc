#include "support/win32/host_shell.h"

#include <fstream>
#include <sstream>

#include "support/win32/registry_sandbox.h"

#include "win/win32/windows_api.h"

namespace testing_support {
namespace {

// Wine's converter from Windows paths to the host's, in its kernel32.
using ToUnix = char* (*)(const wchar_t*);

}  // namespace

std::string HostPathOf(const std::string& path) {
  auto convert = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return "";
  std::wstring wide(path.begin(), path.end());
  char* unix_name = convert(wide.c_str());
  if (!unix_name) return "";
  std::string result = unix_name;
  ::HeapFree(::GetProcessHeap(), 0, unix_name);
  return result;
}

std::string RunHostShell(const std::string& command) {
  // Wine starts host programs, but their output does not come through a Windows pipe, and the words of
  // their command line are best kept plain: the command goes to a script file, its output to another.
  char folder[MAX_PATH], script[MAX_PATH], file[MAX_PATH];
  if (!::GetTempPathA(sizeof folder, folder) || !::GetTempFileNameA(folder, "sh", 0, script) ||
      !::GetTempFileNameA(folder, "out", 0, file))
    return "";
  // Wine's handle of a host process does not wait for its end: the script marks its end with a file.
  const std::string done = std::string(file) + ".done";
  std::ofstream(script, std::ios::binary) << "(" << command << ") > '" << HostPathOf(file) << "'\n"
                                          << ": > '" << HostPathOf(file) << ".done'\n";
  std::string line = "Z:\\bin\\sh " + HostPathOf(script);
  RegistrySandboxPause system_registry;
  ::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ::PROCESS_INFORMATION process{};
  std::string output;
  if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
    for (int waited = 0; waited < 30000 && ::GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES;
         waited += 10)
      ::Sleep(10);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    output = s.str();
  }
  ::DeleteFileA(file);
  ::DeleteFileA(script);
  ::DeleteFileA(done.c_str());
  return output;
}

}  // namespace testing_support
