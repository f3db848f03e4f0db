// What the "Install to:" text must be before anything is written: the full path of a folder that could
// exist. Reads the file system (the drive, and whether a name on the way is a file); never blocks for
// long, runs no handlers.
#pragma once

#include <string>

namespace setup {

// "" when `text` can be the installation folder; otherwise the message that tells the person what is
// wrong with it, in words a person understands (in the code page). `lost_characters`: a '?' in the text
// stands for a character typed outside the code page (TEdit::TextLostCharacters).
std::string InstallDirProblem(const std::string& text, bool lost_characters = false);

}  // namespace setup
