// The web host over a stand-in for the connection: what goes to the page
// when the program waits, and what the page's messages become.
#include "host/web/web_host.h"

#include <gtest/gtest.h>

#include <deque>

namespace kq::web {
namespace {

class FakeChannel : public MessageChannel {
 public:
  bool Send(std::string_view message) override {
    sent.emplace_back(message);
    sentAt.push_back(now);
    return !closed;
  }
  void Receive(int64_t deadlineMs, std::vector<std::string>& into) override {
    if (!batches.empty()) {
      for (std::string& m : batches.front()) into.push_back(std::move(m));
      batches.pop_front();
      return;
    }
    if (deadlineMs >= 0 && deadlineMs > now) now = deadlineMs;
  }
  bool Closed() const override { return closed; }
  int64_t NowMs() override { return now; }

  int64_t now = 5000;
  bool closed = false;
  std::vector<std::string> sent;
  std::vector<int64_t> sentAt;
  std::deque<std::vector<std::string>> batches;
};

struct RecordingSink : KeySink {
  void OnKeyEvent(const KeyEvent& event) override { events.push_back(event); }
  std::vector<KeyEvent> events;
};

TEST(WebHostTest, OneMessageAWaitWithTheScreenBeforeTheRest) {
  FakeChannel channel;
  WebHost host(channel);
  EXPECT_EQ(host.NowMs(), 0);
  VideoState v;
  v.At(1, 1) = Cell{'A', 0x07};
  v.cursorCol = 2;
  host.Present(v);
  channel.now += 20;
  host.StartTone(1000);
  host.Speech().Speak({"a s d f space"});
  v.At(2, 1) = Cell{'B', 0x07};
  v.cursorCol = 3;
  host.Present(v);  // two screens, one message: the last screen
  RecordingSink sink;
  host.Wait(host.NowMs() + 50, sink);  // the tone's 50 ms
  host.StopTone();
  host.StopTone();  // a stop with nothing sounding says nothing
  host.StartTimedTone(100, 1);  // its stop goes with it, stamped ahead
  host.StopTone();
  host.End(0);
  ASSERT_EQ(channel.sent.size(), 2u);
  EXPECT_EQ(channel.sent[0],
            "AB\x05"
            "1000,20;\x04"
            "a s d f space");
  EXPECT_EQ(channel.sent[1],
            "\x06"
            "70;\x05"
            "100,70;\x06"
            "71;\x08"
            "0;");
}

TEST(WebHostTest, ABurstOfKeysArrivesWholeAndInOrder) {
  FakeChannel channel;
  const char* letters[] = {"KeyA", "KeyS", "KeyD", "KeyF"};
  std::vector<std::string> burst;
  for (int i = 0; i < 10000; ++i)
    burst.push_back(std::string(i % 2 ? "u" : "d") + letters[(i / 2) % 4] +
                    ",0,0,0,");
  channel.batches.push_back(burst);
  WebHost host(channel);
  RecordingSink sink;
  host.Wait(-1, sink);
  ASSERT_EQ(sink.events.size(), 10000u);
  for (size_t i = 0; i < sink.events.size(); ++i) {
    const Key want[] = {Key::A, Key::S, Key::D, Key::F};
    ASSERT_EQ(sink.events[i].key, want[(i / 2) % 4]) << i;
    ASSERT_EQ(sink.events[i].action,
              i % 2 ? KeyAction::Release : KeyAction::Press)
        << i;
  }
}

TEST(WebHostTest, BadMessagesAndUnknownKeysAreIgnoredAndAClosedPageEndsTheRun) {
  FakeChannel channel;
  channel.batches.push_back(
      {"hello", "dNoSuchKey,0,0,0,", "dKeyA,9,0,0,", std::string(5000, 'd')});
  channel.batches.push_back({"dEnter,0,0,0,"});
  WebHost host(channel);
  RecordingSink sink;
  // Nothing the program can use in the first batch: the wait goes on.
  host.Wait(-1, sink);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].key, Key::Enter);
  EXPECT_EQ(host.BadMessages(), 3u);
  // A deadline passes with nothing: the wait ends without a key.
  host.Wait(host.NowMs() + 100, sink);
  EXPECT_EQ(sink.events.size(), 1u);
  channel.closed = true;
  EXPECT_THROW(host.Wait(-1, sink), ProgramEnd);
}

