#include "host/terminal/control_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/terminal/csi_key_reports.h"

namespace kq {
namespace {

CsiRead Read(std::string_view bytes, bool atEnd) {
  return ReadCsi(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                 atEnd);
}

struct ReadCase {
  std::string bytes;
  bool atEnd;
  CsiRead::Outcome outcome;
  size_t used;
};

TEST(ControlSequenceTest, ReadCsiFindsWhereASequenceEnds) {
  const ReadCase cases[] = {
      {"\x1b[A", false, CsiRead::Complete, 3},
      {"\x1b[1;5Hx", false, CsiRead::Complete, 6},    // the rest is not read
      {"\x1b[?1u", false, CsiRead::Complete, 5},      // a reply, with marker
      {"\x1b[2$", false, CsiRead::Complete, 4},       // rxvt's Shift ending
      {"\x1b[1;5", false, CsiRead::NeedMore, 0},      // may still go on
      {"\x1b[1;5", true, CsiRead::Dropped, 5},        // ...but it will not
      {"\x1b[12\x1b[A", false, CsiRead::Dropped, 4},  // cut short by an ESC
      {"\x1b[1 q", false, CsiRead::Dropped, 5},       // intermediates: no key
      {"\x1b[1?2~", false, CsiRead::Dropped, 6},      // a marker in the middle
      {"\x1b[" + std::string(200, '1') + "~", false, CsiRead::Overlong,
       kMaxSequence},
  };
  for (const ReadCase& c : cases) {
    const CsiRead read = Read(c.bytes, c.atEnd);
    EXPECT_EQ(read.outcome, c.outcome) << c.bytes.substr(1);
    EXPECT_EQ(read.used, c.used) << c.bytes.substr(1);
  }
}

TEST(ControlSequenceTest, ReadCsiSplitsMarkerParametersAndFinal) {
  const CsiRead read = Read("\x1b[?97:65;6:3;97u", false);
  ASSERT_EQ(read.outcome, CsiRead::Complete);
  const CsiSequence& seq = read.sequence;
  EXPECT_EQ(seq.marker, '?');
  EXPECT_EQ(seq.final, 'u');
  EXPECT_EQ(seq.params.fields, 3);
  EXPECT_EQ(seq.params.Get(0, 0, 0), 97u);
  EXPECT_EQ(seq.params.Get(0, 1, 0), 65u);
  EXPECT_EQ(seq.params.Get(1, 1, 0), 3u);
  EXPECT_FALSE(seq.params.Has(3));
  EXPECT_EQ(seq.params.Get(3, 0, 7), 7u);  // absent: the default
  // Values are capped, never wrapped.
  const CsiRead big = Read("\x1b[99999999999~", false);
  EXPECT_EQ(big.sequence.params.Get(0, 0, 0), CsiParams::kCap);
}

struct ReportCase {
  std::string bytes;
  int kittyFlags;
  Key key;  // Key::None: no report
  uint32_t modField;
  uint32_t eventType;
  bool locksReported;
};

TEST(ControlSequenceTest, EachFamilyReportsItsKey) {
  const ReportCase cases[] = {
      // kitty's CSI u: functional keys, typing keys, event types, lock bits
      // only with "report all keys" (flag 8).
      {"\x1b[57399u", 1, Key::Kp0, 1, 1, true},
      {"\x1b[97;5:3u", 1, Key::A, 5, 3, false},
      {"\x1b[97;65u", 9, Key::A, 65, 1, true},
      {"\x1b[u", 1, Key::None, 0, 0, false},  // no key code
      // CSI number ~ with modifiers; rxvt's '$' ending; modifyOtherKeys.
      {"\x1b[3;5~", 0, Key::Delete, 5, 1, false},
      {"\x1b[5$", 0, Key::PageUp, 1, 1, false},
      {"\x1b[27;5;97~", 1, Key::A, 5, 1, false},
      // Letter forms: 1 or nothing before the modifiers.
      {"\x1b[1;3A", 0, Key::Up, 3, 1, false},
      {"\x1b[H", 1, Key::Home, 1, 1, true},
      {"\x1b[24;80R", 0, Key::None, 0, 0, false},  // a cursor report
  };
  for (const ReportCase& c : cases) {
    const CsiRead read = Read(c.bytes, false);
    ASSERT_EQ(read.outcome, CsiRead::Complete) << c.bytes.substr(1);
    const std::optional<KeyReport> report =
        CsiKeyReport(read.sequence, c.kittyFlags);
    const Key key = report ? report->key.key : Key::None;
    EXPECT_EQ(key, c.key) << c.bytes.substr(1);
    if (!report || key == Key::None) continue;
    EXPECT_EQ(report->modField, c.modField) << c.bytes.substr(1);
    EXPECT_EQ(report->eventType, c.eventType) << c.bytes.substr(1);
    EXPECT_EQ(report->locksReported, c.locksReported) << c.bytes.substr(1);
  }
  // rxvt's endings carry Shift in the key itself.
  const CsiRead shifted = Read("\x1b[5$", false);
  EXPECT_EQ(TildeKeyReport(shifted.sequence, 0)->key.mods, kLeftShift);
}

}  // namespace
}  // namespace kq
