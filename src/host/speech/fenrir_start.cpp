/*
 * Tries to open a Fenrir output over a socket and, failing that, works out whether a Fenrir reads
 * the screen. One ancestor lookup feeds the socket folder, the choice to wait and that fallback.
 */
#include "host/speech/fenrir_start.h"

#include <chrono>
#include <thread>

#include <unistd.h>

#include "host/speech/fenrir_socket.h"

namespace kq {

bool WaitsForFenrirSocket(SpeechMode mode,
                          const std::optional<FenrirReader>& ancestor) {
  if (mode == SpeechMode::Fenrir) return true;
  return mode == SpeechMode::Auto && ancestor && ancestor->remote.socket;
}

FenrirStarted StartFenrir(const FenrirStart& start) {
  FenrirStarted started;
  const bool socketMode =
      start.mode == SpeechMode::Auto || start.mode == SpeechMode::Fenrir;
  if (!socketMode && start.mode != SpeechMode::Screen) return started;
  const std::optional<FenrirReader> ancestor =
      FenrirAmongAncestors(start.procRoot, start.parent);
  if (socketMode) {
    FenrirSocketSearch search;
    // The ancestor's own settings say where its socket goes.
    search.socketDir =
        ancestor ? ancestor->remote.socketDir : FenrirSocketDir();
    search.startPid = start.parent;
    search.virtualConsole = start.virtualConsole;
    search.procRoot = start.procRoot;
    const bool wait = WaitsForFenrirSocket(start.mode, ancestor);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(start.waitMs);
    for (;;) {
      // Candidates are listed anew on each pass, as a socket made during the wait would be missing
      // from an earlier list.
      started.output =
          FenrirOutput::Open(FenrirSocketCandidates(search), start.lockDir);
      // The deadline is checked after a try, so a waitMs of 0 still gets one.
      if (started.output || !wait ||
          std::chrono::steady_clock::now() >= until)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(start.stepMs));
    }
    if (started.output) return started;
  }
  // Reached in screen mode or when no socket opened; a Fenrir that is no ancestor counts only on a
  // virtual console.
  started.readsScreen =
      ancestor.has_value() ||
      (start.virtualConsole && FenrirRuns(start.procRoot, getuid()));
  return started;
}

}  // namespace kq
