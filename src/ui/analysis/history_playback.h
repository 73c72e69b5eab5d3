// Playback of a history in the History window: Play/Pause at a speed in
// snapshots per second, one snapshot back or forward, the first and the
// last. Each shown snapshot is chosen through the window as if by the
// slider, so the main window previews it. Playing stops at the last
// snapshot; Play there starts again from the first. Faster than 60
// snapshots per second, each tick moves on by several (the stride), the
// last one always shown. Playing keeps to the speed asked: a tick that
// comes late (a slow drawing) moves on as far as the time since Play says.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QDoubleSpinBox;
class QPushButton;
class QTimer;
class THistoryWindow;

class HistoryPlayback : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPlayback(THistoryWindow& window);

    QPushButton *PlayButton, *HomeButton, *BackOneButton, *ForwardOneButton, *EndButton;
    QDoubleSpinBox* Speed;  // snapshots per second
    static constexpr int kTicksPerSecond = 60;  // at most
    // Snapshots moved on per tick, and the milliseconds between ticks.
    int Stride() const;
    int Interval() const;

    bool Playing() const;
    void Play();
    void Pause();
    // Moves by delta snapshots from the one shown (from the first when none
    // is), kept within the history.
    void Move(int delta);
    void Home();
    void End();
    // Shows the snapshot a stride on; pauses at the last.
    void Tick();
    // Enables the buttons for the window's list of snapshots.
    void Update();

private:
    int Current() const;
    void ShowPlayText();

    // Where the time since Play counts from: the snapshot and the clock.
    void Rebase();

    THistoryWindow& window_;
    QTimer* timer_;
    QElapsedTimer clock_;
    int baseIndex_ = 0, lastShown_ = -1;
};
