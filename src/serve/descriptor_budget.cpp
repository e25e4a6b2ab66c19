/*
 * Works out how many connections can wait beside the wanted sessions, and words the refusal when
 * too few can. TakeDescriptorBudget must run before the server opens its own files, because Spare
 * subtracts those separately from the ones counted as inherited.
 */
#include "serve/descriptor_budget.h"

#include <algorithm>

#include <dirent.h>
#include <sys/resource.h>

namespace kq::serve {

namespace {

int OpenFiles() {
  DIR* dir = opendir("/proc/self/fd");
  // Without the listing, the three standard streams are assumed.
  if (!dir) return 3;
  int count = 0;
  while (const dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  closedir(dir);
  return count - 1;  // the listing's own
}

// Files the budget leaves for sessions and waiting connections.
int Spare(const DescriptorBudget& budget) {
  return budget.limit - budget.inherited - kServerOwnFiles - kStartingFiles;
}

}  // namespace

DescriptorBudget TakeDescriptorBudget(int wantedWaitingConnections,
                                      int maxSessions) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < files.rlim_max) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  DescriptorBudget budget;
  // The cap also keeps the cast to int below in range.
  constexpr rlim_t kCounted = 1 << 30;  // "unlimited" counts as plenty
  budget.limit = static_cast<int>(std::min(files.rlim_cur, kCounted));
  budget.inherited = OpenFiles();
  budget.waitingConnections =
      std::clamp(Spare(budget) - maxSessions, 0, wantedWaitingConnections);
  return budget;
}

std::optional<std::string> SessionsRefusal(const DescriptorBudget& budget,
                                           int maxSessions) {
  if (budget.waitingConnections >= kFewestWaitingConnections) return {};
  // With limit 1024 and 3 inherited, Spare is 1011. 1000 sessions leave 11 connections, under 16,
  // so the message asks for 13 + 1000 + 16 = 1029 files or at most 995 sessions.
  const int most = std::max(0, Spare(budget) - kFewestWaitingConnections);
  return "--max-sessions=" + std::to_string(maxSessions) + " needs " +
         std::to_string(budget.limit - Spare(budget) + maxSessions +
                        kFewestWaitingConnections) +
         " open files with room for page loads, but this server may open " +
         std::to_string(budget.limit) + " (ulimit -n, or LimitNOFILE= in "
         "its systemd unit): give at most " + std::to_string(most) +
         " sessions, or raise the limit";
}

}  // namespace kq::serve
