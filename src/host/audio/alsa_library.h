// libasound, loaded the first time a sound device is opened, so that a run
// that never sounds, or runs where there is no sound, does not carry it.
#pragma once

#include <alsa/asoundlib.h>

#include <string>

namespace kq {

// The libasound functions the tone player uses, with their own types.
struct AlsaLibrary {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&snd_config_update_free_global) config_update_free_global;
  decltype(&snd_pcm_open) pcm_open;
  decltype(&snd_pcm_close) pcm_close;
  decltype(&snd_pcm_drop) pcm_drop;
  decltype(&snd_pcm_prepare) pcm_prepare;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_wait) pcm_wait;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_hw_params_malloc) hw_params_malloc;
  decltype(&snd_pcm_hw_params_free) hw_params_free;
  decltype(&snd_pcm_hw_params_any) hw_params_any;
  decltype(&snd_pcm_hw_params_set_access) hw_params_set_access;
  decltype(&snd_pcm_hw_params_set_format) hw_params_set_format;
  decltype(&snd_pcm_hw_params_set_channels) hw_params_set_channels;
  decltype(&snd_pcm_hw_params_set_rate_near) hw_params_set_rate_near;
  decltype(&snd_pcm_hw_params_set_period_size_near)
      hw_params_set_period_size_near;
  decltype(&snd_pcm_hw_params_set_buffer_size_near)
      hw_params_set_buffer_size_near;
  decltype(&snd_pcm_hw_params) hw_params;
  decltype(&snd_pcm_hw_params_get_buffer_size) hw_params_get_buffer_size;
  decltype(&snd_pcm_hw_params_get_period_size) hw_params_get_period_size;
  decltype(&snd_pcm_sw_params_malloc) sw_params_malloc;
  decltype(&snd_pcm_sw_params_free) sw_params_free;
  decltype(&snd_pcm_sw_params_current) sw_params_current;
  decltype(&snd_pcm_sw_params_set_start_threshold)
      sw_params_set_start_threshold;
  decltype(&snd_pcm_sw_params_set_avail_min) sw_params_set_avail_min;
  decltype(&snd_pcm_sw_params) sw_params;
};

// The library, loaded on the first call; nullptr when it is not installed
// or lacks a function. Safe to call from any thread.
const AlsaLibrary* LoadAlsaLibrary();

// False when `device` cannot exist here: "default" with no sound card and
// no ALSA configuration beyond the built-in one (which maps "default" to
// the first card). Any other name is left for ALSA to judge.
bool AlsaDeviceMayExist(const std::string& device);

}  // namespace kq
