// unit2: the install engine and the process-wide install state. The wizard, the engine and the sign-up
// notice exchange paths and flags through these module-level variables, never through arguments.
// installfiles runs on the UI thread inside a click handler; it dispatches pending messages once.
#pragma once

#include <string>

namespace setup {

// InstallState. Strings are Windows-1252 paths, taken as they come: nothing trims or normalises them.
extern std::string SourceDir;       // start directory + "\": file names are appended directly
extern std::string WindowsDir;      // the Windows directory, no trailing backslash unless a root
extern std::string InstallDir;      // the "Install to:" text, unchanged
extern std::string UninstallerDir;  // = WindowsDir
extern std::string DesktopDir;      // the user's shell folders, as stored in the registry
extern std::string StartMenuDir;
extern bool AddDesktopIcon;
extern bool AddStartMenuLinks;
extern bool InstallFailed;
extern bool SkipSignUp;
extern bool UninstallerPlaced;  // the uninstaller is at its target: the Uninstall entry and link may name it

// The shipped file set.
inline constexpr const char* kMainExecutable = "vantro.exe";
inline constexpr const char* kUninstaller = "uninst1.exe";

// Creates the installation directory, moves the product's files from SourceDir into InstallDir and the
// uninstaller into UninstallerDir, then makes the shortcuts the flags ask for. A main executable that
// cannot be copied is shown to the user and reported through InstallFailed, with the installed files
// untouched; other files that cannot be copied are named to the user and stay in SourceDir. The moves
// are recorded in SourceDir (move_record.h) before any source is deleted, and a file an interrupted
// run already moved whole counts as installed.
void installfiles();
// Checked before anything is written: the message naming the shipped files in SourceDir whose size is not
// the one the program's catalogue names (or that it does not name), or "" when there are none. Only sizes:
// the contents are checked as they are copied.
std::string ProductSizeProblem();
// False for a program built without a catalogue of its product, which installs whatever files it finds.
bool ProductChecked();
// Called once the steps after the move have ended, finished or stopped by an error: removes the record
// of the moves, unless files are left in SourceDir for a later run. Only a killed run leaves the record
// of a finished move, for the next run to finish the steps after it.
void finishinstall();

// Tests only: called with the name of each step of the move as it begins or ends, so that a test can
// end the process there, as a kill would.
extern void (*InstallStepForTests)(const char* step);

// Puts every field back to its process-start value (empty, false), so tests can run the installer
// several times in one process.
void ResetInstallStateForTests();

}  // namespace setup
