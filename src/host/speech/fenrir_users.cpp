#include "host/speech/fenrir_users.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kq {
namespace {

constexpr int kRetryMs = 10;

// A folder of this user's that nobody else can enter.
bool PrivateFolder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock file's name: the socket's own name, for whoever looks into the
// folder, and a hash of its whole path, so that sockets of the same name
// in other folders get locks of their own.
std::string LockName(const std::string& socketPath) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : socketPath) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  std::string base = socketPath.substr(socketPath.rfind('/') + 1);
  for (char& c : base)
    if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') &&
        !(c >= '0' && c <= '9') && c != '-' && c != '.')
      c = '_';
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(hash));
  return "keyquill-fenrir-" + base + "-" + hex + ".lock";
}

void Sleep(int ms) {
  timespec pause{0, ms * 1000L * 1000L};
  nanosleep(&pause, nullptr);
}

}  // namespace

std::string FenrirLockDir() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && runtime[0] == '/' && PrivateFolder(runtime)) {
    std::string dir = runtime;
    return dir.ends_with('/') ? dir : dir + "/";
  }
  const std::string dir = "/tmp/keyquill-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return PrivateFolder(dir) ? dir + "/" : "";
}

std::string FenrirLockPath(const std::string& dir,
                           const std::string& socketPath) {
  return dir + LockName(socketPath);
}

int JoinFenrirUsers(const std::string& lockPath, int waitMs) {
  for (int waited = 0;;) {
    const int fd =
        open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_SH | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs) {
        close(fd);
        return -1;
      }
      Sleep(kRetryMs);
      waited += kRetryMs;
    }
    // The last user before may have removed the file while this one
    // waited: then the lock is on a file nobody else will find.
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && stat(lockPath.c_str(), &named) == 0 &&
        SameFile(held, named))
      return fd;
    close(fd);
  }
}

bool LastFenrirUser(int fd) {
  if (fd < 0) return true;
  // Linux lets go of the shared lock before it looks for others' locks,
  // and each look is made whole under the file's lock list: of two users
  // leaving at once, exactly one finds itself alone.
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void RemoveFenrirLock(int fd, const char* lockPath) {
  if (fd < 0) return;
  struct stat held {
  }, named{};
  if (fstat(fd, &held) == 0 && stat(lockPath, &named) == 0 &&
      SameFile(held, named))
    unlink(lockPath);
}

}  // namespace kq
