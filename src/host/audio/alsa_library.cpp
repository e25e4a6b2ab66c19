/*
 * Binds the sound library at run time and judges beforehand whether a device is worth opening. The
 * tone player asks AlsaDeviceMayExist first, which looks only at files and environment variables,
 * and goes on to LoadAlsaLibrary when the answer is yes. The function table is filled once, shared
 * by its callers and left unchanged afterwards.
 */
#include "host/audio/alsa_library.h"

#include <sys/stat.h>

#include <cstdlib>

#include "host/shared/dynamic_library.h"

namespace kq {
namespace {

// The chain stops at the first name that cannot be bound and leaves the later pointers null, so
// the table may be used only after a true result.
bool Load(AlsaLibrary& a) {
  void* lib = OpenLibrary("libasound.so.2");
  if (!lib) return false;
  // Kept loaded for the rest of the run: the player may reopen.
  return BindSymbol(lib, "snd_lib_error_set_handler", a.lib_error_set_handler) &&
         BindSymbol(lib, "snd_config_update_free_global",
              a.config_update_free_global) &&
         BindSymbol(lib, "snd_pcm_open", a.pcm_open) &&
         BindSymbol(lib, "snd_pcm_close", a.pcm_close) &&
         BindSymbol(lib, "snd_pcm_drop", a.pcm_drop) &&
         BindSymbol(lib, "snd_pcm_prepare", a.pcm_prepare) &&
         BindSymbol(lib, "snd_pcm_writei", a.pcm_writei) &&
         BindSymbol(lib, "snd_pcm_wait", a.pcm_wait) &&
         BindSymbol(lib, "snd_pcm_recover", a.pcm_recover) &&
         BindSymbol(lib, "snd_pcm_hw_params_malloc", a.hw_params_malloc) &&
         BindSymbol(lib, "snd_pcm_hw_params_free", a.hw_params_free) &&
         BindSymbol(lib, "snd_pcm_hw_params_any", a.hw_params_any) &&
         BindSymbol(lib, "snd_pcm_hw_params_set_access", a.hw_params_set_access) &&
         BindSymbol(lib, "snd_pcm_hw_params_set_format", a.hw_params_set_format) &&
         BindSymbol(lib, "snd_pcm_hw_params_set_channels",
              a.hw_params_set_channels) &&
         BindSymbol(lib, "snd_pcm_hw_params_set_rate_near",
              a.hw_params_set_rate_near) &&
         BindSymbol(lib, "snd_pcm_hw_params_set_period_size_near",
              a.hw_params_set_period_size_near) &&
         BindSymbol(lib, "snd_pcm_hw_params_set_buffer_size_near",
              a.hw_params_set_buffer_size_near) &&
         BindSymbol(lib, "snd_pcm_hw_params", a.hw_params) &&
         BindSymbol(lib, "snd_pcm_hw_params_get_buffer_size",
              a.hw_params_get_buffer_size) &&
         BindSymbol(lib, "snd_pcm_hw_params_get_period_size",
              a.hw_params_get_period_size) &&
         BindSymbol(lib, "snd_pcm_sw_params_malloc", a.sw_params_malloc) &&
         BindSymbol(lib, "snd_pcm_sw_params_free", a.sw_params_free) &&
         BindSymbol(lib, "snd_pcm_sw_params_current", a.sw_params_current) &&
         BindSymbol(lib, "snd_pcm_sw_params_set_start_threshold",
              a.sw_params_set_start_threshold) &&
         BindSymbol(lib, "snd_pcm_sw_params_set_avail_min",
              a.sw_params_set_avail_min) &&
         BindSymbol(lib, "snd_pcm_sw_params", a.sw_params);
}

bool Exists(const char* path) {
  // A link that leads nowhere counts as missing, since stat follows links.
  struct stat st;
  return stat(path, &st) == 0;
}

bool ExistsUnder(const char* dir, const char* rest) {
  // An empty variable must not pass: it would turn "/.asoundrc" into a path at the root of the
  // file system.
  if (!dir || !*dir) return false;
  return Exists((std::string(dir) + rest).c_str());
}

}  // namespace

const AlsaLibrary* LoadAlsaLibrary() {
  static AlsaLibrary library;
  // Initialised once even when several threads arrive together; the others wait for the result. A
  // failure is remembered too, so the load is not tried again in this run.
  static const bool loaded = Load(library);
  return loaded ? &library : nullptr;
}

bool AlsaDeviceMayExist(const std::string& device) {
  if (device != "default") return true;
  // One hit is enough. A wrong true costs an open that fails, while a wrong false would silence a
  // working device.
  if (Exists("/dev/snd")) return true;
  // Configuration that could route "default" elsewhere (a sound server, a
  // network device): the places ALSA's own configuration reads.
  if (std::getenv("ALSA_CONFIG_PATH") || std::getenv("ALSA_CONFIG_DIR"))
    return true;
  // The folders among these count by being there, even when empty.
  static const char* const kConfigs[] = {
      "/etc/asound.conf",     "/usr/etc/asound.conf",
      "/etc/alsa/conf.d",     "/usr/etc/alsa/conf.d",
      "/var/lib/alsa/conf.d", "/usr/share/alsa/alsa.conf.d",
  };
  for (const char* path : kConfigs) {
    if (Exists(path)) return true;
  }
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // With HOME as /home/u and XDG_CONFIG_HOME unset, the first two paths are looked up under
  // /home/u and the third test is false.
  return ExistsUnder(home, "/.asoundrc") ||
         ExistsUnder(home, "/.config/alsa/asoundrc") ||
         ExistsUnder(xdg, "/alsa/asoundrc");
}

}  // namespace kq
