// Writers on Windows: the process id and the process's creation time (GetProcessTimes), which no two
// processes of one id share.
#include "win/win32/temporary_files.h"

#include <cwchar>

#include "win/temporary_files.h"

#include "win/win32/windows_api.h"

namespace win {
namespace {

std::uint64_t CreationTime(::HANDLE process) {
  ::FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

// Opens a process to learn whether it runs and when it started: the full query right first (what
// every Windows version knows), then the limited one (what a process of another user may still grant).
::HANDLE OpenForQuery(unsigned long pid) {
  const auto id = static_cast<::DWORD>(pid);
  ::HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, id);
  if (!process && ::GetLastError() == ERROR_ACCESS_DENIED)
    process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
  return process;
}

std::size_t NameStart(const std::wstring& path) {
  std::size_t cut = path.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? 0 : cut + 1;
}

}  // namespace

TemporaryWriter CurrentWriter() {
  static const TemporaryWriter self{::GetCurrentProcessId(), CreationTime(::GetCurrentProcess())};
  return self;
}

bool WriterGone(const TemporaryWriter& writer) {
  if (writer.pid > 0xFFFFFFFFu) return true;
  ::HANDLE process = OpenForQuery(writer.pid);
  if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  bool gone = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  if (!gone && writer.start != 0) {
    std::uint64_t start = CreationTime(process);
    gone = start != 0 && start != writer.start;
  }
  ::CloseHandle(process);
  return gone;
}

namespace win32 {

std::wstring TemporaryPathBeside(const std::wstring& target) {
  const std::string suffix = NewTemporarySuffix();
  std::size_t start = NameStart(target);
  return target.substr(0, start) + L"." + target.substr(start) + std::wstring(suffix.begin(), suffix.end());
}

void RemoveAbandonedTemporaries(const std::wstring& target) {
  const std::size_t start = NameStart(target);
  const std::wstring folder = target.substr(0, start);
  const std::wstring prefix = L"." + target.substr(start);
  ::WIN32_FIND_DATAW found;
  ::HANDLE find = ::FindFirstFileW((folder + prefix + L".*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    if (name.size() <= prefix.size() || _wcsnicmp(name.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
    // A suffix of ours is ASCII; anything else is not ours to judge.
    std::string suffix;
    for (std::size_t i = prefix.size(); i < name.size() && name[i] < 0x80; ++i)
      suffix += static_cast<char>(name[i]);
    if (suffix.size() != name.size() - prefix.size()) continue;
    if (AbandonedTemporary(suffix)) ::DeleteFileW((folder + name).c_str());
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
}

}  // namespace win32
}  // namespace win
