// What the program says when an exception escapes it, before it aborts.
//
// This definition takes the place of the C++ runtime's default terminate
// handler at link time. The runtime's own prints the exception's type by
// its demangled name, and with it links in the runtime's whole name
// demangler (about 45 KB of code and tables, all resident from the start);
// this one says what the exception itself says, which is the part that
// tells a reader what went wrong.

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  // A second call means the report itself failed: end at once.
  static bool reporting = false;
  if (reporting) std::abort();
  reporting = true;
  if (const std::exception_ptr escaped = std::current_exception()) {
    try {
      std::rethrow_exception(escaped);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "keyquill: ended by an uncaught exception: %s\n",
                   error.what());
    } catch (...) {
      std::fputs("keyquill: ended by an uncaught exception\n", stderr);
    }
  } else {
    std::fputs(
        "keyquill: ended by std::terminate, with no exception in flight\n",
        stderr);
  }
  std::abort();
}

}  // namespace __gnu_cxx
