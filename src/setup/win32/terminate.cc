// What ends the program when an exception escapes: abort at once. The runtime's default handler prints
// the exception's demangled type on stderr, which a GUI program has not, and links the whole C++
// demangler (about 45 KB) into setup.exe to do it; defining the handler here keeps that library member
// out of the link.
#include <cstdlib>

namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
