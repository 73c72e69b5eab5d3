// The program's help viewer: a window of its own, beside the main window
// and not blocking it, that shows a help file of the help folder from its
// top (the contents page). The help files are HTML documents.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The folder of the help files: "help" beside the executable in a build
// folder, else the installed one, share/morvane1/help beside the bin folder
// the program was installed in.
QString HelpFolder();
// The help folder of a program in programDir: the first of the two that
// exists, else the one beside the program.
QString HelpFolderFor(const QString& programDir);
// Points HelpFolder elsewhere; an empty text restores the folder beside the
// executable. For tests.
void SetHelpFolder(const QString& folder);

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* owner);

    // Shows the contents page of the named file of HelpFolder(), or a
    // message when the file cannot be read; then brings the window up.
    void ShowContents(const QString& fileName);

    // Shows a section (an anchor) of the named file, else its contents page.
    void ShowSection(const QString& fileName, const QString& anchor);

    // The file last asked for, and whether it could be shown.
    QString HelpFile() const { return helpFile_; }
    bool FileShown() const { return shown_; }

    QTextBrowser* Browser;

private:
    void FitOnScreen();

    QString helpFile_;
    bool shown_ = false;
    bool placed_ = false;
};

// The Analysis menu's help (Analysis.hlp) at a section ("history",
// "graphs", "figures", "movies"), in the help window of the main window
// that `from` belongs to (made when there is none).
void ShowAnalysisHelp(QWidget* from, const QString& section);
// A Help button and the F1 key of an Analysis window: both show its section.
class QPushButton;
QPushButton* AddAnalysisHelp(QWidget* window, const QString& section);
