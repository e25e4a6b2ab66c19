#include "host/audio/alsa_tone_player.h"

#include <pthread.h>
#include <signal.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "host/audio/alsa_library.h"

namespace kq {

uint32_t FillSquareWave(int16_t* out, size_t count, unsigned hz, unsigned rate,
                        int16_t amplitude, uint32_t phase) {
  if (hz <= 18 || rate == 0) {
    for (size_t i = 0; i < count; ++i) out[i] = 0;
    return phase;
  }
  // Phase step per sample in 2^-32 cycles; wraps like the phase itself.
  const auto step = static_cast<uint32_t>((uint64_t{hz} << 32) / rate);
  const auto low = static_cast<int16_t>(-amplitude);
  for (size_t i = 0; i < count; ++i) {
    out[i] = phase < 0x80000000u ? amplitude : low;
    phase += step;
  }
  return phase;
}

unsigned PeriodsForTone(unsigned ms, unsigned rate, unsigned periodFrames) {
  if (periodFrames == 0) return 1;
  const uint64_t frames = (uint64_t{ms} * rate + 999) / 1000;
  const uint64_t periods = (frames + periodFrames - 1) / periodFrames;
  return periods > 0 ? static_cast<unsigned>(periods) : 1;
}

namespace {

// ALSA reports every failure on stderr unless told otherwise; a machine
// without sound is normal here and must stay quiet.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

using Clock = std::chrono::steady_clock;

}  // namespace

struct AlsaTonePlayer::Device {
  const AlsaLibrary& alsa;
  snd_pcm_t* pcm = nullptr;
  unsigned rate = kRate;
  snd_pcm_uframes_t bufferFrames = kPeriodFrames * kPeriods;

  explicit Device(const AlsaLibrary& library) : alsa(library) {}
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device() {
    if (pcm) {
      alsa.pcm_drop(pcm);
      alsa.pcm_close(pcm);
    }
  }

  // S16 mono at about 48 kHz with short periods; false when the device
  // will not take it.
  bool Configure() {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_sw_params_t* sw = nullptr;
    bool ok = alsa.hw_params_malloc(&hw) >= 0 &&
              alsa.sw_params_malloc(&sw) >= 0 && Configure(hw, sw);
    if (hw) alsa.hw_params_free(hw);
    if (sw) alsa.sw_params_free(sw);
    return ok;
  }

  bool Configure(snd_pcm_hw_params_t* hw, snd_pcm_sw_params_t* sw) {
    if (alsa.hw_params_any(pcm, hw) < 0 ||
        alsa.hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        alsa.hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 ||
        alsa.hw_params_set_channels(pcm, hw, 1) < 0 ||
        alsa.hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0) {
      return false;
    }
    snd_pcm_uframes_t period = kPeriodFrames;
    alsa.hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    bufferFrames = period * kPeriods;
    alsa.hw_params_set_buffer_size_near(pcm, hw, &bufferFrames);
    if (alsa.hw_params(pcm, hw) < 0) return false;
    alsa.hw_params_get_buffer_size(hw, &bufferFrames);
    alsa.hw_params_get_period_size(hw, &period, nullptr);

    if (alsa.sw_params_current(pcm, sw) < 0) return false;
    // Start as soon as one period is in, so a tone's onset is not held back.
    alsa.sw_params_set_start_threshold(pcm, sw, period);
    alsa.sw_params_set_avail_min(pcm, sw, period);
    return alsa.sw_params(pcm, sw) >= 0;
  }
};

AlsaTonePlayer::AlsaTonePlayer(std::string device)
    : deviceName_(std::move(device)) {}

AlsaTonePlayer::~AlsaTonePlayer() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  device_.reset();
}

bool AlsaTonePlayer::OpenDevice() {
  if (!AlsaDeviceMayExist(deviceName_)) return false;
  const AlsaLibrary* alsa = LoadAlsaLibrary();
  if (!alsa) return false;
  alsa->lib_error_set_handler(SilentAlsaErrors);
  auto device = std::make_unique<Device>(*alsa);
  // Non-blocking: a busy or absent device answers at once.
  if (alsa->pcm_open(&device->pcm, deviceName_.c_str(), SND_PCM_STREAM_PLAYBACK,
                     SND_PCM_NONBLOCK) < 0) {
    device->pcm = nullptr;
  }
  // The parsed configuration is cached for later opens; we open once.
  alsa->config_update_free_global();
  if (!device->pcm || !device->Configure()) return false;
  device_ = std::move(device);
  return true;
}

bool AlsaTonePlayer::Open() {
  State expected = State::NotTried;
  if (!state_.compare_exchange_strong(expected, State::Opening))
    return IsOpen();
  if (!OpenDevice()) {
    state_ = State::Failed;
    return false;
  }
  state_ = State::Open;
  SpawnWorker(false);
  return true;
}

