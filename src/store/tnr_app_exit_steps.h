#pragma once
// The application's own steps of the graceful exit: the player lets go of the
// engine and an open lyric overlay is closed, after the settings writes are
// awaited and before the database closes. The saved "overlay shown" choice is
// left as it is, so the next start restores it.

class TnrAppExitSteps {
public:
  // Once, at start.
  static void install();
};
