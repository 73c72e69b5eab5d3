// The desktop program's command line: one optional file to open, --help,
// --version. It is read before the application object exists, so that a
// usage error is reported (exit 2) without a display; Qt's own options
// (-platform, -style, -display ...) are passed over here and left to it.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Start, Help, Version, Usage } action = Action::Start;
    QString file;     // Start: the file to open, or empty
    QString message;  // Usage: what is wrong
};

// args without the program's name (Qt's options may still be among them).
CommandLine ReadCommandLine(const QStringList& args);

// The texts printed for --help and --version.
QString CommandLineHelp();
QString VersionLine();