void AlsaTonePlayer::SpawnWorker(bool openFirst) {
  // Signals stay with the program's own thread: the worker is created with
  // all of them blocked.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  worker_ = std::thread([this, openFirst] { Run(openFirst); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void AlsaTonePlayer::OpenLazily() {
  State expected = State::NotTried;
  if (state_.compare_exchange_strong(expected, State::Opening))
    SpawnWorker(true);
}

void AlsaTonePlayer::Start(unsigned hz) {
  if (state_.load() == State::Failed) return;
  OpenLazily();
  {
    std::lock_guard lock(mutex_);
    hz_ = hz > 18 ? hz : 0;
    if (hz_ != 0) {
      startHz_ = hz_;
      ++starts_;
    }
  }
  wake_.notify_one();
}

void AlsaTonePlayer::Stop() {
  std::lock_guard lock(mutex_);
  hz_ = 0;
}

void AlsaTonePlayer::Play(unsigned hz, unsigned ms) {
  if (hz <= 18 || ms == 0 || state_.load() == State::Failed) return;
  OpenLazily();
  {
    std::lock_guard lock(mutex_);
    playHz_ = hz;
    playMs_ = ms;
  }
  wake_.notify_one();
}

// Hands one period to the device, waiting for room. False when the device
// is gone for good or the player is closing.
bool AlsaTonePlayer::WritePeriod(const int16_t* samples) {
  snd_pcm_uframes_t left = kPeriodFrames;
  while (left > 0) {
    if (quit_.load()) return false;
    snd_pcm_sframes_t n = device_->alsa.pcm_writei(device_->pcm, samples, left);
    if (n == -EAGAIN) {
      device_->alsa.pcm_wait(device_->pcm, 20);
      continue;
    }
    if (n < 0) {
      // An underrun (or a suspend) costs a click, not the device.
      if (device_->alsa.pcm_recover(device_->pcm, static_cast<int>(n), 1) < 0)
        return false;
      continue;
    }
    samples += n;
    left -= static_cast<snd_pcm_uframes_t>(n);
  }
  return true;
}

void AlsaTonePlayer::Run(bool openFirst) {
  if (openFirst) {
    if (!OpenDevice()) {
      state_ = State::Failed;
      return;
    }
    state_ = State::Open;
  }
  // Silence fed after a tone before the stream is dropped: tones close
  // together (a sweep, typing) keep the stream running.
  constexpr unsigned kIdlePeriods = 250;  // half a second
  std::array<int16_t, kPeriodFrames> samples{};
  uint32_t phase = 0;
  uint32_t seenStarts = 0;
  unsigned playHz = 0;  // the played tone being sounded
  unsigned playLeft = 0;  // and its periods still to go
  unsigned idle = 0;
  bool running = false;
  Clock::time_point streamStart;
  uint64_t framesWritten = 0;
  const unsigned rate = device_->rate;

  for (;;) {
    unsigned hz;
    {
      std::unique_lock lock(mutex_);
      if (!running) {
        wake_.wait(lock, [&] {
          return quit_.load() || hz_ != 0 || starts_ != seenStarts ||
                 playMs_ != 0;
        });
      }
      if (quit_.load()) break;
      if (playMs_ != 0) {
        playHz = playHz_;
        playLeft = PeriodsForTone(playMs_, rate, kPeriodFrames);
        playMs_ = 0;
      }
      if (playLeft > 0) {
        // A played tone first, for its whole length; what was started or
        // stopped meanwhile waits for it.
        hz = playHz;
        --playLeft;
      } else {
        hz = hz_;
        if (starts_ != seenStarts) {
          // A tone that started and stopped since the last period.
          seenStarts = starts_;
          if (hz == 0) hz = startHz_;
        }
      }
    }
    if (hz == 0) {
      if (++idle > kIdlePeriods) {
        device_->alsa.pcm_drop(device_->pcm);
        running = false;
        continue;
      }
      samples.fill(0);
    } else {
      idle = 0;
      phase = FillSquareWave(samples.data(), samples.size(), hz, rate,
                             kAmplitude, phase);
      ++tonePeriods_;
    }
    if (!running) {
      device_->alsa.pcm_prepare(device_->pcm);
      running = true;
      streamStart = Clock::now();
      framesWritten = 0;
    }
    if (!WritePeriod(samples.data())) {
      if (!quit_.load()) state_ = State::Failed;  // the device went away
      break;
    }
    framesWritten += samples.size();
    // A device that swallows data faster than it plays (the null device)
    // must not run the loop flat out: stay at most a buffer ahead of time.
    const auto playedFrames = static_cast<uint64_t>(
        std::chrono::duration<double>(Clock::now() - streamStart).count() *
        rate);
    if (framesWritten > playedFrames + device_->bufferFrames) {
      const uint64_t ahead =
          framesWritten - playedFrames - device_->bufferFrames;
      std::this_thread::sleep_for(
          std::chrono::microseconds(ahead * 1000000 / rate));
    }
  }
  device_->alsa.pcm_drop(device_->pcm);
}

}  // namespace kq
