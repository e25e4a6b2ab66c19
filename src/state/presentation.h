// How the screen is presented for the screen reader in use: chosen from the
// command line and the reader found, handed to the run at its start and
// left alone by the run reset.
#pragma once

namespace kq {

constexpr int kDefaultSpeechWordPauseMs = 10;

struct Presentation {
  // Each speech-line word stays on the terminal this long before the next
  // write (and the opened line before the first word), so that screen
  // readers that compare screens catch every word on its own; a waiting key
  // cuts it short. 0 turns the pause off (as when the words are spoken
  // elsewhere).
  int speechWordPauseMs = kDefaultSpeechWordPauseMs;

  // No animation that rewrites the screen while a reader reads it: the
  // title is drawn once in its place, and no stars or frame lights twinkle.
  bool stillScreens = false;

  // The name field shows the letters as they are typed rather than in
  // capitals (the name is kept in capitals either way), for a reader that
  // echoes a typed key only when that character appears at the cursor.
  bool nameShownAsTyped = false;

  // Each announcement written as whole rows of words, each row in one
  // write ending at the cursor and followed by the pause, in row 1's widest
  // stretch of blanks and box lines, instead of a word at a time from
  // column 1: for a screen reader that speaks the text the terminal reports
  // as inserted (Orca), to which every write is a message of its own and a
  // lone letter or number may look like the echo of a key.
  bool speechLineWholeRows = false;

  // Each announcement written as whole rows of words as above, but on the
  // cleared speech line from column 1: for a screen reader that compares
  // screens row by row and reads each changed row whole (Fenrir reading the
  // screen), to which every word written alone is an utterance of its own.
  bool speechLineClearedRows = false;
};

// The presentation for a Fenrir that reads the screen: still screens (it
// reads every change of a moving screen) and the speech line's words as
// whole rows on the cleared line.
void UseFenrirScreenProfile(Presentation& presentation);

// The presentation in force, read where the screen is drawn.
const Presentation& CurrentPresentation();
// The run's presentation, handed in at its start (by RunKeyquill), which
// must outlive the run: the terminal run settles the screen reader's part
// of it when that reader is found, before the first word is said.
void UsePresentation(const Presentation& presentation);
// A presentation of its own, copied (for a part run on its own).
void SetPresentation(const Presentation& presentation);

}  // namespace kq
