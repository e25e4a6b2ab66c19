// The key codes the program acts on: the character codes of ordinary keys,
// and the scan codes that follow a 0 when an extended key is read.
#pragma once

#include <cstdint>

namespace kq {

// Character codes.
constexpr uint8_t kCtrlC = 3, kCtrlE = 5, kBackspace = 8, kTab = 9,
                  kEnter = 13, kCtrlN = 14, kCtrlQ = 17, kCtrlR = 18,
                  kCtrlS = 19, kCtrlV = 22, kCtrlW = 23, kCtrlX = 24,
                  kCtrlZ = 26, kEscape = 27;

// Scan codes of extended keys. Ctrl-Break reads as 0, 0.
constexpr uint8_t kScanBreak = 0, kScanShiftTab = 15, kScanAltX = 45,
                  kScanF1 = 59, kScanHome = 71, kScanUp = 72, kScanPgUp = 73,
                  kScanLeft = 75, kScanRight = 77, kScanEnd = 79,
                  kScanDown = 80, kScanPgDn = 81, kScanInsert = 82,
                  kScanDelete = 83;

}  // namespace kq
