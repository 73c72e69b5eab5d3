// The About box: the program's name and version, its copyright and licence,
// two icons and OK.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Licence;
    QLabel* ProgramIcon;
    QLabel* Image1;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* e) override;
};
