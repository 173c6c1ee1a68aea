#pragma once
// Shared set-up of the player tests: a real libmpv core with null outputs and
// tones made with ffmpeg once per suite.

#include "fixtures/tone_media.h"
#include "player/my_player_media_kit.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tnrtest {

inline SongAudioSrc audioSrcOf(MySrcType_e type, const QString& path) {
  auto info = std::make_shared<SongAudioSrcInfo_c>();
  info->type = type;
  return SongAudioSrc(path, info);
}

class PlayerTest : public XdgTest {
protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    // A short tone plays to its end fast (untimed output); a long one stays in the middle.
    ASSERT_TRUE(makeTone(dir_->filePath("short.wav"), 1.0));
    ASSERT_TRUE(makeTone(dir_->filePath("long.wav"), 100.0, 440, {"-ar", "8000", "-ac", "1"}));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static QString shortTone() { return dir_->filePath("short.wav"); }
  static QString longTone() { return dir_->filePath("long.wav"); }
  static QString suiteDir() { return dir_->path(); }

  void SetUp() override {
    XdgTest::SetUp();
    player = makePlayer(untimed());
    ASSERT_TRUE(player);
  }
  void TearDown() override {
    if (player) player->dispose();
    player.reset();
    XdgTest::TearDown();
  }
  // Output speed of the null audio device: untimed plays as fast as it decodes.
  virtual bool untimed() const { return false; }

  static std::unique_ptr<MyPlayerMediaKit_c> makePlayer(bool untimedOutput, bool video = false) {
    auto p = std::make_unique<MyPlayerMediaKit_c>(video);
    TnrMpvClient_c::Options extra{{"ao", "null"}};
    if (untimedOutput) extra.push_back({"ao-null-untimed", "yes"});
    if (!p->initPlayer(extra)) return nullptr;
    p->doPlayInterval = std::chrono::milliseconds(10);
    return p;
  }

  // Opens `path` as a local song with id `sid` and waits until the engine has loaded it.
  bool openLocal(const QString& path, qint64 sid = 1) {
    bool ok = runTask(player->resetSource(sid, {audioSrcOf(MySrcType_e::Local, path)}));
    if (!ok) return false;
    return waitLoaded();
  }

  // Waits until the engine holds the medium last opened and its duration reached the player.
  bool waitLoaded() {
    const QString url = player->lastOpen().url;
    return spinUntil([&] {
      auto path = prop("path");
      auto d = prop("duration");
      if (!path || *path != Json(url.toStdString()) || !d || !d->is_number()) return false;
      return std::abs(double(player->duration.value().count()) / 1e6 - d->get<double>()) < 1e-3;
    });
  }

  std::optional<Json> prop(const char* name) { return player->getMPVProperty(QString::fromLatin1(name)); }

  std::unique_ptr<MyPlayerMediaKit_c> player;

private:
  static QTemporaryDir* dir_;
};

inline QTemporaryDir* PlayerTest::dir_ = nullptr;

}  // namespace tnrtest
