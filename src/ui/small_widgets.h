// Small controls of the main window: the round run-indicator shape and a
// label that reports double clicks.
#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

class RoundShape : public QWidget {
    Q_OBJECT
public:
    RoundShape(QColor fill, QWidget* parent = nullptr) : QWidget(parent), fill_(fill) {}
    QColor Fill() const { return fill_; }
    void SetFill(QColor c);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_;
};

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit doubleClicked(); }
};
