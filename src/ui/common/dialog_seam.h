// The file and message dialogs of the windows, behind an interface so that
// tests can answer them. The program uses QtDialogs.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

struct FileDialogRequest {
    QString title;
    QString filter;         // e.g. "Taons files (*.mrv1)"
    QString defaultSuffix;  // appended when the typed name has none, e.g. "mrv1"
    QString initialPath;    // a file to propose, or the folder to start in
};

// The limits of a graph's axis: automatic, or from min to max as set by
// hand; a log scale or a linear one (not for a step axis).
struct AxisLimits {
    bool manual = false;
    double min = 0, max = 1;
    bool log = false;
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // The chosen path, or an empty text when cancelled.
    virtual QString getOpenFileName(QWidget* parent, const FileDialogRequest& r) = 0;
    virtual QString getSaveFileName(QWidget* parent, const FileDialogRequest& r) = 0;
    // The application's general error box.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // An information box with one OK button.
    virtual void showInfo(QWidget* parent, const QString& text) = 0;
    // A confirmation with Yes and No; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
    // A whole number between min and max, starting at value; false when
    // cancelled. By default a QInputDialog.
    virtual bool getInteger(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                            int& result);
    // A question answered with one of the buttons (their texts, the last
    // one cancels): the index of the chosen button, the last one when the
    // box is closed. By default a QMessageBox.
    virtual int askChoice(QWidget* parent, const QString& text, const QStringList& buttons);
    // A folder (existing, or made in the dialog), starting at `start`; an
    // empty text when cancelled. By default a folder dialog.
    virtual QString getFolder(QWidget* parent, const QString& title, const QString& start);
    // The limits of the axis titled `axis`, starting from `limits` (shown
    // is its range as drawn, the hand limits' first values); withLog
    // offers the log scale. False when cancelled. By default a dialog of
    // its own (axis_limits_dialog.cpp).
    virtual bool getAxisLimits(QWidget* parent, const QString& axis, bool withLog, const AxisLimits& shown,
                               AxisLimits& limits);
};

// The type of a file by its name alone (the file is never opened): the
// registered name of its type ("Morvane1 run history"), else "EXT File".
QString FileTypeByName(const QString& fileName);

// Qt's own file dialog with its columns wide enough for their texts (size,
// type, date) and room left for the names.
class QFileDialog;
void FitFileDialogColumns(QFileDialog& dlg);

// The real dialogs: QFileDialog and QMessageBox, all modal.
class QtDialogs : public DialogSeam {
public:
    QString getOpenFileName(QWidget* parent, const FileDialogRequest& r) override;
    QString getSaveFileName(QWidget* parent, const FileDialogRequest& r) override;
    void showError(QWidget* parent, const QString& text) override;
    void showInfo(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
};
