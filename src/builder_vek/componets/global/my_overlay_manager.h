#pragma once
// The application's root overlay: views laid over the whole window above the
// pages (bubbles of progress bars, the index bar's preview). The window the
// popups are shown over is the root; before it exists nothing can be inserted.

#include <QWidget>

class MyOverlayManager {
public:
  MyOverlayManager() = delete;

  // The root overlay, or nullptr while there is none.
  static QWidget* getState();
  // Puts `entry` on top of the root overlay, covering the window and following
  // its size. False, inserting nothing, when there is no root overlay yet.
  static bool insert(QWidget* entry);
  // Takes `entry` out of the overlay and deletes it.
  static void remove(QWidget* entry);
  // Inserts a prepared `entry` `delayMs` from now, for as long as `owner`
  // lives: when the owner goes first nothing is inserted, and when it goes
  // later the entry leaves with it. The entry is owned from now on.
  static void insertLater(QObject* owner, QWidget* entry, int delayMs = 100);
};
