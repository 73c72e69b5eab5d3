// Reading the desktop program's command line.
#include "ui/common/command_line.h"

#include <QUrl>

#include "core/version.h"

namespace {

// Qt's own options, which the application object takes out of the command
// line (QGuiApplication, QApplication and the X11 platform plugin), with one
// dash or two; "-style=fusion" gives the value after '='.
const char* const kQtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                           "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle",
                                           "session", "style", "stylesheet", "display", "geometry", "name",
                                           "title", "visual", "ncols", "cmap", "im", "font", "fn", "bg",
                                           "background", "fg", "foreground", "btn", "button"};
// Qt's options that take no value; written with "=", they are not counted as Qt's.
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// How many words a Qt option at args[i] takes (0 when it is none of Qt's).
int QtOptionWords(const QStringList& args, int i) {
    // Gives 0 for a word not starting with a dash, for "-" and for "--". Otherwise one or two
    // dashes are stripped and the name before any '=' is compared.
    QString a = args[i];
    if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-") || a == QLatin1String("--")) return 0;
    a.remove(0, a.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype eq = a.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? a : a.left(eq);
    for (const char* o : kQtOptionsWithValue)
        if (name == QLatin1String(o)) return eq >= 0 || i + 1 >= args.size() ? 1 : 2;
    for (const char* o : kQtFlags)
        if (eq < 0 && name == QLatin1String(o)) return 1;
    return 0;
}

}  // namespace

// Words are read in order, and the first help, version or usage case returns at once with no file.
// A lone "-" counts as a file name, and a second file is a usage error.
CommandLine ReadCommandLine(const QStringList& args) {
    CommandLine c;
    bool options = true;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (options) {
            if (const int words = QtOptionWords(args, i); words > 0) {
                // Together with the loop's ++i, this passes over every word the option takes.
                i += words - 1;
                continue;
            }
        }
        // After "--", Qt options are no longer skipped and every word is a file name, even "-h".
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
    // The program's name and version, joined by one space.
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
