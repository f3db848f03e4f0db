# Cross build for Windows with MinGW-w64, the win32 threads variant: its runtime's once, mutex and
# thread-local storage are the system's own, so setup.exe carries no POSIX threads library (about 33 KB of
# the release). The price is no std::thread or std::mutex: the program starts no thread, and the tests'
# threads are the system's (tests/support/win32/watchdog.cc). Included by mingw-i686.cmake and
# mingw-x86_64.cmake, which name the triplet and the processor.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-win32)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-win32)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
