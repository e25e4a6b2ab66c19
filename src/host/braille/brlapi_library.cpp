/*
 * Opens the BrlAPI shared library and fills one table of function pointers from it on the first
 * call; the outcome, table or null, is kept for the rest of the run.
 */
#include "host/braille/brlapi_library.h"

#include <dlfcn.h>

namespace kq {
namespace {

// F is deduced from the field, so the cast takes the signature that field declares.
template <typename F>
bool Bind(void* lib, const char* name, F*& fn) {
  fn = reinterpret_cast<F*>(dlsym(lib, name));
  return fn != nullptr;
}

}  // namespace

const BrlapiLibrary* LoadBrlapi() {
  static const BrlapiLibrary* loaded = []() -> const BrlapiLibrary* {
    void* lib = dlopen("libbrlapi.so.0.8", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static BrlapiLibrary b;
    // The first name not found ends the chain, and the partly filled table is never handed out.
    if (!Bind(lib, "brlapi_openConnection", b.openConnection) ||
        !Bind(lib, "brlapi_closeConnection", b.closeConnection) ||
        !Bind(lib, "brlapi_setExceptionHandler", b.setExceptionHandler) ||
        !Bind(lib, "brlapi_getDisplaySize", b.getDisplaySize) ||
        !Bind(lib, "brlapi_enterTtyMode", b.enterTtyMode) ||
        !Bind(lib, "brlapi_enterTtyModeWithPath", b.enterTtyModeWithPath) ||
        !Bind(lib, "brlapi_write", b.write) ||
        !Bind(lib, "brlapi_readKey", b.readKey) ||
        !Bind(lib, "brlapi_ignoreKeys", b.ignoreKeys) ||
        !Bind(lib, "brlapi_acceptKeys", b.acceptKeys) ||
        !Bind(lib, "brlapi_error_location", b.errorLocation) ||
        !Bind(lib, "brlapi_strerror", b.strerror))
      return nullptr;
    return &b;
  }();
  return loaded;
}

}  // namespace kq
