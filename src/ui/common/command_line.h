// The desktop program's command line: one optional file to open, --help,
// --version. Qt's own options (-platform, -style, ...) are taken out by the
// application object before the rest is read here.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Start, Help, Version, Usage } action = Action::Start;
    QString file;     // Start: the file to open, or empty
    QString message;  // Usage: what is wrong
};

// args without the program's name.
CommandLine ReadCommandLine(const QStringList& args);

// The texts printed for --help and --version.
QString CommandLineHelp();
QString VersionLine();
