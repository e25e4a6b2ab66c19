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

}  // namespace
}  // namespace kq::web
