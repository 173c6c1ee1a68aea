#pragma once
// The executable's two roles, chosen from the command line.

#include <QStringList>

enum class TnrRole { Main, Overlay, None };

// `args` are the arguments after the program path.
TnrRole tnrChooseRole(const QStringList& args);

// Runs the process; answers its exit code.
int tnrRunProcess(int argc, char** argv);

// Replaces the root view with the error screen titled "严重错误-" + where: 960 x 540, centred.
void tnrShowErrorScreen(const QString& where, const QString& error, const QString& stack);

// The log line written at start: "args: [a, b]".
QString tnrArgsLogLine(const QStringList& args);
