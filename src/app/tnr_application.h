#pragma once
// The application object: an exception escaping an event handler is logged
// and counted as handled, so the process goes on.

#include <QApplication>

class TnrApplication : public QApplication {
  Q_OBJECT
public:
  TnrApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
