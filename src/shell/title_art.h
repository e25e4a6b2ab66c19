// The product name in block letters for the title screen: "KEY" over
// "QUILL", five rows each, in code page 437 block characters.
#pragma once

#include <array>
#include <string>

namespace kq {

constexpr int kArtRows = 5;
constexpr int kArtGroup1Width = 14;
constexpr int kArtGroup1Col = 33;
constexpr int kArtGroup2Width = 38;
constexpr int kArtGroup2Col = 21;

using ArtGroup = std::array<std::string, kArtRows>;
const ArtGroup& TitleArtGroup1();
const ArtGroup& TitleArtGroup2();

}  // namespace kq
