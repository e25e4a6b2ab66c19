// Screen assertions shared by the drill tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/test_machine.h"

namespace kq::test {

// Whether `text` stands on the screen from column `col` of `row`.
inline ::testing::AssertionResult ShowsAt(const VideoState& v, int col, int row,
                                          std::string_view text) {
  const std::string found = TextAt(v, col, row, static_cast<int>(text.size()));
  if (found == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at column " << col << ", row " << row << ": \"" << found
         << "\" instead of \"" << text << "\"";
}

}  // namespace kq::test
