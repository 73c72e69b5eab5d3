// The taon editor dialog: dt, the ten parameters and single slots (position,
// velocity, presence), saved from the dialog; and four distance calculators
// that measure between rows of its table. It keeps no copy of the state:
// every time the window system asks it to paint, it reloads its fields from
// the shared state. Controls keep the names of the dialog layout and are
// public so that tests can reach them.
#pragma once

#include <QDialog>
#include <QString>
#include <exception>
#include <optional>
#include <string>

class Document;
struct ParameterEdit;
class DialogSeam;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TEditDlg : public QDialog {
    Q_OBJECT
public:
    // The document's mode names the table's header; parent: the main window.
    TEditDlg(Document& doc, DialogSeam& dialogs, QWidget* parent);

    // The table of the 60 slots; row 0 and column 0 are fixed.
    QTableWidget* DaonsTable;
    QLabel* NumberOfTaon;
    QLineEdit *EditX, *EditY, *EditZ, *EditV, *EditU, *EditW;
    QCheckBox* DaoTrue;
    QPushButton* Submit;
    QLineEdit *EditDT, *EditA1, *EditB1, *EditA2, *EditB2, *EditC2, *EditD2, *EditA3, *EditB3, *EditC3, *EditD3;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QLineEdit* EditFileName;
    QPushButton *Saveas, *OKBtn, *CancelBtn;
    QLabel* Image1;

    // Distance calculators, index 0..3 for calculators 1..4.
    QLineEdit* EditCalPart1[4];
    QLineEdit* EditCalPart2[4];
    QLineEdit* EditResult[4];
    QPushButton* Calculate[4];
    QPushButton* Reset[4];

    // The table shows velocities instead of coordinates; kept between showings.
    bool EditTableVelocities = false;

    // Text of a table cell; empty outside the table.
    QString Cell(int col, int row) const;

    // Handlers (edit_dlg_handlers.cpp).
    void FormPaint();
    void FillEditTable();
    void LoadEditFields();
    void DaonsTableClick();
    void DaonsTableDblClick();
    void SubmitClick();
    void OKBtnClick();
    void SaveasClick();

    // Calculators (edit_dlg_calc.cpp); n = 1..4.
    void CalculateClick(int n);
    void ResetClick(int n);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    void BuildCalculators();
    void ConnectHandlers();
    void SetCell(int col, int row, const QString& text);
    // The save dialog: the chosen path, or empty when cancelled.
    QString AskFileName();
    // The general error box for a failure of a handler.
    void ShowError(const std::string& message);
    // Counts the dialog's own message and file dialogs, so that the repaint
    // request of their closing keeps what was typed.
    void OwnDialogClosed();
    // dt and the ten parameters from their boxes, in order; throws at the
    // first box that is not a number.
    // dt and the parameters from their boxes, up to the first that holds no
    // number (its message in `failure`).
    ParameterEdit ReadParameters(std::optional<std::string>& failure) const;

    Document& g_;
    DialogSeam& dialogs_;
    QString lastChosen_;          // proposed by the next save dialog
    bool exposeHooked_ = false;   // FormPaint follows the window's expose events
    qint64 ignoreExposeUntil_ = 0;  // uncovering by the dialog's own message boxes
    int ownDialogs_ = 0;
};

// Whether a typed character may enter a box with the numeric key filter:
// the digits, backspace, ',', '-' and '.'.
bool NumericKeyPasses(QChar c);
