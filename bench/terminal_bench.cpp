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

kq::ScrollCaps XtermScroll() {
  kq::ScrollCaps s;
  s.region = true;
  s.up = "\n";
  s.down = "\x1bM";
  s.upByCount = s.downByCount = s.blankInBackground = true;
  return s;
}

// A letter and a status line: two rows changed, so the renderer looks for
// moved rows and finds none.
void BM_RenderTwoRowsNoneMoved(benchmark::State& state) {
  kq::ScreenRenderer renderer(
      kq::ColourMode::Colour, kq::CursorStyleKind::Decscusr,
      kq::BrightText::Aixterm, kq::Utf8Glyphs(), XtermScroll());
  kq::VideoState v = ColourfulScreen();
  std::string out;
  renderer.Render(v, out);
  uint8_t ch = 'a';
  for (auto _ : state) {
    v.At(10, 12).ch = ch;
    v.At(70, 24).ch = ch;
    ch = ch == 'z' ? 'a' : static_cast<uint8_t>(ch + 1);
    out.clear();
    renderer.Render(v, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderTwoRowsNoneMoved);

// Rows 3-22 moved up a row with a new blank row at the bottom, as a work
// area takes a new line: found and scrolled.
void BM_RenderBandMovedUp(benchmark::State& state) {
  kq::ScreenRenderer renderer(
      kq::ColourMode::Colour, kq::CursorStyleKind::Decscusr,
      kq::BrightText::Aixterm, kq::Utf8Glyphs(), XtermScroll());
  kq::VideoState v = ColourfulScreen();
  std::string out;
  renderer.Render(v, out);
  int n = 0;
  for (auto _ : state) {
    for (int row = 3; row < 22; ++row) v.cells[row - 1] = v.cells[row];
    for (kq::Cell& c : v.cells[21]) c = kq::Cell{' ', 0x1E};
    // Each new row unlike the twenty above it.
    v.At(5, 22).ch = static_cast<uint8_t>('a' + n++ % 26);
    out.clear();
    renderer.Render(v, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderBandMovedUp);

}  // namespace
