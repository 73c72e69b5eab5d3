// The History window's playback controls and their timer.
#include "ui/analysis/history_playback.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ui/analysis/history_window.h"

// Builds the transport row and a precise timer; the timer runs only while playing, so Playing()
// just asks whether it is active.
HistoryPlayback::HistoryPlayback(THistoryWindow& window) : QWidget(&window), window_(window) {
    setObjectName(QStringLiteral("HistoryPlayback"));
    auto make = [this](const char* text, const char* name, const char* tip) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAutoDefault(false);
        return b;
    };
    HomeButton = make("|<", "HomeButton", "First snapshot (Home)");
    BackOneButton = make("<", "BackOneButton", "One snapshot back");
    PlayButton = make("Play", "PlayButton", "Play the snapshots in turn, or pause");
    ForwardOneButton = make(">", "ForwardOneButton", "One snapshot forward");
    EndButton = make(">|", "EndButton", "Last snapshot (End)");
    for (QPushButton* b : {HomeButton, BackOneButton, ForwardOneButton, EndButton})
        b->setMaximumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("M>|M")) + 12);
    Speed = new QDoubleSpinBox(this);
    Speed->setObjectName(QStringLiteral("Speed"));
    Speed->setRange(0.1, 6000);
    Speed->setDecimals(1);
    Speed->setValue(5);
    Speed->setSuffix(QStringLiteral(" per second"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {HomeButton, BackOneButton, PlayButton, ForwardOneButton, EndButton}) row->addWidget(b);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Speed:"), this));
    row->addWidget(Speed);
    row->addStretch(1);

    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    // A new speed changes the stride and the interval, and rebases so that the new speed counts
    // from the snapshot now shown rather than from the last Play.
    auto interval = [this] {
        timer_->setInterval(Interval());
        Rebase();
    };
    interval();
    connect(Speed, &QDoubleSpinBox::valueChanged, this, interval);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    connect(PlayButton, &QPushButton::clicked, this, [this] { Playing() ? Pause() : Play(); });
    connect(HomeButton, &QPushButton::clicked, this, [this] { Home(); });
    connect(EndButton, &QPushButton::clicked, this, [this] { End(); });
    connect(BackOneButton, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(ForwardOneButton, &QPushButton::clicked, this, [this] { Move(1); });
    Update();
}

bool HistoryPlayback::Playing() const { return timer_->isActive(); }

int HistoryPlayback::Current() const { return window_.Selected() ? window_.Slider->value() : -1; }

void HistoryPlayback::Play() {
    const int n = static_cast<int>(window_.Steps().size());
    if (n == 0) return;
    // With nothing chosen, or at the last snapshot, Play starts again from the first.
    if (Current() < 0 || Current() >= n - 1) window_.SelectIndex(0);
    Rebase();
    timer_->start();
    ShowPlayText();
}

void HistoryPlayback::Pause() {
    timer_->stop();
    ShowPlayText();
}

void HistoryPlayback::Move(int delta) {
    const int n = static_cast<int>(window_.Steps().size());
    if (n == 0) return;
    // With no snapshot chosen, Move counts from index 0, so Forward selects index 1.
    const int from = Current() < 0 ? 0 : Current();
    window_.SelectIndex(std::clamp(from + delta, 0, n - 1));
}

void HistoryPlayback::Home() {
    if (!window_.Steps().empty()) window_.SelectIndex(0);
}

void HistoryPlayback::End() {
    if (!window_.Steps().empty()) window_.SelectIndex(static_cast<int>(window_.Steps().size()) - 1);
}

int HistoryPlayback::Stride() const {
    // The stride is the snapshots per tick needed to stay at or below 60 ticks a second: 5 per
    // second gives 1, 61 gives 2, and 6000 gives 100. The 1e-9 stops an exact multiple such as 120
    // from rounding up to 3 through floating-point error.
    return std::max(1, static_cast<int>(std::ceil(Speed->value() / kTicksPerSecond - 1e-9)));
}

int HistoryPlayback::Interval() const {
    // The interval is the time one stride takes at the chosen speed: 5 per second with stride 1
    // gives 200 ms, and 120 per second with stride 2 gives 1000*2/120 ≈ 16.7, rounded to 17 ms.
    return std::max(1, static_cast<int>(std::lround(1000.0 * Stride() / Speed->value())));
}

void HistoryPlayback::Tick() {
    const int n = static_cast<int>(window_.Steps().size());
    // With an empty history, n - 1 is -1 and Current() is -1, so the tick pauses.
    if (Current() >= n - 1) {
        Pause();
        return;
    }
    // Moved by the user meanwhile: the time counts from there.
    if (Current() != lastShown_) Rebase();
    // The index the clock says is due: from index 10 at 5 per second, 1300 ms later floor(6.5)
    // gives 16.
    const double due = baseIndex_ + std::floor(clock_.elapsed() / 1000.0 * Speed->value() + 1e-9);
    // Each tick moves on at least one stride and jumps ahead to the due index when ticks came
    // late, never past the last snapshot.
    const int next = static_cast<int>(std::min<double>(std::max<double>(Current() + Stride(), due), n - 1));
    window_.SelectIndex(next);
    lastShown_ = Current();
    // SelectIndex keeps the old selection when a read fails, so a mismatch between the selected
    // step and steps[next] shows the read failed.
    const bool shown = window_.Selected() && window_.Selected()->info.step == window_.Steps()[static_cast<std::size_t>(next)];
    if (next == n - 1 || !shown) Pause();  // the end, or a snapshot that could not be read
}

void HistoryPlayback::ShowPlayText() { PlayButton->setText(Playing() ? QStringLiteral("Pause") : QStringLiteral("Play")); }

void HistoryPlayback::Update() {
    const bool any = !window_.Steps().empty();
    for (QPushButton* b : {HomeButton, BackOneButton, PlayButton, ForwardOneButton, EndButton}) b->setEnabled(any);
    if (!any) Pause();
}

void HistoryPlayback::Rebase() {
    // With no snapshot chosen, Current() is -1, so counting starts from index 0.
    baseIndex_ = std::max(0, Current());
    lastShown_ = Current();
    clock_.start();
}
