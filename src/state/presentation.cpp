#include "state/presentation.h"

namespace kq {

namespace {
Presentation presentation;
}  // namespace

const Presentation& CurrentPresentation() { return presentation; }
void SetPresentation(const Presentation& chosen) { presentation = chosen; }

}  // namespace kq
