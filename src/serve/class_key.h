// The class key that a server on the network asks of every browser: in
// the address the teacher hands out (?key=...) the first time, then in a
// cookie the page's own requests carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace kq::serve {

// The cookie that keeps the key once the page has been opened with it.
inline constexpr std::string_view kKeyCookie = "keyquill_key";

// A new key: 32 characters of base64url from the kernel's random source.
std::string MakeClassKey();

// The key in `path` (its first line, without the line end); the file must
// be readable by its owner alone, and the key 16 to 256 characters of
// letters, digits, '-', '_', '.' and '~'. nullopt with `why` otherwise.
// An access list that also names this process's own user is allowed: that
// is how systemd hands a service its credentials (LoadCredential=).
std::optional<std::string> ReadClassKeyFile(const std::string& path,
                                            std::string& why);

// Whether a file of `mode`, with the POSIX access list `acl` (the raw
// "system.posix_acl_access" attribute; empty for none), lets anyone but
// its owner and the user `self` read, write or run it. A list that cannot
// be read counts as letting others in.
bool OthersMayReach(mode_t mode, std::string_view acl, uid_t self);

// Whether `given` is `key`, in a time that depends only on the key's
// length, so that timing tells nothing of how much of a guess was right.
bool SameKey(std::string_view given, std::string_view key);

// The value of `name` in a request target's query ("/?key=abc"), or in a
// Cookie header ("a=1; keyquill_key=abc"); nullopt when absent.
std::optional<std::string_view> QueryValue(std::string_view target,
                                           std::string_view name);
std::optional<std::string_view> CookieValue(std::string_view header,
                                            std::string_view name);

}  // namespace kq::serve
