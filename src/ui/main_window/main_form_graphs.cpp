// The graph, picture and trail items of the Analysis menu: Graphs... (a new
// graphs window), Save Picture As... (the view area as PNG at 1x, 2x or 4x),
// Export Movie..., Export Web Page... and Trails with their length. All off or idle by default; the program's
// own menus and pictures stay as they are.
#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "persist/atomic_write.h"
#include "ui/common/dialog_seam.h"
#include "ui/analysis/graphs_window.h"
#include "ui/analysis/history_window.h"
#include "ui/analysis/movie_export.h"
#include "ui/analysis/web_page_export.h"
#include "ui/analysis/window_beside.h"
#include "ui/common/same_file.h"
#include "ui/main_window/main_form.h"
#include "ui/canvas/scaled_canvas.h"
#include "ui/canvas/view_widget.h"
#include "view/camera.h"

void TMainForm::BuildGraphsItems() {
    QMenu* m = Analysis1;
    m->addSeparator();
    Graphs1 = m->addAction(QStringLiteral("Graphs..."));
    Graphs1->setObjectName(QStringLiteral("Graphs1"));
    HistoryGraphs1 = m->addAction(QStringLiteral("Graphs of History..."));
    HistoryGraphs1->setObjectName(QStringLiteral("HistoryGraphs1"));
    SavePicture1 = m->addAction(QStringLiteral("Save Picture As..."));
    SavePicture1->setObjectName(QStringLiteral("SavePicture1"));
    ExportMovie1 = m->addAction(FindFfmpeg().isEmpty() ? QStringLiteral("Export Movie Frames (ffmpeg not found)...")
                                                       : QStringLiteral("Export Movie..."));
    ExportMovie1->setObjectName(QStringLiteral("ExportMovie1"));
    connect(ExportMovie1, &QAction::triggered, this, [this] {
        MovieExportContext c;
        c.parent = this;
        c.dialogs = &dialogs_;
        c.view = [this] { return MovieViewOf(*this, *view_, View_); };
        c.pictureScale = PictureScale;
        c.trails = Trails1 && Trails1->isChecked();
        c.trailLength = ViewTrails.length;
        ExportMovieClick(c, HistoryWindow());
    });
    QAction* webPage = m->addAction(QStringLiteral("Export Web Page..."));
    webPage->setObjectName(QStringLiteral("ExportWebPage1"));
    connect(webPage, &QAction::triggered, this, [this] {
        ExportWebPageClick({this, &dialogs_, [this] { return View_; }, Trails1 && Trails1->isChecked(), ViewTrails.length},
                           HistoryWindow());
    });
    PictureScale1 = m->addMenu(QStringLiteral("Picture Scale"));
    PictureScale1->setObjectName(QStringLiteral("PictureScale1"));
    auto* scales = new QActionGroup(this);
    for (int s : {1, 2, 4}) {
        QAction* a = PictureScale1->addAction(QStringLiteral("%1x").arg(s));
        a->setCheckable(true);
        a->setChecked(s == 1);
        scales->addAction(a);
        connect(a, &QAction::triggered, this, [this, s] { PictureScale = s; });
    }
    Trails1 = m->addAction(QStringLiteral("Trails"));
    Trails1->setObjectName(QStringLiteral("Trails1"));
    Trails1->setCheckable(true);
    TrailLength1 = m->addAction(QStringLiteral("Trail Length..."));
    TrailLength1->setObjectName(QStringLiteral("TrailLength1"));
    connect(Graphs1, &QAction::triggered, this, [this] { Graphs1Click(); });
    connect(HistoryGraphs1, &QAction::triggered, this, [this] { HistoryGraphs1Click(); });
    connect(SavePicture1, &QAction::triggered, this, [this] { SavePicture1Click(); });
    connect(Trails1, &QAction::triggered, this, [this] { Trails1Click(); });
    connect(TrailLength1, &QAction::triggered, this, [this] { TrailLength1Click(); });
}

// A double click on a graph previews the snapshot of that step in the
// History window: of the graph's own history, else of the history shown.
// The graph's marker shows only a preview of its own history.
static void PreviewOnDoubleClick(GraphsWindow* w, TMainForm* f) {
    w->StepChosen = [f, w](std::int64_t step) { f->PreviewGraphStep(w->HistoryPath(), step); };
    w->PreviewSource = [f] {
        THistoryWindow* h = f->HistoryWindow();
        return h && h->HasFile() && h->Selected() ? h->FilePath() : QString();
    };
}