// The program's keyboard with its hold full: it refuses every key pressed
// with the host's bell, as the kit does.
struct FullKeyboard : KeySink {
  explicit FullKeyboard(Host& h) : host(h) {}
  void OnKeyEvent(const KeyEvent& event) override {
    if (event.action != KeyAction::Release) host.Bell();
  }
  Host& host;
};

TEST(WebHostTest, RefusedKeysRingOneBellAMessageAndAFloodOfThemEndsTheRun) {
  FakeChannel channel;
  WebHost host(channel);
  FullKeyboard full(host);
  const std::vector<std::string> keys = {"dKeyA,0,0,0,a", "uKeyA,0,0,0,a",
                                         "dKeyS,0,0,0,s", "uKeyS,0,0,0,s"};
  channel.batches.push_back(keys);
  host.Wait(-1, full);
  host.Bell();  // the program's own bells ring as they come
  host.Bell();
  host.Wait(host.NowMs() + 10, full);
  ASSERT_EQ(channel.sent.size(), 1u);
  EXPECT_EQ(channel.sent[0], "\a\a\a");
  EXPECT_FALSE(host.Flooded());

  // Far past the hold: the run ends, flooded, and the page hears one bell.
  const std::vector<std::string> presses(4096, "dKeyA,0,0,0,a");
  uint64_t refused = 2;
  for (; refused + presses.size() < WebHost::kMaxRefusedKeys;
       refused += presses.size())
    channel.batches.push_back(presses);
  channel.batches.push_back(
      std::vector<std::string>(WebHost::kMaxRefusedKeys - refused, presses[0]));
  try {
    for (;;) host.Wait(host.NowMs(), full);  // the program looks for keys
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, WebHost::kConnectionLostExitCode);
  }
  EXPECT_TRUE(host.Flooded());
  EXPECT_TRUE(channel.batches.empty());
  host.End(1);
  ASSERT_EQ(channel.sent.size(), 2u);
  EXPECT_EQ(channel.sent[1], "\a\x08" "1;");
}

TEST(WebHostTest, AnIdleSessionIsToldAMinuteBeforeItEnds) {
  FakeChannel channel;
  channel.batches.push_back({"dKeyA,0,0,0,a"});
  WebHost host(channel);
  const int64_t start = channel.now;
  host.SetIdleLimit(3 * 60000);
  RecordingSink sink;
  host.Wait(-1, sink);  // the last key, at the start
  ASSERT_EQ(sink.events.size(), 1u);
  // The program's own deadlines still end its waits before the notice.
  host.Wait(90000, sink);
  EXPECT_EQ(channel.now, start + 90000);
  EXPECT_TRUE(channel.sent.empty());
  EXPECT_THROW(host.Wait(-1, sink), ProgramEnd);
  EXPECT_TRUE(host.IdleEnded());
  EXPECT_EQ(channel.now, start + 180000);
  ASSERT_EQ(channel.sent.size(), 1u);
  EXPECT_EQ(channel.sent[0],
            "\x04Nothing typed for 2 minutes: this session ends in one "
            "minute. Press a key to keep it.");
  EXPECT_EQ(channel.sentAt[0], start + 120000);
}

TEST(WebHostTest, AKeyAfterTheIdleNoticeKeepsTheSession) {
  FakeChannel channel;
  WebHost host(channel);
  const int64_t start = channel.now;
  host.SetIdleLimit(2 * 60000);
  RecordingSink sink;
  // Past the notice, then a key: the next end is two minutes after it.
  host.Wait(70000, sink);
  ASSERT_EQ(channel.sent.size(), 1u);
  channel.batches.push_back({"uShiftLeft,1,0,0,"});
  host.Wait(-1, sink);  // a release alone is still the student there
  EXPECT_THROW(host.Wait(-1, sink), ProgramEnd);
  EXPECT_EQ(channel.now, start + 70000 + 120000);
  EXPECT_EQ(channel.sent.size(), 2u);
}

