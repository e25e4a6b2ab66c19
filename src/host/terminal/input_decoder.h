// Turns the bytes a terminal sends into physical key events: xterm, VT220,
// rxvt and Linux console sequences, the kitty keyboard protocol, Alt as an
// Escape prefix, UTF-8 text. Pure: no I/O, time is passed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/terminal/csi_key_reports.h"
#include "host_interface/key_event.h"

namespace kq {

class InputDecoder {
 public:
  // How long a lone Escape (or an unfinished sequence) is held before it is
  // taken as typed, when the kitty protocol is not there to tell, unless
  // SetEscapeTimeout says otherwise (a slow link splits sequences wider).
  static constexpr int kEscapeTimeoutMs = 25;
  void SetEscapeTimeout(int ms) { escapeTimeoutMs_ = ms < 0 ? 0 : ms; }

  // Decode `size` bytes received at `nowMs`; complete events are appended
  // to `out`. Bytes of an unfinished sequence are kept for the next call.
  void Feed(const uint8_t* data, size_t size, int64_t nowMs,
            std::vector<KeyEvent>& out);

  // The time at which pending bytes must be given up waiting for and
  // decoded as they stand (see Expire), or -1 when nothing is pending.
  int64_t PendingDeadline() const;

  // Decode whatever is pending as typed keys (a lone Escape, Alt-less
  // prefixes), when PendingDeadline has passed or input has ended.
  void Expire(std::vector<KeyEvent>& out);

  // Set when the terminal confirmed the kitty keyboard protocol flags it is
  // using (0 = off). With flag 1 a lone Escape arrives as its own code, so
  // Escape needs no timeout. A flags reply (CSI ? flags u) seen in the input
  // sets them too.
  void SetKittyFlags(int flags);
  int KittyFlags() const;

  // Answers to queries the host made, taken out of the key stream.
  // -1 until the terminal answered the kitty flags query (CSI ? flags u).
  int KittyFlagsReply() const;
  // True once the primary device attributes reply (CSI ? ... c) arrived.
  bool DeviceAttributesSeen() const;
  // Before asking again: the next reply sets it.
  void ForgetDeviceAttributes() { daSeen_ = false; }

 private:
  // Decodes pending_ from the front, keeping an unfinished tail unless
  // `atEnd` says no more bytes are coming for it.
  void Run(bool atEnd, std::vector<KeyEvent>& out);
  // Each decodes one sequence from `p` (n bytes) and returns the bytes it
  // used, or 0 when it needs more and `atEnd` is false; with `atEnd` it
  // always uses at least one byte.
  size_t DecodeOne(const uint8_t* p, size_t n, bool atEnd,
                   std::vector<KeyEvent>& out);
  size_t DecodeEscape(const uint8_t* p, size_t n, bool atEnd,
                      std::vector<KeyEvent>& out);
  size_t DecodeCsi(const uint8_t* p, size_t n, bool atEnd,
                   std::vector<KeyEvent>& out);
  // A terminal's answer to a query (a private '?' sequence).
  void TakeReply(const CsiSequence& seq);
  size_t DecodeSs3(const uint8_t* p, size_t n, bool atEnd,
                   std::vector<KeyEvent>& out);
  void EmitReport(const KeyReport& report, std::vector<KeyEvent>& out);
  uint8_t ResolveSide(bool held, uint8_t group, uint8_t fallback);
  void ApplyLocks(const KeyReport& report, uint8_t bits, KeyEvent& event);

  int escapeTimeoutMs_ = kEscapeTimeoutMs;
  std::vector<uint8_t> pending_;
  int64_t pendingSince_ = -1;  // arrival of the latest pending bytes
  bool skipping_ = false;      // dropping the rest of an overlong sequence
  int kittyFlags_ = 0;
  int kittyReply_ = -1;
  bool daSeen_ = false;
  // Modifier keys the kitty protocol reported held (ModBits), for telling
  // the left key from the right one.
  uint8_t heldMods_ = 0;
  // Lock state as last reported by an ordinary key, for lock key events.
  uint8_t locksKnown_ = 0;
  uint8_t locksOn_ = 0;
};

}  // namespace kq
