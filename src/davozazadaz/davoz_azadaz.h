// The "Play Davoz Azadaz" activity.
#pragma once

namespace kq {

void PlayDavozAzadaz();

}  // namespace kq