TEST(WebHostTest, AHeartbeatIsAnsweredAtOnceAndIsNotTheStudent) {
  FakeChannel channel;
  WebHost host(channel);
  const int64_t start = channel.now;
  host.SetIdleLimit(2 * 60000);
  RecordingSink sink;
  host.Wait(70000, sink);  // past the idle notice
  ASSERT_EQ(channel.sent.size(), 1u);
  channel.batches.push_back({"h"});
  channel.batches.push_back({"h", "dKeyA,0,0,0,a"});
  host.Wait(-1, sink);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(channel.sent.back(), "\x0f");
  EXPECT_EQ(channel.sent.size(), 3u);
  // The key keeps the session; heartbeats alone would not have.
  channel.batches.push_back({"h"});
  EXPECT_THROW(host.Wait(-1, sink), ProgramEnd);
  EXPECT_TRUE(host.IdleEnded());
  EXPECT_EQ(channel.now, start + 70000 + 120000);
}

TEST(WebHostTest, APageThatHeartbeatsAndFallsSilentIsGone) {
  FakeChannel channel;
  channel.batches.push_back({"h"});
  WebHost host(channel);
  RecordingSink sink;
  const int64_t heard = channel.now;
  // Nothing else comes: the run ends as if the connection had closed.
  EXPECT_THROW(host.Wait(-1, sink), ProgramEnd);
  EXPECT_EQ(channel.now, heard + WebHost::kPageSilentMs);
  EXPECT_FALSE(host.IdleEnded());
}

TEST(WebHostTest, TheEchoOfATypedKeyIsMarkedAndAScreenSaidTwiceGoesOnce) {
  FakeChannel channel;
  WebHost host(channel);
  RecordingSink sink;
  channel.batches.push_back({"dKeyA,0,0,0,a", "uKeyA,0,0,0,a"});
  host.Wait(-1, sink);
  // The typed letter (shown as a capital) is an echo; other words are not.
  host.Speech().Speak({"A", "as"});
  host.Wait(host.NowMs() + 10, sink);
  // Without a key since, a lone letter is no echo.
  host.Speech().Speak({"A"});
  host.Wait(host.NowMs() + 10, sink);
  // The same again at once, no key between: sent once.
  host.Speech().Speak({"a s d f"});
  host.Wait(host.NowMs() + 100, sink);
  host.Speech().Speak({"a s d f"});
  host.Wait(host.NowMs() + 10, sink);
  // Later, or after a key, it is said again.
  host.Wait(host.NowMs() + WebHost::kRepeatWindowMs, sink);
  host.Speech().Speak({"a s d f"});
  host.Wait(host.NowMs() + 10, sink);
  EXPECT_EQ(channel.sent,
            (std::vector<std::string>{"\x0e"
                                      "A\x04"
                                      "as",
                                      "\x04"
                                      "A",
                                      "\x04"
                                      "a s d f",
                                      "\x04"
                                      "a s d f"}));
  channel.batches.push_back({"dKeyF,0,0,0,f"});
  host.Wait(-1, sink);
  host.Speech().Speak({"a s d f"});
  host.Wait(host.NowMs() + 10, sink);
  EXPECT_EQ(channel.sent.back(), "\x04" "a s d f");
  EXPECT_EQ(channel.sent.size(), 5u);
}

