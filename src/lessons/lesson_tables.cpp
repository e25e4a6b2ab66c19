// The content of the two built-in lessons.
#include "lessons/lessons.h"

namespace kq {

// Values follow the field order of Lesson. Only 10 of the 30 drill lines are given, so the other
// 20 become empty views and the first of them ends the list; the word list fills its 30 slots. In
// "WSa sad fad" the code letters are W and S, and the text is "a sad fad".
const Lesson AsdfLesson = {
    "ASDF",
    "LSN",
    "Home keys for the left hand.",
    {"Home keys for the left hand.", "",
     "Put the fingers of your left hand on A, S, D, and F.",
     "Use your thumb to hit the space bar after each word or each set",
     "of letters."},
    {"LSasdf asdf asdf asdf asdf asdf asdf",
     "LSfdsa fdsa fdsa fdsa fdsa fdsa fdsa",
     "WSa a a as as as a as a as a as a as",
     "WSfad fad fad add add add fad add fad",
     "WSsad sad sad dad dad dad sad dad sad", "WSa sad fad", "WSa sad dad",
     "WSa sad sad dad", "WSadd a sad sad fad", "WSadd a sad sad dad"},
    {"LAasdf",      "LAasdf",      "LAfdsa",      "LAfdsa",      "LAsfad",
     "LAdasf",      "LAasdf",      "LAfdsa",      "LAadsf",      "LAfsda",
     "LAsfad",      "WAas",        "WAsass",      "WAfad",       "WAadd",
     "WAdad",       "WAsad",       "WAsass",      "WAfads",      "WAadds",
     "WAdads",      "WAsad",       "WAa fad",     "WAas sad",    "WAas dad",
     "WAas sad as", "WAadd a dad", "WAadd a fad", "WAa sad fad", "WAa sad dad"},
};

// The code name is also the sort and index key: Z gives slot 90 - 64 = 26, where BuildLessonList
// stores row 2 because ASDF sorts first.
const Lesson ZCommaLesson = {
    "Z&COMMA",
    "LSN",
    "New keys are Z and comma.",
    {"New keys are Z and comma.", "",
     "Use your left little finger to reach the Z key.",
     "Use your right middle finger to reach the comma key.", ""},
    {"LSaz az za za aza k, k, k,k azk,",
     "LSaza aza k,k k,k aza aza k,k k,k aza",
     "WSzap, zap, buzz buzz zoom, zoom,", "WSzip zip breeze breeze jazz jazz",
     "WAPlease pass a bun, meat, and tea.", "WAWe sell zinc, iron, and quartz.",
     "WAThe zip code is not on the letter.", "WAJohn left, but I stayed.",
     "WAThere are six zebras at the zoo.", "WAThe pizza is very hot."},
    {"LSasdfg",     "LShjkl;",     "LSaza",       "LSaza",       "LSk,k",
     "LSk,k",       "WAzip,",      "WAzero",      "WAbuzz,",     "WAjazz",
     "WAzap",       "WAbreeze",    "WAzeal,",     "WAzoom",      "WApizza,",
     "WAbuzz",      "WAzebra",     "WAzone",      "WAzinc,",     "WAbronze",
     "WAgraze",     "WAzig zag",   "WAzip code,", "WAzinc nail", "WAjazz song",
     "WAwith zeal", "WAzap mail,", "WAgo to zoo", "WAbuzz off",  "WAa breeze"},
};

// The match is exact and case-sensitive, so "ASDF.LSN" or "asdf" would give the Z&COMMA lesson;
// ShowLessonInstructions therefore strips path and extension with NameBeforeDot first.
const Lesson& FindLesson(std::string_view codeName) {
  return codeName == AsdfLesson.codeName ? AsdfLesson : ZCommaLesson;
}

}  // namespace kq
