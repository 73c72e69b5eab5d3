// Small helpers that put controls at their fixed places in the windows'
// layouts, colour edit boxes and set the texts of boxes.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QWidget>

template <class W>
W* Place(W* w, const char* name, int x, int y, int width, int height) {
    if (name) w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// Background colour of an edit box, black text on it.
inline void SetBase(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
}

// A text the program sets into a box: shown from its start, where a number
// has its sign and leading digits, whatever the box's width.
inline void ShowBoxText(QLineEdit* e, const QString& text) {
    e->setText(text);
    e->setCursorPosition(0);
}
