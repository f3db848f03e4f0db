// The hold is a named semaphore of count one, named after the folder's identity (volume serial number
// and file index), so every name of the folder meets the same one. Nothing is written into the folder,
// which may be read-only. The system destroys the semaphore with its last handle, so a holder that dies
// leaves it free; and unlike a mutex a second hold in the same thread or process is refused too.

#include <cstdio>

#include "win/files.h"

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <windows.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {

bool FolderLock::TryAcquire(const std::string& folder) {
  Release();
  ::DWORD attributes = ::GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::SetLastError(ERROR_DIRECTORY);
    return false;
  }
  ::HANDLE h = ::CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::BY_HANDLE_FILE_INFORMATION info;
  bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::DWORD error = ::GetLastError();
  ::CloseHandle(h);
  if (!known) {
    ::SetLastError(error);
    return false;
  }
  char name[96];
  std::snprintf(name, sizeof name, "Local\\setup-folder-lock-%08lx-%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  ::HANDLE semaphore = ::CreateSemaphoreA(nullptr, 1, 1, name);
  if (!semaphore) return false;
  if (::WaitForSingleObject(semaphore, 0) != WAIT_OBJECT_0) {
    ::CloseHandle(semaphore);
    ::SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(semaphore);
  return true;
}

void FolderLock::Release() {
  if (handle_ < 0) return;
  ::HANDLE semaphore = reinterpret_cast<::HANDLE>(handle_);
  ::ReleaseSemaphore(semaphore, 1, nullptr);
  ::CloseHandle(semaphore);
  handle_ = -1;
}

}  // namespace win
