#pragma once
// Settings-table keys of the audio settings store and of the equalizer
// presets, with the stored text of each default. A value equal to its default
// is stored as the absence of its row; keys without a default are written
// whatever the value.

#include "builder_vek/store/my_setting_key_entry.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace AudioStoreKey {

inline constexpr qint64 speed = 1120002;                 // written by the player
inline constexpr qint64 enableLoudnessEnhancer = 1130000;
inline constexpr qint64 enableEqualizer = 1130005;
inline constexpr qint64 eqList = 1130006;                // bands of the selected preset
inline constexpr qint64 current = 1130008;               // saved position, whole ms
inline constexpr qint64 volume = 1130009;                // written by the player
inline constexpr qint64 enableAudioExclusive = 1130010;
inline constexpr qint64 forwordRewindStep = 1130012;
inline constexpr qint64 eqPageList = 1130014;            // every preset
inline constexpr qint64 eqPageIndex = 1130015;           // selected preset
inline constexpr qint64 pitch = 1130016;                 // written by the player
inline constexpr qint64 enableVideo = 1130017;
inline constexpr qint64 autoFullScreen = 1130018;
inline constexpr qint64 enableMVAnime4K = 1130019;
inline constexpr qint64 enableAutoBiliMV = 1130020;
inline constexpr qint64 audioGainSendBehavior = 1130023;
inline constexpr qint64 audioGainSendType = 1130024;
inline constexpr qint64 videoConfig = 1130025;
inline constexpr qint64 audioEffect = 1130027;
inline constexpr qint64 enableDeviceInterruption = 1130030;
inline constexpr qint64 mpvProperty_hwdec = 1131000;
inline constexpr qint64 mpvProperty_audioSamplerate = 1131002;
inline constexpr qint64 mpvProperty_AudioPitchCorrection = 1131003;

using Entry = MySettingKeyEntry_c;

// Every key of the table above, in key order.
const QList<Entry>& table();

// The stored text of a key's default; none for keys written whatever the value.
std::optional<QString> defaultOf(qint64 key);

// The rows `AudioStore::initDo` reads in its one batch, in that order.
const QList<qint64>& initBatch();

}  // namespace AudioStoreKey
