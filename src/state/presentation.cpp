/*
 * Keeps the presentation in force as a pointer, either to the caller's object, whose later changes
 * show at once, or to a private copy.
 */
#include "state/presentation.h"

namespace kq {

namespace {
Presentation own;
const Presentation* current = &own;
}  // namespace

const Presentation& CurrentPresentation() { return *current; }
void UsePresentation(const Presentation& presentation) {
  current = &presentation;
}
void SetPresentation(const Presentation& presentation) {
  // Copied, so it still holds once the caller's object is gone.
  own = presentation;
  current = &own;
}

void UseFenrirScreenProfile(Presentation& presentation) {
  presentation.stillScreens = true;
  presentation.speechLineClearedRows = true;
}

}  // namespace kq
