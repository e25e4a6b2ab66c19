// Soak run: a million random key events through the whole headless program
// in one process, the program started again whenever it ends, watched as
// the fuzz target watches it (fuzz/program_driver.h). Reports events per
// second of real time, the peak resident memory over the first and over
// the last stretch of the run (equal figures: nothing grows), how many
// runs there were and every failure.
//
//   build-bench/program_soak_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../fuzz/program_driver.h"

namespace {

// A figure from /proc/self/status in kB ("VmHWM", "VmRSS"), -1 if absent.
long StatusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0)
      return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Starts a new peak for VmHWM.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

void BM_Soak(benchmark::State& state) {
  const uint64_t target = static_cast<uint64_t>(state.range(0));
  const uint64_t stretch = target / 10;
  std::mt19937 random(20261223);
  std::vector<uint8_t> bytes(1024);
  // Random steps, with the keys that end the program (Escape at the
  // notice or the name, Alt-X anywhere, Y to the exit question) made
  // rarer, so that runs get past start-up into the activities.
  auto randomBytes = [&] {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const uint8_t op = bytes[i];
      const std::string_view key =
          op < 160 ? kq::fuzzing::kCommonKeys[op % 40] : std::string_view{};
      const bool ends =
          key == "Esc" || key == "Alt+X" || key == "Y" || key == "y";
      if (ends && random() % 8 != 0)
        bytes[i] = static_cast<uint8_t>(op - op % 40 + 2 + random() % 12);
    }
  };
  // Through the notice and the name entry into the menu.
  std::vector<uint8_t> login = {80, 0, 160, 0, 160, 13, 160, 13, 80, 0};

  uint64_t events = 0, runs = 0, failures = 0, ended = 0;
  long peakStart = -1, peakEnd = -1, rssStart = -1, rssEnd = -1;
  bool startMeasured = false;
  double seconds = 0;
  for (auto _ : state) {
    ResetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    while (events < target) {
      kq::fuzzing::WatchedHost host;
      // Mostly the colour display; the start byte is random otherwise.
      kq::fuzzing::StartChoice start =
          kq::fuzzing::DecodeStart(static_cast<uint8_t>(random() & 0x7F) | 1);
      if (start.display == kq::DisplayKind::Unsupported)
        start.display = kq::DisplayKind::Colour;
      // The run stops when the program ends or the million is reached.
      host.refill = [&](kq::fuzzing::WatchedHost& h) {
        if (events + h.eventsDelivered >= target) return;
        randomBytes();
        kq::fuzzing::DecodeSteps(bytes.data(), bytes.size(), h);
      };
      kq::fuzzing::DecodeSteps(login.data(), login.size(), host);
      host.refill(host);
      const kq::fuzzing::RunOutcome out = kq::fuzzing::RunWatched(host, start);
      events += host.eventsDelivered;
      ++runs;
      if (out.exitCode >= 0) ++ended;
      if (out.failed) {
        ++failures;
        std::fprintf(stderr, "run %llu failed after %llu events: %s\n",
                     static_cast<unsigned long long>(runs),
                     static_cast<unsigned long long>(events),
                     out.failure.c_str());
      }
      if (!startMeasured && events >= stretch) {
        peakStart = StatusKb("VmHWM");
        rssStart = StatusKb("VmRSS");
        startMeasured = true;
      }
      if (startMeasured && peakEnd < 0 && events >= target - stretch) {
        ResetPeak();
        peakEnd = 0;  // measured at the end
      }
    }
    seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
            .count();
    peakEnd = StatusKb("VmHWM");
    rssEnd = StatusKb("VmRSS");
  }
  state.counters["events"] = static_cast<double>(events);
  state.counters["events_per_s"] = static_cast<double>(events) / seconds;
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["runs_ended_by_program"] = static_cast<double>(ended);
  state.counters["failures"] = static_cast<double>(failures);
  state.counters["peak_rss_first_kb"] = static_cast<double>(peakStart);
  state.counters["peak_rss_last_kb"] = static_cast<double>(peakEnd);
  std::printf(
      "soak: %llu events in %.1f s (%.0f events/s), %llu runs (%llu ended by "
      "the program), %llu failures; peak RSS %ld kB over the first tenth, "
      "%ld kB over the last tenth; RSS %ld kB then, %ld kB at the end\n",
      static_cast<unsigned long long>(events), seconds,
      static_cast<double>(events) / seconds,
      static_cast<unsigned long long>(runs),
      static_cast<unsigned long long>(ended),
      static_cast<unsigned long long>(failures), peakStart, peakEnd, rssStart,
      rssEnd);
}

BENCHMARK(BM_Soak)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
