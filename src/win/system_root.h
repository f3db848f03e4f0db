// The Windows installation the services act on: on Windows the running system, in the POSIX emulation a
// host folder laid out like one (win/posix/system_root.h describes it). The installer makes sure of it
// once, at start, before any other call of the layer. Blocks on the disk; runs no handlers.
#pragma once

namespace win {

// Makes the installation ready for the services: Windows itself needs nothing (true); the emulation
// creates whatever of its root is missing and seeds it, never replacing what exists. False when that
// cannot be done; GetLastError tells why.
bool EnsureSystemRoot();

}  // namespace win
