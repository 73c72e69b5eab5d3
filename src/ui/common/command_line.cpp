// Reading the desktop program's command line.
#include "ui/common/command_line.h"

#include <QUrl>

#include "core/version.h"

CommandLine ReadCommandLine(const QStringList& args) {
    CommandLine c;
    bool options = true;
    for (const QString& a : args) {
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && (a == QLatin1String("-h") || a == QLatin1String("--help"))) {
            return {CommandLine::Action::Help, {}, {}};
        } else if (options && (a == QLatin1String("-v") || a == QLatin1String("--version"))) {
            return {CommandLine::Action::Version, {}, {}};
        } else if (options && a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            return {CommandLine::Action::Usage, {}, QStringLiteral("unknown option '%1'").arg(a)};
        } else if (!c.file.isEmpty()) {
            return {CommandLine::Action::Usage, {}, QStringLiteral("one file at a time")};
        } else {
            // A desktop may hand over a file:// address instead of a path.
            c.file = a.startsWith(QLatin1String("file://")) ? QUrl(a).toLocalFile() : a;
        }
    }
    return c;
}

QString VersionLine() {
    return QString::fromLatin1(kProgramName) + QLatin1Char(' ') + QString::fromLatin1(kProgramVersion);
}

QString CommandLineHelp() {
    return QStringLiteral(
        "Usage: morvane1 [FILE]\n"
        "The Morvane1 desktop program: up to 60 interacting taons in 80-bit precision.\n"
        "\n"
        "  FILE           a state file (*.mrv1), opened as File > Open opens it,\n"
        "                 or a run history (*.mrvh), shown in the History window\n"
        "                 (with its state file, run.mrv1 beside run.mrvh, if any)\n"
        "  -h, --help     print this help and exit\n"
        "  -v, --version  print the version and exit\n"
        "\n"
        "Without FILE the program starts from the state file it remembers.\n"
        "Qt's own options (-platform, -style, -display ...) are taken too.\n");
}
