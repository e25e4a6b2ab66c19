// The speaker of the virtual PC on an ALSA playback device: a square wave
// of the asked frequency from Start until Stop.
//
// Start, Stop and Play only post the wanted tone and return; a worker
// thread keeps the device fed in periods of about 2 ms, square wave while a
// tone is on, silence for a moment after it, then nothing (the stream is
// dropped until the next tone). The program's timing never depends on the
// player: the kit waits out every tone itself, except a played one, which
// the worker ends after its length.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kq {

// Fills out[0..count) with a square wave of `hz` sampled at `rate` Hz,
// +amplitude for the first half of each cycle and -amplitude for the
// second. `phase` is where in the cycle the first sample falls, in units of
// 2^-32 cycle; the phase after the last sample is returned, so buffers
// filled one after another join without a click. 18 Hz or less is silence
// (zeros; the phase is kept).
uint32_t FillSquareWave(int16_t* out, size_t count, unsigned hz, unsigned rate,
                        int16_t amplitude, uint32_t phase);

// Periods of `periodFrames` at `rate` Hz that sound a tone of `ms`: at
// least one, so that the shortest tone is heard.
unsigned PeriodsForTone(unsigned ms, unsigned rate, unsigned periodFrames);

class AlsaTonePlayer {
 public:
  static constexpr unsigned kRate = 48000;
  static constexpr unsigned kPeriodFrames = 96;  // 2 ms
  static constexpr unsigned kPeriods = 4;        // device buffer: 8 ms
  static constexpr int16_t kAmplitude = 6000;

  explicit AlsaTonePlayer(std::string device = "default");
  ~AlsaTonePlayer();
  AlsaTonePlayer(const AlsaTonePlayer&) = delete;
  AlsaTonePlayer& operator=(const AlsaTonePlayer&) = delete;

  // Opens the device now and starts the worker. False, with nothing
  // printed, when there is no such device or it cannot play our format.
  // Only the first open (this or the lazy one) is tried; later calls
  // return whether it worked.
  bool Open();

  // Sounds `hz` (18 Hz or less: silence) until Stop or the next Start.
  // Never waits for the device. The first Start on a player that was not
  // opened opens the device in the worker, so start-up is not slowed; the
  // first tone may then come late or, when shorter than the open, not at
  // all. A tone stopped before the worker saw it still sounds for one
  // period, so a 1 ms tick is heard.
  void Start(unsigned hz);
  void Stop();
  // Sounds `hz` for `ms` (rounded up to whole periods) and ends it; a
  // Start or Stop meanwhile takes effect once it has sounded. Never waits.
  void Play(unsigned hz, unsigned ms);

  // Whether the device is open and being fed.
  bool IsOpen() const { return state_.load() == State::Open; }

  // Periods of square wave handed to the device so far.
  uint64_t TonePeriodsWritten() const { return tonePeriods_.load(); }

 private:
  enum class State : uint8_t { NotTried, Opening, Open, Failed };
  struct Device;

  bool OpenDevice();
  void OpenLazily();
  void SpawnWorker(bool openFirst);
  void Run(bool openFirst);
  bool WritePeriod(const int16_t* samples);

  const std::string deviceName_;
  std::unique_ptr<Device> device_;
  std::atomic<State> state_{State::NotTried};
  std::atomic<uint64_t> tonePeriods_{0};
  std::atomic<bool> quit_{false};

  std::mutex mutex_;
  std::condition_variable wake_;
  unsigned hz_ = 0;       // the tone on now, 0 when none
  unsigned startHz_ = 0;  // the tone of the latest Start
  uint32_t starts_ = 0;   // counts audible Starts
  unsigned playHz_ = 0;   // a played tone the worker has not taken yet
  unsigned playMs_ = 0;
  std::thread worker_;
};

}  // namespace kq
