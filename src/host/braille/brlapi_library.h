// libbrlapi, loaded at run time on first use, so that the program starts
// on a system without it.
#pragma once

#include <brlapi.h>

namespace kq {

struct BrlapiLibrary {
  decltype(&brlapi_openConnection) openConnection;
  decltype(&brlapi_closeConnection) closeConnection;
  decltype(&brlapi_setExceptionHandler) setExceptionHandler;
  decltype(&brlapi_getDisplaySize) getDisplaySize;
  decltype(&brlapi_enterTtyMode) enterTtyMode;
  decltype(&brlapi_enterTtyModeWithPath) enterTtyModeWithPath;
  decltype(&brlapi_write) write;
  decltype(&brlapi_readKey) readKey;
  decltype(&brlapi_ignoreKeys) ignoreKeys;
  decltype(&brlapi_acceptKeys) acceptKeys;
  decltype(&brlapi_error_location) errorLocation;
  decltype(&brlapi_strerror) strerror;

  // The message of the latest failed call on this thread.
  const char* LastError() const { return strerror(errorLocation()); }
};

// Null when the library or one of its functions is missing.
const BrlapiLibrary* LoadBrlapi();

}  // namespace kq
