/*
 * Fills one table of libbrlapi function pointers on the first call and hands that same table to
 * every later caller. A failed load is remembered too: the null result stays for the rest of the
 * run, even if the library is installed meanwhile.
 */
#include "host/braille/brlapi_library.h"

#include "host/shared/dynamic_library.h"

namespace kq {
const BrlapiLibrary* LoadBrlapi() {
  static const BrlapiLibrary* loaded = []() -> const BrlapiLibrary* {
    void* lib = OpenLibrary("libbrlapi.so.0.8");
    if (!lib) return nullptr;
    // Static, so that the pointer returned below stays valid after the lambda ends.
    static BrlapiLibrary b;
    if (!BindSymbol(lib, "brlapi_openConnection", b.openConnection) ||
        !BindSymbol(lib, "brlapi_closeConnection", b.closeConnection) ||
        !BindSymbol(lib, "brlapi_setExceptionHandler", b.setExceptionHandler) ||
        !BindSymbol(lib, "brlapi_getDisplaySize", b.getDisplaySize) ||
        !BindSymbol(lib, "brlapi_enterTtyMode", b.enterTtyMode) ||
        !BindSymbol(lib, "brlapi_enterTtyModeWithPath", b.enterTtyModeWithPath) ||
        !BindSymbol(lib, "brlapi_write", b.write) ||
        !BindSymbol(lib, "brlapi_readKey", b.readKey) ||
        !BindSymbol(lib, "brlapi_ignoreKeys", b.ignoreKeys) ||
        !BindSymbol(lib, "brlapi_acceptKeys", b.acceptKeys) ||
        !BindSymbol(lib, "brlapi_error_location", b.errorLocation) ||
        !BindSymbol(lib, "brlapi_strerror", b.strerror))
      return nullptr;
    return &b;
  }();
  return loaded;
}

}  // namespace kq
