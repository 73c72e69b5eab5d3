// Small controls of the main window: the round run-indicator shape, a
// label that reports double clicks, a button whose caption shrinks to fit,
// and the glyphs of Go.
#pragma once

#include <QColor>
#include <QIcon>
#include <QToolButton>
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

// A tool button whose caption is drawn in the largest font, down to 6
// pixels, at which it fits the button, broken into lines at blanks; in the
// disabled colours while the button is disabled.
class CaptionButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The glyph of the Go button: a green tick for the OK kind, a red cross for
// the Cancel kind.
QIcon GoGlyph(bool cancelKind);
