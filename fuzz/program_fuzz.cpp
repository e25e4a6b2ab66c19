// The whole program from start-up under a script of key events decoded from
// the input (see program_driver.h): crashes and sanitizer findings, keys
// left unread, a program that waits for ever with a key in hand or spins,
// windows left under the main menu, and disorderly exits all abort.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "program_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  kq::fuzzing::WatchedHost host;
  kq::fuzzing::DecodeSteps(data + 1, size - 1, host);
  const kq::fuzzing::RunOutcome out =
      kq::fuzzing::RunWatched(host, kq::fuzzing::DecodeStart(data[0]));
  // For looking at what an input does: the outcome and the last screen.
  if (std::getenv("KEYQUILL_FUZZ_TRACE")) {
    std::fprintf(stderr, "exit %d after %lld ms, %llu key events\n",
                 out.exitCode, static_cast<long long>(host.NowMs()),
                 static_cast<unsigned long long>(host.eventsDelivered));
    for (int row = 1; row <= kq::kScreenRows; ++row)
      std::fprintf(stderr, "|%s|\n", host.RowText(row).c_str());
  }
  if (out.failed) {
    std::fprintf(stderr, "program fault: %s\n", out.failure.c_str());
    std::abort();
  }
  return 0;
}
