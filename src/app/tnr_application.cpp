/*
 * Sets the C numeric locale and the application's names at construction. Every event delivery is
 * wrapped in a try, so an escaping exception is logged at severe and delivery returns false.
 */
#include "app/tnr_application.h"

#include "util_vek/loggervek.h"

#include <clocale>

TnrApplication::TnrApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // libmpv refuses a non-C numeric locale, which QApplication takes from the user's.
  std::setlocale(LC_NUMERIC, "C");
  setApplicationName("tunaria");
  setApplicationDisplayName("Velodia");
  setApplicationVersion("0.60.0");
}

bool TnrApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    Loggervek::instance().severe("事件循环未捕获错误", {QString::fromUtf8(e.what()), QString()});
  } catch (...) {
    Loggervek::instance().severe("事件循环未捕获错误", {"unknown exception", QString()});
  }
  return false;
}
