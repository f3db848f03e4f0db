// Test hooks of the Windows Sockets implementation that only Windows has. Test support only.
#pragma once

namespace win {

// While set, sockets are made as on a Windows that refuses WSA_FLAG_NO_HANDLE_INHERIT (before 7 SP1).
void RefuseNoInheritFlagForTests(bool refuse);

}  // namespace win
