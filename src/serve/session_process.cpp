#include "serve/session_process.h"

#include <string>
#include <vector>

#include <sys/prctl.h>

#include "host/speech/speech_host.h"
#include "host/web/web_host.h"
#include "serve/connection_channel.h"
#include "serve/session_confinement.h"
#include "serve/session_control.h"
#include "serve/web_connection.h"
#include "shell/program.h"
#include "state/presentation.h"

namespace kq::serve {

namespace {

// How long a session waits for its page's settings before the run starts
// without them (a client that sends none).
constexpr int64_t kPageSettingsWaitMs = 300;

}  // namespace

int RunSessionProcess(const LinuxOptions& choices) {
  // Started again from /proc/self/exe, the process would be "exe" to ps,
  // pgrep and systemd's log; it is a Keyquill run like any other.
  prctl(PR_SET_NAME, "keyquill");
  // Walled off first; a session that cannot be is not served.
  if (!ConfineSession()) return 1;
  WebConnection connection(kConnectionFd,
                           WebConnection::ReadUpgrade(kControlFd).value_or(""),
                           kControlFd);
  if (!connection.Accept()) {
    connection.Close();
    return 0;
  }
  // From here on the session needs only its connection.
  if (!LockDownSession()) {
    connection.Close(WebConnection::kServerFullCode);
    return 1;
  }
  ConnectionChannel channel(connection);
  web::WebHost host(channel);
  host.SetIdleLimit(int64_t{choices.idleMinutes} * 60000);
  // The page asks for still screens when its student prefers reduced
  // motion, and for the monochrome scheme for high contrast; it says so
  // as soon as the session opens.
  const web::PageSettings page = host.TakeSettings(kPageSettingsWaitMs);
  std::vector<std::string> params = choices.tutorParams;
  if (page.mono) params.emplace_back("/MONO");
  // The speech host makes the utterances as in fenrir mode; the web host
  // sends them to the page with the screen.
  SpeechHost speechHost(host, &host.Speech());
  const int code = RunKeyquill(
      speechHost, speechHost,
      {.speechWordPauseMs = 0, .stillScreens = choices.still || page.still},
      params);
  speechHost.FlushSpeech();
  host.End(code);
  connection.Close(host.IdleEnded() ? WebConnection::kIdleCode
                   : host.Flooded() ? WebConnection::kFloodCode
                                    : uint16_t{1000});
  return code;
}

}  // namespace kq::serve
