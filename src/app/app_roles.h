#pragma once
// The executable's two roles, chosen from the command line.

#include <QStringList>

enum class TnrRole { Main, Overlay, None };

// `args` are the arguments after the program path.
TnrRole tnrChooseRole(const QStringList& args);

// Runs the process; answers its exit code.
int tnrRunProcess(int argc, char** argv);

// The log line written at start: "args: [a, b]".
QString tnrArgsLogLine(const QStringList& args);
