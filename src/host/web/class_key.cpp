/*
 * Makes a random key or loads one from a private file, compares a presented key with it, and picks
 * named values out of a request target or a cookie header. Made and loaded keys share one
 * character set, which needs no escaping in a URL or a cookie, so the two lookups return raw text
 * without decoding. Those lookups return views into the caller's string, which must outlive them.
 * The functions keep no state between calls.
 */
#include "host/web/class_key.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kq::web {

namespace {

constexpr size_t kMinKeyLength = 16;
constexpr size_t kMaxKeyLength = 256;

bool KeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

std::string MakeClassKey() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // 24 bytes divide evenly into groups of three, each giving four characters, so the key has 32
  // characters and needs no padding. The bytes 0, 0, 1 become "AAAB".
  unsigned char bytes[24];
  size_t got = 0;
  while (got < sizeof bytes) {
    // May deliver fewer bytes than asked or be interrupted by a signal, so the loop carries on
    // from what it has.
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0)
      got += static_cast<size_t>(n);
    else if (errno != EINTR)
      std::abort();  // no key is safer than a weak one
  }
  std::string key;
  for (size_t i = 0; i < sizeof bytes; i += 3) {
    const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6)
      key += kAlphabet[(v >> shift) & 63];
  }
  return key;
}

// `why` must be empty on entry: after the file is closed, any text in it counts as failure.
std::optional<std::string> ReadClassKeyFile(const std::string& path,
                                            std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    why = "cannot open the key file " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  std::string text;
  // Checks the open descriptor, not the path, so the file examined is the one read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "the key file " + path + " is not a regular file";
  } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    why = "the key file " + path +
          " may be read by others: make it readable by its owner alone "
          "(chmod 600)";
  } else {
    // Room for the longest key and "\r\n"; a 257-character line still shows up as too long.
    char buffer[kMaxKeyLength + 2];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0)
      why = "cannot read the key file " + path;
    else
      text.assign(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (!why.empty()) return std::nullopt;
  std::string_view key = text;
  key = key.substr(0, key.find('\n'));
  if (!key.empty() && key.back() == '\r') key.remove_suffix(1);
  bool ok = key.size() >= kMinKeyLength && key.size() <= kMaxKeyLength;
  for (char c : key) ok = ok && KeyCharacter(c);
  if (!ok) {
    why = "the key file " + path +
          " must hold one key of 16 to 256 letters, digits, '-', '_', '.' "
          "or '~' on its first line";
    return std::nullopt;
  }
  return std::string(key);
}

bool SameKey(std::string_view given, std::string_view key) {
  if (key.empty()) return false;
  unsigned char differ = given.size() == key.size() ? 0 : 1;
  // Runs over the whole key without stopping at a mismatch, so the time taken does not tell how
  // many leading characters were right.
  for (size_t i = 0; i < key.size(); ++i) {
    const unsigned char g =
        i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    differ |= g ^ static_cast<unsigned char>(key[i]);
  }
  return differ == 0;
}

std::optional<std::string_view> QueryValue(std::string_view target,
                                           std::string_view name) {
  const size_t mark = target.find('?');
  if (mark == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(mark + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    // The first match wins. In "?a=1&b", "a" gives "1" and "b" an empty value, not nullopt.
    if (pair.substr(0, eq) == name)
      return eq == std::string_view::npos ? std::string_view()
                                          : pair.substr(eq + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::optional<std::string_view> CookieValue(std::string_view header,
                                            std::string_view name) {
  while (!header.empty()) {
    const size_t semi = header.find(';');
    const std::string_view pair = Trim(header.substr(0, semi));
    const size_t eq = pair.find('=');
    // Unlike in a query, a name without '=' is skipped.
    if (eq != std::string_view::npos && Trim(pair.substr(0, eq)) == name)
      return Trim(pair.substr(eq + 1));
    if (semi == std::string_view::npos) break;
    header.remove_prefix(semi + 1);
  }
  return std::nullopt;
}

}  // namespace kq::web
