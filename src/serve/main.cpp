// keyquill-serve: the classroom server, a program of its own so that a run
// in a terminal carries none of it (`keyquill --serve` starts this). It
// takes keyquill's command line; it answers the page's requests itself,
// and each session gets a process of its own, this program started again
// (session_process.h).

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "serve/allowed_hosts.h"
#include "serve/class_key.h"
#include "serve/descriptor_budget.h"
#include "serve/serve_address.h"
#include "serve/session_process.h"
#include "serve/supervisor.h"

namespace {

int Serve(const kq::LinuxOptions& choices, const char* program) {
  const std::optional<kq::serve::ServeAddress> address =
      kq::serve::ParseServeAddress(choices.serveAddress);
  if (!address) {
    std::fprintf(stderr,
                 "keyquill: --serve takes an IP address and a port, such "
                 "as 127.0.0.1:8080, not '%s'\n",
                 choices.serveAddress.c_str());
    return kq::kBadOptionExitCode;
  }
  kq::serve::ServerSettings settings;
  settings.address = *address;
  settings.maxSessions = choices.maxSessions;
  const auto bad = [](const std::string& why) {
    std::fprintf(stderr, "keyquill: %s\n", why.c_str());
    return kq::kBadOptionExitCode;
  };
  for (const std::string& name : choices.allowHosts)
    if (!kq::serve::ValidHostName(name))
      return bad("--allow-host takes a host name or an address (an IPv6 "
                 "one in brackets), without a port, not '" + name + "'");
  for (const std::string& proxy : choices.trustedProxies)
    if (!kq::serve::ParseServeAddress(
            proxy.find(':') == std::string::npos ? proxy + ":0"
                                                 : "[" + proxy + "]:0"))
      return bad("--trusted-proxy takes an IP address, not '" + proxy + "'");
  settings.allowHosts = choices.allowHosts;
  settings.trustedProxies = choices.trustedProxies;
  // Every request needs the class key, on loopback too (any page in a
  // browser on this machine reaches loopback): the one in the file, else
  // one made now and printed in the address. Only on loopback may it be
  // left out, and only when asked for.
  if (choices.noKey) {
    if (!choices.keyFile.empty())
      return bad("--without-key and --key-file contradict each other");
    if (!address->loopback)
      return bad("--without-key is for a loopback address only (such as "
                 "127.0.0.1:8080): beyond this machine every request "
                 "needs the class key");
  } else if (!choices.keyFile.empty()) {
    std::string why;
    const std::optional<std::string> key =
        kq::serve::ReadClassKeyFile(choices.keyFile, why);
    if (!key) return bad(why);
    settings.key = *key;
    settings.keyFromFile = true;
  } else {
    settings.key = kq::serve::MakeClassKey();
  }
  // Every session costs the server a descriptor: as many sessions as
  // asked for fit in its limit, or none are served.
  const kq::serve::DescriptorBudget files = kq::serve::TakeDescriptorBudget(
      settings.maxWaitingConnections, settings.maxSessions);
  if (const auto refusal = kq::serve::SessionsRefusal(files, settings.maxSessions))
    return bad(*refusal);
  settings.maxWaitingConnections = files.waitingConnections;
  std::vector<std::string> args = {
      std::string(kq::serve::kSessionProcessWord)};
  if (choices.still) args.emplace_back("--still");
  args.emplace_back("--idle-minutes=" + std::to_string(choices.idleMinutes));
  args.emplace_back("--");
  args.insert(args.end(), choices.tutorParams.begin(),
              choices.tutorParams.end());
  return kq::serve::RunServer(settings, program, args);
}

}  // namespace

int main(int argc, char** argv) {
  // The socket may go at any moment: a write to it must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  const bool session = argc > 1 && argv[1] == kq::serve::kSessionProcessWord;
  int exitCode = 0;
  const std::optional<kq::LinuxOptions> choices = kq::ReadCommandLine(
      std::vector<std::string>(argv + 1 + session, argv + argc), exitCode);
  if (!choices) return exitCode;
  if (session) return kq::serve::RunSessionProcess(*choices);
  return Serve(*choices, argv[0]);
}
