// Entry of every test binary: an offscreen application object, C numeric locale.
#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // libmpv refuses a non-C numeric locale, which QApplication takes from the user's.
  std::setlocale(LC_NUMERIC, "C");
  return RUN_ALL_TESTS();
}
