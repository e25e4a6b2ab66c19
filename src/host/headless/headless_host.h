// A host without a terminal, for tests: a virtual clock that jumps to the
// next deadline, a script of key events with times, and a recorder of what
// was shown, heard and sounded. It is its own observer of what is heard:
// attach it as both.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host_interface/heard_observer.h"
#include "host_interface/host.h"

namespace kq {

// Thrown by Wait when the script has nothing left to give and the program
// would wait for ever (or keeps running long after the last step).
struct ScriptExhausted {};

struct HeardWrite {
  int64_t timeMs;
  int col, row;
  std::string text;
  bool speechLine;
};

struct ToneRecord {
  int64_t startMs;
  int64_t lengthMs;  // -1 while still sounding
  unsigned hz;
  size_t heardBefore;  // how many heard writes came before it
};

class HeadlessHost : public Host, public HeardObserver {
 public:
  // ---- The script. Each step happens `afterMs` after the previous step.
  HeadlessHost& Event(const KeyEvent& event, int64_t afterMs = kGapMs);
  // A named key or combination: "Enter", "Esc", "F1", "Alt+X", "Ctrl+S",
  // "Shift+Tab", "Up", "PgDn", "Ctrl+Break", "a", "Y" (shifted letter)...
  HeadlessHost& Press(std::string_view name, int64_t afterMs = kGapMs);
  // Printable ASCII, one key per character, `gapMs` apart.
  HeadlessHost& Type(std::string_view text, int64_t gapMs = kGapMs);
  // Nothing happens for `ms`.
  HeadlessHost& Pause(int64_t ms);
  // A lock state report (Caps/Num/Scroll as LockBits).
  HeadlessHost& Locks(uint8_t on, int64_t afterMs = kGapMs);
  // Keep a copy of the screen as it was presented at that moment.
  HeadlessHost& Snapshot(std::string name, int64_t afterMs = 0);

  static constexpr int64_t kGapMs = 100;
  // How long the program may keep running after the last step.
  int64_t runOnLimitMs = 120000;

  // ---- Settings.
  DisplayKind display = DisplayKind::Colour;
  bool breakCheck = true;

  // ---- What was recorded.
  const VideoState& Screen() const { return screen_; }
  const VideoState& SnapshotAt(const std::string& name) const;
  bool HasSnapshot(const std::string& name) const;
  std::string RowText(int row) const;  // of the current screen
  static std::string RowText(const VideoState& v, int row);
  std::vector<HeardWrite> heard;
  std::vector<ToneRecord> tones;
  std::vector<int64_t> bells;
  // Each pick-list item reported as highlighted, in order.
  struct Highlight {
    std::string text;
    bool afterDraw;
    size_t heardBefore;  // how many heard writes came before it
  };
  std::vector<Highlight> highlights;
  std::vector<std::string> HighlightTexts() const;
  std::string plainOutput;  // everything given to PlainOutput, in order
  int presents = 0;
  int endClears = 0;  // screens shown through PresentEndClear
  // The words written on the speech line, joined by their own spaces.
  std::string SpeechText() const;
  bool ScriptDone() const { return next_ >= steps_.size(); }
  size_t StepsLeft() const { return steps_.size() - next_; }
  // Forgets the steps already taken, so that a script that keeps growing
  // (steps added while the program runs) holds only what is still to come.
  void DropTakenSteps();

  // ---- Host.
  int64_t NowMs() override { return now_; }
  void Present(const VideoState& video) override;
  void PresentEndClear(const VideoState& video) override {
    ++endClears;
    Present(video);
  }
  void Wait(int64_t deadlineMs, KeySink& sink) override;
  // Shown as soon as presented.
  void AwaitShown(int64_t) override {}
  void StartTone(unsigned hz) override;
  void StopTone() override;
  void StartTimedTone(unsigned hz, int ms) override;
  void Bell() override { bells.push_back(now_); }
  DisplayKind Display() override { return display; }
  void PlainOutput(std::string_view text) override { plainOutput += text; }
  bool BreakCheck() override { return breakCheck; }
  void SetBreakCheck(bool on) override { breakCheck = on; }

  // ---- HeardObserver.
  void Heard(const VideoState& video, int col, int row, std::string_view text,
             bool speechLine) override;
  void Highlighted(std::string_view text, bool afterDraw) override {
    highlights.push_back({std::string(text), afterDraw, heard.size()});
  }

 private:
  struct Step {
    int64_t afterMs;
    bool isEvent;
    KeyEvent event;
    std::string snapshot;
  };
  void Add(Step step);
  int64_t DueTime() const;  // due time of the next step
  void RunDueSteps(KeySink& sink);

  std::vector<Step> steps_;
  size_t next_ = 0;
  int64_t lastStepTime_ = 0;
  int64_t now_ = 0;
  VideoState screen_;
  std::map<std::string, VideoState> snapshots_;
};

// Parses a key name as Press takes it; Key::None when unknown.
KeyEvent NamedKeyEvent(std::string_view name);

}  // namespace kq
