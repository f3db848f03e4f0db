# The Windows test programs: built against the test support of tests/support/win32 and run under Wine
# (CMAKE_CROSSCOMPILING_EMULATOR, scripts/wine-run.sh). Included once by the top-level CMakeLists.txt in
# the Windows builds, after SETUP_WINE_RUNS and SETUP_WINE_32BIT_PROBE are known.

# What every Windows test program links: TempRoot on Windows, the hooks that isolate a test, and the
# main() that reports by name what is left out on Windows, with its reason.
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/support/win32 ${CMAKE_BINARY_DIR}/tests/support/win32)

# add_skipped_test(NAME LABELS [REASON]): a test that only says why it does not run here (by default:
# this machine cannot run the i686 build's programs); CTest reports it as skipped.
function(add_skipped_test name labels)
  set(reason "the i686 build's programs cannot run here: ${SETUP_WINE_32BIT_PROBE}")
  if(ARGC GREATER 2)
    set(reason "${ARGV2}")
  endif()
  add_test(NAME ${name} COMMAND sh -c "echo \"SKIPPED: $0\"; exit 77" "${reason}")
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" SKIP_RETURN_CODE 77)
endfunction()

# Where i386 code runs only through qemu-user, every Wine start of the i686 build takes a minute or
# more: there its behaviour suites run on the x86-64 build alone, and the i686 build walks the release
# roads (tests/CMakeLists.txt).
set(SETUP_EMULATED_REASON
    "this runs on the x86-64 build here, build-win64: i386 code runs only emulated, a minute or more for each 32-bit program's start (${SETUP_WINE_32BIT_PROBE}); the i686 build walks the release roads (label e2e_wine_i686)")

# add_windows_tests(NAME LABEL SOURCES...): a Windows test program, run under Wine. The programs run one
# at a time: they share the Wine prefix, whose drive C a test has to itself. Where this build's programs
# cannot run (an i686 build on a machine that runs no 32-bit code), or run only emulated, the program is
# still built, and the suite is one skipped test: discovering its tests would mean running it.
function(add_windows_tests name label)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE win_test_support)
  if(NOT SETUP_WINE_RUNS)
    add_skipped_test(${name} ${label})
    return()
  endif()
  if(SETUP_WINE_ARCH STREQUAL i686 AND SETUP_WINE_EMULATED_I686)
    add_skipped_test(${name} ${label} "${SETUP_EMULATED_REASON}")
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
                       PROPERTIES LABELS ${label} RESOURCE_LOCK wine_prefix TIMEOUT 300 SKIP_RETURN_CODE 77)
endfunction()
