// Reading the control sequences a terminal sends (CSI and SS3): where one
// ends and what its parts are, before anything says which key it names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kq {

// The longest escape sequence taken; anything longer is garbage (the
// longest real key report, kitty's with alternates and text, is ~40 bytes)
// and is skipped to its end, so no more than this is ever held.
constexpr size_t kMaxSequence = 128;

// Numeric parameters of a CSI or SS3 sequence: fields split by ';', each
// with sub-parameters split by ':'. Absent values keep their defaults.
struct CsiParams {
  static constexpr int kFields = 4;
  static constexpr int kSubs = 4;
  static constexpr uint32_t kCap = 0xFFFFFF;
  uint32_t value[kFields][kSubs] = {};
  bool present[kFields][kSubs] = {};
  int fields = 0;

  uint32_t Get(int f, int s, uint32_t otherwise) const {
    return present[f][s] ? value[f][s] : otherwise;
  }
  bool Has(int f, int s = 0) const { return present[f][s]; }
};

// The final byte that ends a CSI or SS3 sequence.
inline bool IsFinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

CsiParams ParseCsiParams(const uint8_t* p, size_t n);

// A whole, well-formed CSI sequence.
struct CsiSequence {
  uint8_t marker = 0;  // a private marker ('?', '<', '=', '>') first, or 0
  uint8_t final = 0;   // the final byte ('$' for rxvt's Shift endings)
  CsiParams params;
};

struct CsiRead {
  enum Outcome : uint8_t {
    NeedMore,  // the sequence may go on: wait for more bytes
    Dropped,   // not a sequence to act on: skip `used` bytes
    Overlong,  // longer than kMaxSequence: skip `used` and what follows
    Complete,  // `sequence` holds it; it took `used` bytes
  };
  Outcome outcome = NeedMore;
  size_t used = 0;
  CsiSequence sequence;
};

// Reads the CSI sequence at `p` (ESC [ and at least one byte more; n > 2).
// With `atEnd` no more bytes are coming, and NeedMore is never returned.
CsiRead ReadCsi(const uint8_t* p, size_t n, bool atEnd);

}  // namespace kq
