/*
 * Lists every audio setting key with its stored name and its default text, plus the keys gathered
 * into the start-up batch. Defaults are written in the same decimal or literal text the store
 * saves.
 */
#include "store/audio_store_keys.h"

namespace AudioStoreKey {

// The list is built on the first call and shared by later calls. Defaults follow the codes file:
// autoFullScreen "3" is WhenFullScreen, audioGainSendBehavior "3" is SendAndCheck, and
// audioGainSendType "1" is Music.
const QList<Entry>& table() {
  static const QList<Entry> t = {
      {speed, "speed", QStringLiteral("1.0")},
      {enableLoudnessEnhancer, "enableLoudnessEnhancer", QStringLiteral("false")},
      {enableEqualizer, "enableEqualizer", QStringLiteral("false")},
      {eqList, "eqList", std::nullopt},
      {current, "current", std::nullopt},
      {volume, "volume", QStringLiteral("1.0")},
      {enableAudioExclusive, "enableAudioExclusive", QStringLiteral("false")},
      {forwordRewindStep, "forwordRewindStep", QStringLiteral("5")},
      {eqPageList, "eqPageList", std::nullopt},
      {eqPageIndex, "eqPageIndex", QStringLiteral("0")},
      {pitch, "pitch", QStringLiteral("1.0")},
      {enableVideo, "enableVideo", QStringLiteral("false")},
      {autoFullScreen, "autoFullScreen", QStringLiteral("3")},
      {enableMVAnime4K, "enableMVAnime4K", QStringLiteral("false")},
      {enableAutoBiliMV, "enableAutoBiliMV", QStringLiteral("false")},
      {audioGainSendBehavior, "audioGainSendBehavior", QStringLiteral("3")},
      {audioGainSendType, "audioGainSendType", QStringLiteral("1")},
      {videoConfig, "videoConfig", std::nullopt},
      {audioEffect, "audioEffect", std::nullopt},
      {enableDeviceInterruption, "enableDeviceInterruption", QStringLiteral("true")},
      {mpvProperty_hwdec, "mpvProperty_hwdec", std::nullopt},
      {mpvProperty_audioSamplerate, "mpvProperty_audioSamplerate", std::nullopt},
      {mpvProperty_AudioPitchCorrection, "mpvProperty_AudioPitchCorrection", std::nullopt},
  };
  return t;
}

// Looks the key up in the table through MySettingKeyEntry_c::defaultIn. An entry given
// std::nullopt, such as eqList or the mpv properties, has no default text.
std::optional<QString> defaultOf(qint64 key) { return MySettingKeyEntry_c::defaultIn(table(), key); }

// The batch covers 17 of the table's 23 keys. It leaves out eqList, current, eqPageList,
// eqPageIndex, enableVideo and audioEffect.
const QList<qint64>& initBatch() {
  static const QList<qint64> b = {
      speed,   enableLoudnessEnhancer, enableEqualizer,     volume,          enableAudioExclusive,
      mpvProperty_hwdec,  mpvProperty_audioSamplerate,  mpvProperty_AudioPitchCorrection,
      forwordRewindStep,  pitch,       autoFullScreen,      enableAutoBiliMV, enableMVAnime4K,
      audioGainSendBehavior, audioGainSendType, videoConfig, enableDeviceInterruption,
  };
  return b;
}

}  // namespace AudioStoreKey