TEST(WebHostTest, TheEchoOfKeysTakenAtOnceIsMarkedAsOne) {
  // R and O pressed in one batch, then what the program says of them.
  const struct {
    std::vector<std::string> said;
    std::string sent;
  } cases[] = {
      {{"RO"}, "\x0eRO"},
      {{"R", "O"}, "\x0eR\x0eO"},
      {{"OR"}, "\x04OR"},    // not in the order typed
      {{"ROR"}, "\x04ROR"},  // more than was typed
      {{"RO", "O"}, "\x0eRO\x04O"},
  };
  for (const auto& c : cases) {
    FakeChannel channel;
    WebHost host(channel);
    RecordingSink sink;
    channel.batches.push_back({"dKeyR,0,0,0,r", "uKeyR,0,0,0,r",
                               "dKeyO,0,0,0,o", "uKeyO,0,0,0,o"});
    host.Wait(-1, sink);
    host.Speech().Speak(c.said);
    host.Wait(host.NowMs() + 10, sink);
    ASSERT_FALSE(channel.sent.empty());
    EXPECT_EQ(channel.sent.back(), c.sent) << c.said.front();
  }
}

TEST(WebHostTest, TheSettingsComeFirstAndTouchTextIsTyped) {
  FakeChannel channel;
  channel.batches.push_back({"ostill,mono,later", "tOk"});
  WebHost host(channel);
  const PageSettings settings = host.TakeSettings(300);
  EXPECT_TRUE(settings.still);
  EXPECT_TRUE(settings.mono);
  RecordingSink sink;
  host.Wait(-1, sink);
  ASSERT_EQ(sink.events.size(), 4u);
  EXPECT_EQ(sink.events[0].key, Key::O);
  EXPECT_EQ(sink.events[0].mods, kLeftShift);
  EXPECT_EQ(sink.events[3].key, Key::K);
  EXPECT_EQ(sink.events[3].action, KeyAction::Release);

  // A first message that is not the settings stays for the run; none at
  // all is waited for no longer than asked.
  FakeChannel other;
  other.batches.push_back({"dEnter,0,0,0,"});
  WebHost second(other);
  EXPECT_FALSE(second.TakeSettings(300).still);
  second.Wait(-1, sink);
  EXPECT_EQ(sink.events.back().key, Key::Enter);
  FakeChannel silent;
  WebHost third(silent);
  const int64_t before = silent.now;
  EXPECT_FALSE(third.TakeSettings(300).mono);
  EXPECT_EQ(silent.now, before + 300);
}

TEST(WebHostTest, AScreenThatComesBackSilentlyIsSaidAgain) {
  FakeChannel channel;
  WebHost host(channel);
  RecordingSink sink;
  VideoState menu, help, typed;
  menu.At(1, 1) = Cell{'M', 0x1f};
  for (int row = 2; row <= 5; ++row)
    for (int col = 1; col <= 80; ++col) help.At(col, row) = Cell{'h', 0x1e};
  typed = menu;
  typed.At(2, 1) = Cell{'x', 0x1f};
  const auto key = [&] {
    channel.batches.push_back({"dF1,0,0,0,", "uF1,0,0,0,"});
    host.Wait(-1, sink);
  };
  host.Present(menu);
  host.Speech().Speak({"Menu", "First item"});
  host.Wait(host.NowMs() + 10, sink);
  key();
  host.Present(help);
  host.Speech().Speak({"Help page"});
  host.Wait(host.NowMs() + 10, sink);
  key();
  host.Present(menu);  // back, with nothing said
  host.Wait(host.NowMs() + 10, sink);
  ASSERT_EQ(channel.sent.size(), 3u);
  EXPECT_NE(channel.sent[2].find("\x04Menu\x04" "First item"), std::string::npos)
      << channel.sent[2];
  // A change of a cell or two (a letter typed, then taken back) is no
  // screen coming back.
  key();
  host.Present(typed);
  host.Wait(host.NowMs() + 10, sink);
  key();
  host.Present(menu);
  host.Wait(host.NowMs() + 10, sink);
  ASSERT_EQ(channel.sent.size(), 5u);
  EXPECT_EQ(channel.sent[4].find('\x04'), std::string::npos) << channel.sent[4];
}

}  // namespace
}  // namespace kq::web
