/*
 * Keeps the BrlAPI connection on a detached thread, so that a slow or vanished BRLTTY does not
 * hold up the program for long. Calls from the program feed view_; when it reports something to
 * show, Post stores the text in the shared Channel, raises the generation and writes the event
 * descriptor. The braille thread polls that descriptor beside the connection, draws the newest
 * text and answers the panning keys. Both sides own the Channel through a shared_ptr, so either
 * may end first. Once Close has run, nothing more is posted.
 */
#include "host/braille/braille_output.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "host/braille/brlapi_library.h"

namespace kq {
namespace {

// Longest time Close waits for the display to be given back; after that the detached thread is
// left to itself.
constexpr int kCloseWaitMs = 300;
// How often a lost BRLTTY is looked for again.
constexpr int kRetryMs = 3000;

// Set by libbrlapi's exception handler, on the braille thread: the
// connection is broken. Without a handler of its own the library aborts
// the program.
std::atomic<bool> brlapiException{false};

// Only raises the flag. Draw and Serve test it after their library calls, and Reconnect lowers it
// before it connects again.
void OnBrlapiException(int, brlapi_packetType_t, const void*, size_t) {
  brlapiException = true;
}

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Flag bits in the code are masked out, so a panning key matches whatever flags come with it.
bool IsCommand(brlapi_keyCode_t code, brlapi_keyCode_t command) {
  return (code & (BRLAPI_KEY_TYPE_MASK | BRLAPI_KEY_CODE_MASK)) ==
         (BRLAPI_KEY_TYPE_CMD | command);
}

}  // namespace

// Shared by the program's thread and the braille thread. The mutex guards the fields from latest
// to error; cells and connected are atomic because they are read without it. wakeFd is set before
// the thread starts and closed with the last owner.
struct BrailleOutput::Channel {
  std::mutex mutex;  // never held across a BrlAPI call
  std::condition_variable changed;
  BrailleText latest;
  // Counts posts. Two posts before the braille thread wakes lead to one draw, of the second text.
  uint64_t generation = 0;
  bool finishing = false;
  bool done = false;
  int openResult = -1;  // -1 not yet, 0 failed, 1 open
  std::string error;
  std::atomic<int> cells{0};
  std::atomic<bool> connected{false};
  int wakeFd = -1;    // written by the program's thread to wake this one
  int brlapiFd = -1;  // the connection, for poll

  // The braille thread's own: what the display holds.
  const BrlapiLibrary* lib = nullptr;
  // One empty piece from the start, so that Draw has something to index before the first text.
  std::vector<std::string> pieces{std::string()};
  size_t piece = 0;
  // Counted from 1; 0 means no cursor.
  int cursor = 0;

  ~Channel() {
    if (wakeFd >= 0) close(wakeFd);
  }

  // The descriptor adds up its writes, so several wakes before a read merge into one. The result
  // can be ignored: a write refused because the counter is full leaves it readable anyway.
  void Wake() {
    const uint64_t one = 1;
    (void)!write(wakeFd, &one, sizeof one);
  }

