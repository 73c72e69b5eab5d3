// The taon editor dialog; an empty shell until the editor is built.
#pragma once

#include <QDialog>

struct Global;

class TEditDlg : public QDialog {
    Q_OBJECT
public:
    TEditDlg(Global& global, QWidget* parent = nullptr);

private:
    Global& g_;
};
