// What the "Install to:" text must be before anything is written: the full path of a folder that could
// exist. Reads the file system (whether the path names a file); never blocks for long, runs no handlers.
#pragma once

#include <string>

namespace setup {

// "" when `text` can be the installation folder; otherwise the message that tells the person what is
// wrong with it, in words a person understands (Windows-1252).
std::string InstallDirProblem(const std::string& text);

}  // namespace setup
