// The view area of the main window: shows the picture the drawing
// procedures paint (no more often than the display shows frames, and only
// the part the drawings changed), reports
// the mouse, and tells a paint the window system asked for apart from one
// that only shows a fresh drawing.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ui/canvas/qt_canvas.h"

class ViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit ViewWidget(QWidget* parent = nullptr);

    // The picture; sized to the widget, black where nothing was drawn.
    const QImage& Picture() const { return picture_; }
    // A canvas drawing into the picture; every drawing goes through one.
    QtCanvas DrawingCanvas(const QFont& font) { return QtCanvas(picture_, font, &marks_); }

    // A handler drew into the picture: show it at the next paint without
    // drawing again. While paced, the screen follows at the display's pace,
    // at most about 60 times a second; the last drawing always reaches it.
    void ShowDrawing();
    // Paced during runs, whose steps draw faster than the display shows.
    void SetPaced(bool paced);
    // The next paint draws the view afresh, as one the window system asks for.
    void RequestFullPaint();

    std::function<void()> onSystemPaint;  // draws the picture (the window's paint handler)
    std::function<void(QMouseEvent*)> onMouseDown, onMouseUp;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Schedules the paint that shows what drawings changed.
    void UpdateTouched();

    QImage picture_;
    CanvasMarks marks_;          // what the picture holds, and what changed since shown
    bool drawingShown_ = false;  // true: the pending paint only shows a drawing
    QElapsedTimer lastShown_;    // since the last paint
    QTimer nextFrame_;           // shows a drawing made too soon after the last paint
    bool paced_ = false;
};
