/*
 * Splits a terminal's control sequence into marker, numeric parameters and final byte in one
 * forward scan. No state is kept between calls, so a sequence cut off by the buffer's end is
 * scanned again from its ESC. ReadCsi finds the end first and has ParseCsiParams read the numbers
 * only for a well-formed sequence; SS3 decoding calls the parser directly.
 */
#include "host/terminal/control_sequence.h"

#include <algorithm>

namespace kq {
namespace {

bool IsParamByte(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediateByte(uint8_t b) { return b >= 0x20 && b <= 0x2F; }

}  // namespace

CsiParams ParseCsiParams(const uint8_t* p, size_t n) {
  CsiParams r;
  int f = 0, s = 0;
  r.fields = n > 0 ? 1 : 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = p[i];
    if (b == ';') {
      ++f;
      s = 0;
      ++r.fields;
    } else if (b == ':') {
      ++s;
    } else if (b >= '0' && b <= '9' && f < CsiParams::kFields &&
               s < CsiParams::kSubs) {
      uint32_t& v = r.value[f][s];
      // Capping at each digit keeps the next step in range: 16777215 * 10 + 9 still fits 32 bits.
      v = std::min<uint32_t>(v * 10 + (b - '0'), CsiParams::kCap);
      r.present[f][s] = true;
    }
  }
  return r;
}

CsiRead ReadCsi(const uint8_t* p, size_t n, bool atEnd) {
  CsiRead read;
  size_t i = 2;
  uint8_t marker = 0;
  if (p[i] >= 0x3C && p[i] <= 0x3F) marker = p[i++];
  const size_t paramStart = i;
  const size_t limit = std::min(n, kMaxSequence);
  bool malformed = false;
  while (i < limit && IsParamByte(p[i])) {
    // Scanning goes on so that the whole sequence is dropped, not typed as text.
    if (p[i] >= 0x3C) malformed = true;  // a marker after the start
    ++i;
  }
  const size_t paramEnd = i;
  uint8_t final = 0;
  bool intermediates = false;
  while (i < limit && IsIntermediateByte(p[i])) {
    // rxvt ends Shift with an editing key in '$' where a final would be.
    if (p[i] == '$' && marker == 0 && !intermediates) {
      final = '$';
      break;
    }
    intermediates = true;
    ++i;
  }
  // Tested before i == n, since both hold when exactly 128 bytes are buffered.
  if (i == kMaxSequence) {
    read.outcome = CsiRead::Overlong;
    read.used = i;
    return read;
  }
  if (i == n) {
    read.outcome = atEnd ? CsiRead::Dropped : CsiRead::NeedMore;
    read.used = atEnd ? n : 0;
    return read;
  }
  if (final == 0) {
    if (!IsFinalByte(p[i])) {  // cut short: drop what came so far
      read.outcome = CsiRead::Dropped;
      // The offending byte stays unread: an ESC here can start the next sequence.
      read.used = i;
      return read;
    }
    final = p[i];
  }
  read.used = i + 1;
  // Intermediates mark sequences no terminal sends for a key.
  if (malformed || intermediates) {
    read.outcome = CsiRead::Dropped;
    return read;
  }
  read.outcome = CsiRead::Complete;
  read.sequence.marker = marker;
  read.sequence.final = final;
  read.sequence.params = ParseCsiParams(p + paramStart, paramEnd - paramStart);
  return read;
}

}  // namespace kq
