#pragma once
// The first-run agreement, the update and notice sheets and the snack bars of
// the start-up checks, drawn with the kit's popups.

class SettingProcedureSheets {
public:
  // Installs the screens the settings store asks for.
  static void install();
};
