/*
 * Makes, loads and compares the key that browsers must present, and finds it in a request.
 * MakeClassKey draws a fresh one; ReadClassKeyFile takes one from a file, but only after
 * AccessList and OthersMayReach have judged who else can get at that file. QueryValue and
 * CookieValue return views into the text they are given, which must outlive them, and SameKey does
 * the comparison.
 */
#include "serve/class_key.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kq::serve {

namespace {

constexpr size_t kMinKeyLength = 16;
constexpr size_t kMaxKeyLength = 256;

// These characters stand unescaped in a query and in a cookie, which matters because QueryValue
// compares and returns the raw text without percent-decoding.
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

// The file's access list, raw; empty when it has none or the file system
// keeps none.
std::string AccessList(int fd) {
  char buffer[1024];
  const ssize_t n =
      fgetxattr(fd, "system.posix_acl_access", buffer, sizeof buffer);
  if (n >= 0) return std::string(buffer, static_cast<size_t>(n));
  if (errno == ENODATA || errno == ENOTSUP) return {};
  // A single byte is shorter than the list's header, so OthersMayReach answers true for it.
  return "?";  // there, but unreadable or too long: not to be trusted
}

uint32_t LittleEndian(std::string_view bytes) {
  uint32_t value = 0;
  for (size_t i = bytes.size(); i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace

bool OthersMayReach(mode_t mode, std::string_view acl, uid_t self) {
  // Without a list the mode tells all: 0600 passes, 0640 doesn't. With one, the mode's group bits
  // show the mask instead, so the entries are read.
  if (acl.empty()) return (mode & (S_IRWXG | S_IRWXO)) != 0;
  // A version word, then entries of a 16-bit tag, 16-bit permissions and
  // a 32-bit id, all little-endian (the kernel's posix_acl_xattr layout).
  constexpr size_t kHeader = sizeof(posix_acl_xattr_header);
  constexpr size_t kEntry = sizeof(posix_acl_xattr_entry);
  // The size is compared first because the unsigned subtraction would wrap for a list shorter than
  // the header.
  if (acl.size() < kHeader || (acl.size() - kHeader) % kEntry != 0 ||
      LittleEndian(acl.substr(0, 4)) != POSIX_ACL_XATTR_VERSION)
    return true;
  // The group class (the owning group and every named user and group) gets
  // only what the mask allows; a list without a mask has no named entries.
  unsigned mask = ACL_READ | ACL_WRITE | ACL_EXECUTE;
  // The mask is found in a pass of its own, so that the entries below are judged by it wherever it
  // stands. Permissions 6 under mask 4 leave 4; under mask 0 they leave nothing.
  for (size_t at = kHeader; at < acl.size(); at += kEntry)
    if (LittleEndian(acl.substr(at, 2)) == ACL_MASK)
      mask = LittleEndian(acl.substr(at + 2, 2));
  for (size_t at = kHeader; at < acl.size(); at += kEntry) {
    const uint32_t tag = LittleEndian(acl.substr(at, 2));
    const uint32_t perm = LittleEndian(acl.substr(at + 2, 2));
    const uint32_t id = LittleEndian(acl.substr(at + 4, 4));
    switch (tag) {
      case ACL_USER_OBJ:
      case ACL_MASK:
        break;
      case ACL_USER:
        if (id != self && (perm & mask) != 0) return true;
        break;
      case ACL_GROUP_OBJ:
      case ACL_GROUP:
        if ((perm & mask) != 0) return true;
        break;
      // The mask doesn't apply to this entry, so its permissions count as they are.
      case ACL_OTHER:
        if (perm != 0) return true;
        break;
      default:
        return true;
    }
  }
  return false;
}

std::string MakeClassKey() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  unsigned char bytes[24];
  size_t got = 0;
  while (got < sizeof bytes) {
    // The call may deliver fewer bytes than asked or be interrupted by a signal; the loop then
    // asks for the rest.
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0)
      got += static_cast<size_t>(n);
    else if (errno != EINTR)
      std::abort();  // no key is safer than a weak one
  }
  std::string key;
  // Each three bytes form 24 bits, cut into four 6-bit digits from the top: 0, 0, 1 gives "AAAB".
  // Eight such groups make 32 characters, and as the alphabet has exactly 64, no character is
  // favoured.
  for (size_t i = 0; i < sizeof bytes; i += 3) {
    const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6)
      key += kAlphabet[(v >> shift) & 63];
  }
  return key;
}

std::optional<std::string> ReadClassKeyFile(const std::string& path,
                                            std::string& why) {
  // O_NOFOLLOW makes a symbolic link as the last part of the path fail to open. The checks below
  // use the descriptor, not the path, so the file judged is the file read.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    why = "cannot open the key file " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  std::string text;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "the key file " + path + " is not a regular file";
  } else if (const std::string acl = AccessList(fd);
             OthersMayReach(st.st_mode, acl, geteuid())) {
    why = "the key file " + path +
          " may be read by others: make it readable by its owner alone "
          "(chmod 600" +
          (acl.empty() ? ")" : ", and setfacl -b for its access list)");
  } else {
    // Room for the longest key and "\r\n". A longer line still fills more than 256 characters here
    // and is refused, not cut down to a valid key.
    char buffer[kMaxKeyLength + 2];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0)
      why = "cannot read the key file " + path;
    else
      text.assign(buffer, static_cast<size_t>(n));
  }
  close(fd);
  // `why` doubles as the failure flag, so the caller must pass it in empty.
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
  // Two empty strings would compare equal below, so an empty key is turned down first.
  if (key.empty()) return false;
  unsigned char differ = given.size() == key.size() ? 0 : 1;
  // Differences are gathered with no early exit, over the key's length alone. A missing character
  // counts as 0, and a guess that is too long is caught by the length test above.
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
    // The first match wins. A bare "key" without '=' yields an empty value, not nullopt, so
    // CheckKey refuses it without looking at the cookie.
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
    // Unlike in a query, a part without '=' is passed over. Only the first '=' divides, so later
    // ones stay in the value.
    if (eq != std::string_view::npos && Trim(pair.substr(0, eq)) == name)
      return Trim(pair.substr(eq + 1));
    if (semi == std::string_view::npos) break;
    header.remove_prefix(semi + 1);
  }
  return std::nullopt;
}

}  // namespace kq::serve
