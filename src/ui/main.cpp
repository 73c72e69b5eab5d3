// Program entry: the main window, then the editor dialog and the About box;
// the program ends when the main window closes. A state or history file
// named on the command line is opened once the window is up; --help,
// --version and a usage error print and end without opening a window (no
// display needed).
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "core/version.h"
#include "ui/common/command_line.h"
#include "ui/common/dialog_seam.h"
#include "app/document.h"
#include "view/view_state.h"
#include "ui/common/program_icon.h"
#include "ui/editor/edit_dlg.h"
#include "ui/help/about_box.h"
#include "ui/main_window/main_form.h"
#include "ui/main_window/open_files.h"

namespace {

QStringList Arguments(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Prints what --help and --version ask for; the exit code, or -1 to start.
int Answer(const CommandLine& c) {
    switch (c.action) {
        case CommandLine::Action::Help:
            std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::printf("%s\n%s\n%s\n", VersionLine().toLocal8Bit().constData(), kProgramCopyright, kProgramLicence);
            return 0;
        case CommandLine::Action::Usage:
            std::fprintf(stderr, "morvane1: %s (see --help)\n", c.message.toLocal8Bit().constData());
            return 2;
        case CommandLine::Action::Start:
            return -1;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // The command line before the application object, which needs a
    // display: --help, --version and usage errors end here.
    const CommandLine line = ReadCommandLine(Arguments(argc, argv));
    if (const int code = Answer(line); code >= 0) return code;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane1"));
    QApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
    // The desktop entry's name, which Wayland compositors match the window to.
    QGuiApplication::setDesktopFileName(QStringLiteral("morvane1"));
    QApplication::setWindowIcon(ProgramIcon());

    static Document document;
    static ViewState view;
    QtDialogs dialogs;
    TMainForm mainForm(document, view, dialogs);
    TEditDlg editDlg(document, dialogs, &mainForm);
    mainForm.SetEditDlg(&editDlg);
    TAboutBox aboutBox(&mainForm);
    mainForm.show();
    if (!line.file.isEmpty())
        QTimer::singleShot(0, &mainForm, [&mainForm, file = line.file] { OpenGivenFile(mainForm, file); });
    return app.exec();
}
