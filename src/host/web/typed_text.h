// Text from a touch keyboard, which reports characters rather than keys:
// each character becomes the press and release of the key that types it on
// a US keyboard (Shift held for a capital), as a terminal turns the bytes
// it reads into keys. A character of code page 437 that no key types comes
// as a character of its own; a line break is Enter.
//
// The page sends such text as one message: "t" and the text in UTF-8
// ("tHi" is a capital H and an i).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host_interface/key_event.h"

namespace kq::web {

// The key events of a text message; nullopt when `message` is not one
// (not "t" and well-formed UTF-8 of at most kMaxTextChars characters).
std::optional<std::vector<KeyEvent>> ParseTextMessage(std::string_view message);

// A touch keyboard's word completion or a paste may bring several
// characters at once; more than this is not typing.
inline constexpr size_t kMaxTextChars = 64;

}  // namespace kq::web