void TMainForm::PreviewGraphStep(const QString& history, std::int64_t step) {
    if (!history.isEmpty()) {
        if (!historyWindow_) historyWindow_ = new THistoryWindow(g_, dialogs_, this);
        if (!SameFile(historyWindow_->FilePath(), history)) historyWindow_->OpenFile(history);
        historyWindow_->show();
        historyWindow_->raise();
        if (!SameFile(historyWindow_->FilePath(), history)) return;  // it could not be opened (reported)
    }
    if (historyWindow_ && historyWindow_->HasFile()) historyWindow_->SelectStep(step);
}

void TMainForm::Graphs1Click() {
    auto* w = new GraphsWindow(g_, dialogs_, this);  // closes with the main window
    PreviewOnDoubleClick(w, this);
    w->show();
    OpenBeside(w, this, Go);
}

void TMainForm::HistoryGraphs1Click() {
    // The history open in the History window, else one the user chooses.
    QString path;
    if (HistoryWindow() && HistoryWindow()->HasFile()) path = HistoryWindow()->FilePath();
    if (path.isEmpty()) {
        FileDialogRequest r{QStringLiteral("Graphs of History"), QStringLiteral("Morvane1 history (*.mrvh)"),
                            QStringLiteral("mrvh"), QString()};
        path = dialogs_.getOpenFileName(this, r);
    }
    if (path.isEmpty()) return;
    auto* w = new GraphsWindow(g_, dialogs_, this);  // closes with the main window
    PreviewOnDoubleClick(w, this);
    if (!w->ShowHistory(path)) {
        delete w;
        return;
    }
    w->show();
    OpenBeside(w, this, Go);
}

Trails* TMainForm::ShownTrails() {
    // Not over a previewed history snapshot: the trails belong to the run.
    return Trails1 && Trails1->isChecked() && !previewing() ? &ViewTrails : nullptr;
}

void TMainForm::Trails1Click() {
    ClearTrails(ViewTrails);
    RedrawViewNow();
}

void TMainForm::TrailLength1Click() {
    int length = ViewTrails.length;
    if (!dialogs_.getInteger(this, QStringLiteral("Trail Length"), QStringLiteral("Positions kept per taon (steps):"),
                             ViewTrails.length, 2, 100000, length))
        return;
    ::SetTrailLength(ViewTrails, length);
    if (ShownTrails()) RedrawViewNow();
}

QImage TMainForm::PictureAtScale(int scale) {
    if (scale <= 1) return view_->Picture().copy();
    const QImage& shown = view_->Picture();
    QImage out(shown.width() * scale, shown.height() * scale, QImage::Format_RGB32);
    out.fill(Qt::black);
    // Copies, so that drawing again changes nothing: the spiral is not turned
    // once more and the trails record nothing.
    // A previewed history snapshot is drawn as the view shows it.
    const Preview* preview = g_.Previewed();
    SimState sim = g_.ShownState();
    ViewState view = View_;
    view.DeltaTeta = view.DeltaPsi = view.DeltaPhi = 0;
    Trails trails = ViewTrails;
    const FigureState taonsShown{};
    ScaledCanvas canvas(out, font(), scale);
    Scene sc{sim, view, preview ? taonsShown : g_.Figure(), canvas, ViewArea{frameGeometry().width(), view_->height()},
             preview ? preview->switches.Rovozivu : Rovozivu->isChecked()};
    sc.trails = ShownTrails() ? &trails : nullptr;
    RedrawView(sc);
    return out;
}

void TMainForm::SavePicture1Click() {
    FileDialogRequest r{QStringLiteral("Save Picture As"), QStringLiteral("PNG images (*.png)"), QStringLiteral("png"),
                        QString()};
    const QString path = dialogs_.getSaveFileName(this, r);
    if (path.isEmpty()) return;
    Guard([&] {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        PictureAtScale(PictureScale).save(&buf, "PNG");
        WriteFileReplacing(path.toLocal8Bit().toStdString(),
                           std::string_view(buf.data().constData(), static_cast<std::size_t>(buf.data().size())));
    });
}
