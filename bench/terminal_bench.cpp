// Micro-benchmarks of the two per-key costs of the terminal host: decoding a
// key's bytes and drawing the screen after it changed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/terminal/input_decoder.h"
#include "host/terminal/screen_renderer.h"

namespace {

void BM_DecodeKittyLetter(benchmark::State& state) {
  // A press and release of `a` in the kitty protocol with event types.
  const std::string bytes = "\x1b[97u\x1b[97;1:3u";
  kq::InputDecoder decoder;
  decoder.SetKittyFlags(11);
  std::vector<kq::KeyEvent> events;
  for (auto _ : state) {
    events.clear();
    decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                 0, events);
    benchmark::DoNotOptimize(events.data());
  }
}
BENCHMARK(BM_DecodeKittyLetter);

void BM_DecodeLegacyArrow(benchmark::State& state) {
  const std::string bytes = "\x1b[B";
  kq::InputDecoder decoder;
  std::vector<kq::KeyEvent> events;
  for (auto _ : state) {
    events.clear();
    decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                 0, events);
    benchmark::DoNotOptimize(events.data());
  }
}
BENCHMARK(BM_DecodeLegacyArrow);

kq::VideoState ColourfulScreen() {
  kq::VideoState v;
  for (int row = 1; row <= kq::kScreenRows; ++row)
    for (int col = 1; col <= kq::kScreenCols; ++col)
      v.At(col, row) = kq::Cell{static_cast<uint8_t>('A' + (col + row) % 26),
                                static_cast<uint8_t>(0x1E + row % 3)};
  return v;
}

// One typed character on an otherwise unchanged screen.
void BM_RenderOneCell(benchmark::State& state) {
  kq::ScreenRenderer renderer(kq::ColourMode::Colour,
                              kq::CursorStyleKind::Decscusr);
  kq::VideoState v = ColourfulScreen();
  std::string out;
  renderer.Render(v, out);
  uint8_t ch = 'a';
  for (auto _ : state) {
    v.At(10, 12).ch = ch;
    ch = ch == 'z' ? 'a' : static_cast<uint8_t>(ch + 1);
    out.clear();
    renderer.Render(v, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderOneCell);

// A present with nothing changed (every wait flushes the screen first).
void BM_RenderNothingChanged(benchmark::State& state) {
  kq::ScreenRenderer renderer(kq::ColourMode::Colour,
                              kq::CursorStyleKind::Decscusr);
  const kq::VideoState v = ColourfulScreen();
  std::string out;
  renderer.Render(v, out);
  for (auto _ : state) {
    out.clear();
    renderer.Render(v, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderNothingChanged);

}  // namespace