  // A failed open also sets done, because the thread ends right after it; after a success, done
  // waits for the end of Run.
  void Finished(int result, std::string why) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (openResult < 0) {
        openResult = result;
        error = std::move(why);
      }
      if (result == 0) done = true;
    }
    changed.notify_all();
  }

  // Connects and takes the display; the reason when it cannot.
  std::string Connect() {
    lib = LoadBrlapi();
    if (!lib) return "libbrlapi.so.0.8 could not be loaded";
    brlapiFd = lib->openConnection(nullptr, nullptr);
    if (brlapiFd < 0)
      return std::string("no BrlAPI connection: ") + lib->LastError();
    lib->setExceptionHandler(OnBrlapiException);
    unsigned x = 0, y = 0;
    // A display without cells is refused, so cells is at least 1 once a connection stands.
    if (lib->getDisplaySize(&x, &y) < 0 || x * y == 0) {
      lib->closeConnection();
      return "BRLTTY has no braille display";
    }
    // The terminal's own virtual console or window when BrlAPI can tell
    // which it is, else wherever BRLTTY's focus is.
    if (lib->enterTtyMode(BRLAPI_TTY_DEFAULT, nullptr) < 0 &&
        lib->enterTtyModeWithPath(nullptr, 0, nullptr) < 0) {
      // The message is taken before closing, so that closing cannot change it.
      std::string why =
          std::string("BrlAPI did not give the display: ") + lib->LastError();
      lib->closeConnection();
      return why;
    }
    // Only the panning keys are this program's.
    const brlapi_keyCode_t panning[] = {
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT,
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT};
    // The order matters: ignoring everything second would shut out the panning keys as well.
    lib->ignoreKeys(brlapi_rangeType_all, nullptr, 0);
    lib->acceptKeys(brlapi_rangeType_command, panning, 2);
    // Several rows are treated as one line: 40 by 2 gives 80 cells.
    cells = static_cast<int>(x * y);
    return {};
  }

  bool Draw() {
    const int width = cells;
    std::string text = pieces[piece];
    size_t length = Utf8Length(text);
    // Blanks fill the region so that nothing of the previous text stays: 12 characters on 40 cells
    // get 28. The width is compared with characters, while textSize below needs bytes.
    if (length < static_cast<size_t>(width))
      text.append(static_cast<size_t>(width) - length, ' ');
    brlapi_writeArguments_t args = BRLAPI_WRITEARGUMENTS_INITIALIZER;
    args.regionBegin = 1;
    args.regionSize = width;
    args.text = text.c_str();
    args.textSize = static_cast<int>(text.size());
    // The cursor belongs to the first piece; after panning right, or at position 45 on 40 cells,
    // it is off.
    args.cursor = piece == 0 && cursor > 0 && cursor <= width
                      ? cursor
                      : BRLAPI_CURSOR_OFF;
    args.charset = "UTF-8";
    return lib->write(&args) == 0 && !brlapiException;
  }

  // Shows `text` from its first piece.
  bool ShowText(const BrailleText& text) {
    pieces = BraillePieces(text.text, static_cast<size_t>(cells.load()));
    piece = 0;
    cursor = text.cursor;
    return Draw();
  }

  // The display while the connection holds; returns when it breaks or the
  // program is finishing.
  void Serve(uint64_t& drawn) {
    bool ok = Draw();
    while (ok) {
      pollfd fds[2] = {{wakeFd, POLLIN, 0}, {brlapiFd, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents & POLLIN) {
        // Emptied before the text is copied. The other way round, a post between the two would
        // lose its wake and stay unseen until the next one.
        uint64_t count;
        (void)!read(wakeFd, &count, sizeof count);
        BrailleText next;
        bool fresh = false, finish = false;
        {
          std::lock_guard<std::mutex> lock(mutex);
          finish = finishing;
          if (generation != drawn) {
            drawn = generation;
            next = latest;
            fresh = true;
          }
        }
        // Drawn before the return, so text posted just before closing still appears.
        if (fresh) ok = ShowText(next);
        if (finish) return;
      }
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        brlapi_keyCode_t code;
        int got = 0;
        // With 0, readKey does not wait: above 0 is a key, 0 means none left, below 0 is an error.
        // Panning past the first or last piece does nothing.
        while (ok && (got = lib->readKey(0, &code)) > 0) {
          if (IsCommand(code, BRLAPI_KEY_CMD_FWINRT) &&
              piece + 1 < pieces.size()) {
            ++piece;
            ok = Draw();
          } else if (IsCommand(code, BRLAPI_KEY_CMD_FWINLT) && piece > 0) {
            --piece;
            ok = Draw();
          }
        }
        if (got < 0 || brlapiException) ok = false;
      }
    }
  }

  bool Finishing() {
    std::lock_guard<std::mutex> lock(mutex);
    return finishing;
  }

  // After the connection broke: tries again every few seconds until BRLTTY
  // answers or the program is finishing. Whether it is back.
  bool Reconnect() {
    for (;;) {
      pollfd wake{wakeFd, POLLIN, 0};
      // The wait is on the wake descriptor, so closing ends it early; a new post does too and
      // brings an immediate try.
      if (poll(&wake, 1, kRetryMs) > 0) {
        uint64_t count;
        (void)!read(wakeFd, &count, sizeof count);
      }
      if (Finishing()) return false;
      brlapiException = false;
      if (Connect().empty()) return true;
    }
  }

  void Run() {
    std::string why = Connect();
    // A first connection that fails ends the thread. Retries follow only a connection that once
    // worked.
    if (!why.empty()) return Finished(0, why);
    Finished(1, {});
    uint64_t drawn = 0;
    for (;;) {
      connected = true;
      Serve(drawn);
      lib->closeConnection();
      connected = false;
      if (Finishing() || !Reconnect()) break;
      // Back: the latest text again, from its start.
      std::lock_guard<std::mutex> lock(mutex);
      // Any value other than generation makes Serve take the latest text as new: at generation 7,
      // drawn becomes 6. Wake then makes its poll return at once. The lock ends with this pass,
      // before Serve needs it.
      drawn = generation - 1;
      Wake();
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Set after the connection is closed, so Close returns early only once the display has been
      // let go.
      done = true;
    }
    changed.notify_all();
  }
};

