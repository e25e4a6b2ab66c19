/*
 * Defines the two presentation switches, both off unless set elsewhere.
 */
#include "state/presentation.h"

namespace kq {

bool StillScreens = false;
bool NameShownAsTyped = false;

}  // namespace kq
