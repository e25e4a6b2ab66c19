// Libraries the hosts load only when a run needs them (sound, speech,
// braille), so that the program starts without them.
#pragma once

#include <dlfcn.h>

namespace kq {

// The library of that soname, kept loaded for the rest of the run; null
// when it is not installed.
inline void* OpenLibrary(const char* soname) {
  return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

// Points `fn` at the function `name` of `lib`; false when the library lacks
// it. dlsym gives the default version of a versioned symbol, the one the
// header declares.
template <typename F>
bool BindSymbol(void* lib, const char* name, F*& fn) {
  fn = reinterpret_cast<F*>(dlsym(lib, name));
  return fn != nullptr;
}

}  // namespace kq
