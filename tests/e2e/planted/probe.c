/* A DLL that says it was loaded: on being attached it appends its own path, a line, to the file that
 * PLANTED_LOG names. It exports nothing, so a program that took it for a system DLL fails when it calls
 * into it. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char path[MAX_PATH + 2], log[MAX_PATH];
  DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  DWORD log_length = GetEnvironmentVariableA("PLANTED_LOG", log, MAX_PATH);
  if (length == 0 || log_length == 0 || log_length >= MAX_PATH) return TRUE;
  path[length++] = '\r';
  path[length++] = '\n';
  HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return TRUE;
  DWORD written;
  WriteFile(file, path, length, &written, NULL);
  CloseHandle(file);
  return TRUE;
}
