/*
 * Runs the notice against one scripted Enter and checks its text in the top five rows, LastKey
 * left at 27 although Enter closed it, and no window left open.
 */
#include <gtest/gtest.h>

#include "kit/windows.h"
#include "screen/keyboard_utils.h"
#include "shell/activities.h"
#include "support/test_machine.h"

namespace kq {
namespace {

TEST(ActivityNotAvailableTest, SaysSoAndReturnsToTheMenu) {
  test::TestMachine m;
  m.host.Snapshot("box").Press("Enter");
  ShowActivityNotAvailable();
  std::string rows;
  for (int row = 1; row <= 5; ++row) rows += m.host.RowText(m.host.SnapshotAt("box"), row);
  EXPECT_NE(rows.find("not available"), std::string::npos);
  EXPECT_EQ(LastKey, 27);
  EXPECT_EQ(kit::WindowCount(), 0);
}

}  // namespace
}  // namespace kq