// A quick look without connecting. A socket left by a server that has ended also counts, so true
// means no more than perhaps.
bool BrailleOutput::ServerMayAnswer() {
  const char* host = std::getenv("BRLAPI_HOST");
  if (host && *host) return true;
  DIR* folder = opendir(BRLAPI_SOCKETPATH);
  if (!folder) return false;
  bool any = false;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 &&
        std::strcmp(entry->d_name, "..") != 0) {
      any = true;
      break;
    }
  }
  closedir(folder);
  return any;
}

std::unique_ptr<BrailleOutput> BrailleOutput::Open(std::string& error,
                                                   int waitMs) {
  auto channel = std::make_shared<Channel>();
  // Non-blocking, so that neither a wake nor a read of an already emptied counter can stall its
  // thread.
  channel->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (channel->wakeFd < 0) {
    error = "no event descriptor for the braille thread";
    return nullptr;
  }
  // Signals are the program thread's; a peer gone must not raise SIGPIPE.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  // The lambda's copy of the pointer keeps the Channel alive when Open gives up or the program's
  // side is gone.
  std::thread([channel] { channel->Run(); }).detach();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  std::unique_lock<std::mutex> lock(channel->mutex);
  channel->changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [&] { return channel->openResult >= 0; });
  if (channel->openResult != 1) {
    error = channel->openResult < 0 ? "BRLTTY did not answer in time"
                                    : channel->error;
    // A thread still connecting finds `finishing` and lets go.
    channel->finishing = true;
    lock.unlock();
    channel->Wake();
    return nullptr;
  }
  lock.unlock();
  return std::unique_ptr<BrailleOutput>(new BrailleOutput(channel));
}

BrailleOutput::BrailleOutput(std::shared_ptr<Channel> channel)
    : channel_(std::move(channel)) {}

BrailleOutput::~BrailleOutput() { Close(); }

int BrailleOutput::Cells() const { return channel_->cells; }

bool BrailleOutput::Reachable() const { return channel_->connected; }

void BrailleOutput::Post() {
  if (closed_) return;
  {
    std::lock_guard<std::mutex> lock(channel_->mutex);
    channel_->latest = view_.Shown();
    ++channel_->generation;
  }
  channel_->Wake();
}

void BrailleOutput::Speak(const std::vector<std::string>& utterances) {
  if (view_.Utterances(utterances, SteadyMs())) Post();
}

void BrailleOutput::ModelAwaits(std::string_view rest) {
  if (view_.Model(rest, SteadyMs())) Post();
}

void BrailleOutput::Cue(std::string_view word) {
  if (view_.Cue(word, SteadyMs())) Post();
}

// Only informs view_; nothing is posted, so the display keeps its text for now.
void BrailleOutput::KeyPressed() { view_.KeyPressed(SteadyMs()); }

void BrailleOutput::HighlightedItem(std::string_view item) {
  view_.Highlight(item);
}

// Runs once; the destructor's call after an explicit one returns at once.
void BrailleOutput::Close() {
  if (closed_) return;
  closed_ = true;
  std::unique_lock<std::mutex> lock(channel_->mutex);
  channel_->finishing = true;
  // Released before the wake, since the braille thread needs this mutex to see the request.
  lock.unlock();
  channel_->Wake();
  lock.lock();
  channel_->changed.wait_for(lock, std::chrono::milliseconds(kCloseWaitMs),
                             [&] { return channel_->done; });
}

}  // namespace kq
