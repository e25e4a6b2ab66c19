// How the screen is presented for the screen reader in use: chosen from the
// command line before the run and left alone by the run reset, like the
// speech-line pause.
#pragma once

namespace kq {

// No animation that rewrites the screen while a reader reads it: the title
// is drawn once in its place, and no stars or frame lights twinkle.
extern bool StillScreens;

// The name field shows the letters as they are typed rather than in
// capitals (the name is kept in capitals either way), for a reader that
// echoes a typed key only when that character appears at the cursor.
extern bool NameShownAsTyped;

}  // namespace kq
