// The main window's construction: menu, controls with their places,
// captions and colours, the wiring of the handlers, and the layout of the
// view area and the bottom panel.
#include "ui/common/widget_placing.h"
#include "ui/main_window/main_form.h"
#include "ui/common/event_hook.h"
#include "ui/common/error_box_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QWindow>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "history/history_recorder.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/program_icon.h"
#include "ui/main_window/listing_delegate.h"
#include "ui/main_window/listing_model.h"
#include "ui/main_window/open_files.h"
#include "ui/main_window/program_settings.h"
#include "ui/main_window/main_form_document.h"
#include "ui/main_window/small_widgets.h"
#include "ui/canvas/view_widget.h"

namespace {

constexpr int kPanHeight = 192;
constexpr int kPanel1Width = 270;
constexpr int kSmallestModeFont = 14;

const QColor kYellow(255, 255, 0), kFuchsia(255, 0, 255), kAqua(0, 255, 255);

QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, const QColor& c, const QString& text) {
    auto* e = Place(new QLineEdit(text, parent), name, x, y, 41, 21);
    SetBase(e, c);
    return e;
}

QLabel* Label(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// A caption at height y that ends two pixels left of the box it names.
QLabel* CaptionLeftOf(QWidget* box, const QString& text, int y) {
    QLabel* l = Label(box->parentWidget(), text, 0, y);
    l->move(box->x() - 2 - l->width(), y);
    return l;
}

// The largest font, from the window's 11 pixels down to 8, at which text
// fits the box whole, without the box's inner margins.
void FitTextInBox(QLineEdit* e, const QString& text) {
    e->setTextMargins(0, 0, 0, 0);
    QFont f = e->font();
    // The box's frame and the two-pixel space the box keeps at each side.
    const int room = e->width() - 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) - 4;
    for (int px = 11; px >= 8; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text) <= room) break;
    }
    e->setFont(f);
}

QToolButton* SpeedButton(QWidget* parent, const char* name, int x, int y, int w, const QString& glyph) {
    auto* b = Place(new QToolButton(parent), name, x, y, w, 22);
    b->setText(glyph);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QAction* Item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

// The window's own icon: three taons in their group colours on the black view.
}  // namespace

TMainForm::TMainForm(Document& doc, ViewState& view, DialogSeam& dialogs, QWidget* parent)
    : QMainWindow(parent), MainFormParts(doc, view, dialogs) {
    setObjectName(QStringLiteral("MainForm"));
    // "*" in front while the state is not the one last opened or saved.
    setWindowTitle(QStringLiteral("[*] << Morvane1 >>"));
    setWindowIcon(ProgramIcon());
    QFont f = font();  // the nearest default to an 8-point sans serif, 11 pixels high
    f.setPixelSize(11);
    setFont(f);
    setBackgroundRole(QPalette::Button);

    BuildMenu();
    BuildControls();
    ConnectHandlers();
    AcceptFileDrops(*this);
    ConnectSwitches();
    documentView_ = std::make_unique<DocumentView>(*this);
    // The run's steps go on a worker; the window takes what it did on its
    // own thread, about as often as the screen shows a new picture.
    g_.SetWake([this] { QMetaObject::invokeMethod(this, [this] { g_.Deliver(); }, Qt::QueuedConnection); },
               std::chrono::milliseconds(kRunDeliveryMs));
    // A modal window over this one (a file dialog, the editor, a message)
    // holds the run until it closes.
    new EventHook(this, [this](QEvent* e) {
        if (e->type() == QEvent::WindowBlocked && !runHeld_) {
            runHeld_ = true;
            g_.HoldRun();
            CatchUpListing();  // the listing shows the step the run waits at
        } else if (e->type() == QEvent::WindowUnblocked && runHeld_) {
            runHeld_ = false;
            g_.ReleaseRun();
        }
        return false;
    });

    setMinimumSize(MinimumOuterSize());
    resize(703, 431);
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    // The size and place of the last session, when there was one; the first
    // start has the original size in the middle of the screen.
    if (const QByteArray g = SavedWindowGeometry(); !g.isEmpty() && restoreGeometry(g)) {
        geometryRestored_ = true;
        outerSized_ = true;
    }
    // Lay the window out now, so that start-up sees the real top of Pan.
    if (layout()) layout()->activate();
    LayoutClient();

    FormCreate();
    created_ = true;
    Timer->start();
}

void TMainForm::BuildMenu() {
    File1 = menuBar()->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));
    // New, Open, Save and Save As are handled by the File commands; they are
    // not connected yet.
    New1 = Item(File1, "New1", QStringLiteral("New"), QKeySequence(Qt::Key_F2));
    Open1 = Item(File1, "Open1", QStringLiteral("Open"), QKeySequence(Qt::Key_F3));
    Save1 = Item(File1, "Save1", QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Saveas1 = Item(File1, "Saveas1", QStringLiteral("Save As ..."));
    N1 = File1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Exit1 = Item(File1, "Exit1", QStringLiteral("Exit"), QKeySequence(Qt::ALT | Qt::Key_X));
    BuildOpenRecent();
    BuildEditMenu();

    View1 = menuBar()->addMenu(QStringLiteral("View"));
    View1->setObjectName(QStringLiteral("View1"));
    Images = View1->addMenu(QStringLiteral("Show Images"));
    Images->setObjectName(QStringLiteral("Images"));
    Daons1 = Item(Images, "Daons1", QStringLiteral("Taons"), QKeySequence(Qt::Key_F5));
    Spiral1 = Item(Images, "Spiral1", QStringLiteral("Spiral"));
    ShowSpin = Item(View1, "ShowSpin", QStringLiteral("ShowSpin"), QKeySequence(Qt::Key_F6));
    ShowSpin->setCheckable(true);
    ShowNumbersOfPoints = Item(View1, "ShowNumbersOfPoints", QStringLiteral("Show Numbers of Points"), QKeySequence(Qt::Key_F7));
    ShowNumbersOfPoints->setCheckable(true);
    MoveToCenter = Item(View1, "MoveToCenter", QStringLiteral("Move to center"), QKeySequence(Qt::Key_F8));

    // Hidden menu: its items act through their shortcuts only.
    Manager1 = menuBar()->addMenu(QStringLiteral("Manager"));
    Manager1->setObjectName(QStringLiteral("Manager1"));
    Left1 = Item(Manager1, "Left1", QStringLiteral("Left"), QKeySequence(Qt::CTRL | Qt::Key_Left));
    Right1 = Item(Manager1, "Right1", QStringLiteral("Right"), QKeySequence(Qt::CTRL | Qt::Key_Right));
    Up1 = Item(Manager1, "Up1", QStringLiteral("Up"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    Down1 = Item(Manager1, "Down1", QStringLiteral("Down"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    Manager1->menuAction()->setVisible(false);
    addActions({Left1, Right1, Up1, Down1});

    BuildAnalysisMenu();

    // Help and About are handled by the help commands; not connected yet.
    Help0 = menuBar()->addMenu(QStringLiteral("Help"));
    Help0->setObjectName(QStringLiteral("Help0"));
    Help1 = Item(Help0, "Help1", QStringLiteral("English Help"), QKeySequence(Qt::Key_F1));
    RusHelp = Item(Help0, "RusHelp", QStringLiteral("Russian Help"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    PolHelp = Item(Help0, "PolHelp", QStringLiteral("Poland Help"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    About1 = Item(Help0, "About1", QStringLiteral("About"));
}

void TMainForm::BuildControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client_);

    view_ = new ViewWidget(client_);
    view_->setObjectName(QStringLiteral("ViewArea"));
    Bevel = Place(new QFrame(view_), "Bevel", 0, 0, 4, 4);
    Bevel->hide();
    Blockade = Place(new QCheckBox(QStringLiteral("*  Blockade X, Y, Z in positions - 20, 40, 60  *"), view_), "Blockade",
                     0, 0, 241, 17);
    Blockade->setAutoFillBackground(true);  // the view's drawing never covers it

    Pan = new QWidget(client_);
    Pan->setObjectName(QStringLiteral("Pan"));
    Pan->setAutoFillBackground(true);
    Panel1 = new QWidget(Pan);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    PageControl = Place(new QTabWidget(Pan), "PageControl", 2, 8, 420, 161);
    auto* listingPage = new QWidget;
    listingPage->setObjectName(QStringLiteral("Listing"));
    auto* commentPage = new QWidget;
    commentPage->setObjectName(QStringLiteral("Commentary"));
    PageControl->addTab(listingPage, QStringLiteral("Listing"));
    PageControl->addTab(commentPage, QStringLiteral("Commentary"));

    listing_ = new ListingModel(this);
    DaonsTable = Place(new QTableView(listingPage), "DaonsTable", -1, 0, 410, 123);
    DaonsTable->setModel(listing_);
    // Row 0 and column 0 are the fixed cells: they are shown in the table's
    // headers, which stay in place while the values scroll under them.
    DaonsTable->setRowHidden(0, true);
    DaonsTable->setColumnHidden(0, true);
    DaonsTable->setCornerButtonEnabled(false);
    for (QHeaderView* h : {DaonsTable->horizontalHeader(), DaonsTable->verticalHeader()}) {
        h->setMinimumSectionSize(1);
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setSectionsClickable(false);
        h->setHighlightSections(false);
        h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    DaonsTable->horizontalHeader()->setDefaultSectionSize(100);
    DaonsTable->horizontalHeader()->setFixedHeight(18);
    DaonsTable->verticalHeader()->setDefaultSectionSize(18);
    DaonsTable->verticalHeader()->setFixedWidth(100);  // the width of column 0
    // The user may drag a value column's edge wider; the next resize of the
    // window sets the widths again.
    DaonsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DaonsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Cells show the leading characters up to their edge, clipped, never
    // shortened with an ellipsis.
    DaonsTable->setTextElideMode(Qt::ElideNone);
    DaonsTable->setWordWrap(false);
    DaonsTable->setItemDelegate(new ListingDelegate(DaonsTable));
    // A block of cells may be selected and copied (Ctrl+C); nothing is edited.
    DaonsTable->setSelectionMode(QAbstractItemView::ContiguousSelection);
    DaonsTable->installEventFilter(this);

    Comment = Place(new QPlainTextEdit(commentPage), "Comment", 0, 0, 417, 123);
    Comment->setPlainText(QStringLiteral("No Comment"));

    FName = Place(new QLineEdit(QStringLiteral("File Name"), Pan), "FName", 0, 169, 425, 21);
    {
        QPalette p = FName->palette();
        p.setColor(QPalette::Base, QColor(192, 192, 192));
        p.setColor(QPalette::Text, QColor(0, 0, 255));
        FName->setPalette(p);
        QFont bf = FName->font();
        bf.setBold(true);
        FName->setFont(bf);
    }

    QFont modeFont(QStringLiteral("Times New Roman"));
    modeFont.setStyleHint(QFont::Serif);
    modeFont.setBold(true);
    modeFont.setPixelSize(21);
    Zazidovovi = Place(new QRadioButton(QStringLiteral("Zazidovovi"), Pan), "Zazidovovi", 120, 6, 153, 17);
    Rovozivu = Place(new QRadioButton(QStringLiteral("Rovozivu"), Pan), "Rovozivu", 280, 8, 129, 17);
    for (QRadioButton* r : {Zazidovovi, Rovozivu}) {
        r->setFont(modeFont);
        QPalette p = r->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 255));
        r->setPalette(p);
        r->adjustSize();  // the 21-pixel font needs more than 17 pixels on this platform
        r->raise();
    }
    Zazidovovi->setChecked(true);

    QWidget* p1 = Panel1;
    EditA1 = Edit(p1, "EditA1", 88, 0, kYellow, QStringLiteral("1"));
    EditB1 = Edit(p1, "EditB1", 88, 24, kYellow, QStringLiteral("1"));
    EditA2 = Edit(p1, "EditA2", 152, 0, kFuchsia, QStringLiteral("1"));
    EditB2 = Edit(p1, "EditB2", 152, 24, kFuchsia, QStringLiteral("0.3"));
    EditC2 = Edit(p1, "EditC2", 152, 48, kFuchsia, QStringLiteral("0.671"));
    EditD2 = Edit(p1, "EditD2", 152, 72, kFuchsia, QStringLiteral("1.2"));
    EditA3 = Edit(p1, "EditA3", 224, 0, kAqua, QStringLiteral("1"));
    EditB3 = Edit(p1, "EditB3", 224, 24, kAqua, QStringLiteral("0.3"));
    EditC3 = Edit(p1, "EditC3", 224, 48, kAqua, QStringLiteral("0.671"));
    EditD3 = Edit(p1, "EditD3", 224, 72, kAqua, QStringLiteral("1.2"));
    Label(p1, QStringLiteral("A1"), 72, 8);
    Label(p1, QStringLiteral("B1"), 72, 32);
    Label(p1, QStringLiteral("A2"), 136, 8);
    Label(p1, QStringLiteral("B2"), 136, 32);
    Label(p1, QStringLiteral("C2"), 136, 56);
    Label(p1, QStringLiteral("D2"), 136, 80);
    Label(p1, QStringLiteral("A3"), 208, 8);
    Label(p1, QStringLiteral("B3"), 208, 32);
    Label(p1, QStringLiteral("C3"), 208, 56);
    Label(p1, QStringLiteral("D3"), 208, 80);
    Edit1 = Edit(p1, "Edit1", 88, 56, kYellow, QStringLiteral(" 0-:-20"));
    Edit2 = Edit(p1, "Edit2", 152, 96, kFuchsia, QStringLiteral("21-:-40"));
    Edit3 = Edit(p1, "Edit3", 224, 96, kAqua, QStringLiteral("41-:-60"));
    // The range captions fit their 41-pixel boxes in a slightly smaller font.
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
        FitTextInBox(e, e->text());
        e->setCursorPosition(0);
    }
    // The group captions end just left of the box they name, so that the
    // platform's wider font never runs them into it.
    CaptionLeftOf(Edit1, QStringLiteral("for PE"), 64);
    CaptionLeftOf(Edit2, QStringLiteral("for PES1"), 104);
    CaptionLeftOf(Edit3, QStringLiteral("PES2"), 104);

    CheckBox1 = Place(new QCheckBox(QStringLiteral("PE - out"), p1), "CheckBox1", 0, 8, 57, 17);
    CheckBox2 = Place(new QCheckBox(QStringLiteral("PES1-out"), p1), "CheckBox2", 0, 24, 65, 17);
    CheckBox3 = Place(new QCheckBox(QStringLiteral("PES2-out"), p1), "CheckBox3", 0, 40, 65, 17);
    Cool = Place(new QCheckBox(QStringLiteral("Cool"), p1), "Cool", 0, 64, 49, 17);
    {
        // White text on black; the indicator keeps its white box, so that it
        // stands out from the black face.
        QPalette p = Cool->palette();
        for (QPalette::ColorRole r : {QPalette::Window, QPalette::Button}) p.setColor(r, Qt::black);
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText}) p.setColor(r, Qt::white);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        // Disabled (during a preview): grey caption and box, as disabled
        // controls look.
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, r, QColor(128, 128, 128));
        p.setColor(QPalette::Disabled, QPalette::Base, QColor(96, 96, 96));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(160, 160, 160));
        Cool->setPalette(p);
        Cool->setAutoFillBackground(true);
    }

    Null00 = Place(new CaptionButton(p1), "Null00", 0, 86, 25, 25);
    SetNull00Caption(QStringLiteral("0"));
    Null00->setFocusPolicy(Qt::NoFocus);
    {
        QFont af(QStringLiteral("Arial"));
        af.setStyleHint(QFont::SansSerif);
        af.setBold(true);
        af.setPixelSize(11);
        Null00->setFont(af);
    }

    QFont timeFont = font();
    timeFont.setBold(true);
    timeFont.setPointSize(10);
    QLabel* timeCaption = Label(p1, QStringLiteral("Time:"), 32, 88);
    timeCaption->setFont(timeFont);
    {
        QPalette p = timeCaption->palette();
        // Labels on the window's button face draw in the button text colour.
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText}) p.setColor(r, QColor(0, 0, 128));
        timeCaption->setPalette(p);
    }
    timeCaption->adjustSize();
    LTime = new ClickLabel(QStringLiteral("0"), p1);
    LTime->setObjectName(QStringLiteral("LTime"));
    LTime->setFont(timeFont);
    LTime->move(72, 88);
    LTime->resize(60, LTime->sizeHint().height());
    timeCaption->move(LTime->x() - 2 - timeCaption->width(), 88);  // ends before the count

    DtLabel = Label(p1, QStringLiteral("dt ="), 208, 124);
    DtLabel->setObjectName(QStringLiteral("DtLabel"));
    DtLabel->move(224 - DtLabel->width() - 1, 124);  // right next to the box
    EditDT = Place(new QLineEdit(QStringLiteral("0"), p1), "EditDT", 224, 120, 41, 21);
    FitTextInBox(EditDT, QStringLiteral("-0.0001"));

    // Camera pad; arrows in the arrangement of the original symbol glyphs.
    DaoBack = SpeedButton(p1, "DaoBack", -4, 115, 37, QStringLiteral("\u2197"));
    DaoForvard = SpeedButton(p1, "DaoForvard", -4, 163, 37, QStringLiteral("\u2199"));
    DaoPhi = SpeedButton(p1, "DaoPhi", 12, 139, 23, QStringLiteral("\u21E6"));
    DaoPhi1 = SpeedButton(p1, "DaoPhi1", 60, 139, 23, QStringLiteral("\u21E8"));
    DaoTeta = SpeedButton(p1, "DaoTeta", 36, 115, 23, QStringLiteral("\u21E7"));
    DaoTeta1 = SpeedButton(p1, "DaoTeta1", 36, 163, 23, QStringLiteral("\u21E9"));
    DaoPsi = SpeedButton(p1, "DaoPsi", 60, 115, 23, QStringLiteral("\u2B08"));
    DaoPsi1 = SpeedButton(p1, "DaoPsi1", 60, 163, 23, QStringLiteral("\u2B0B"));
    DaoStop = SpeedButton(p1, "DaoStop", 36, 139, 23, QString());

    ShapeLime = Place(new RoundShape(QColor(0, 255, 0), p1), "ShapeLime", 94, 136, 19, 22);
    ShapeRed = Place(new RoundShape(QColor(128, 0, 0), p1), "ShapeRed", 134, 136, 19, 22);
    ShowList = Place(new QCheckBox(QStringLiteral("Show Listing"), p1), "ShowList", 168, 144, 89, 17);
    ShowList->setChecked(true);

    Go = Place(new QPushButton(QStringLiteral("Go"), p1), "Go", 88, 160, 73, 25);
    Go->setAutoDefault(false);
    Go->setEnabled(false);

    TrackBar = Place(new QSlider(Qt::Horizontal, p1), "TrackBar", 160, 161, 105, 24);
    TrackBar->setRange(0, 10);
    TrackBar->setTickInterval(1);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    TrackBar->setPageStep(1);
    TrackBar->setValue(5);
    TrackBar->setToolTip(QStringLiteral("Amplitude"));

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(300);

    // This platform's font is wider than the original one: captions get the
    // room they need.
    for (QCheckBox* c : {Blockade, CheckBox1, CheckBox2, CheckBox3, Cool, ShowList})
        c->resize(qMax(c->width(), c->sizeHint().width()), c->height());
    // The three switches stand 16 pixels apart: each takes 16. Their
    // captions end before the labels A1 and B1, in a smaller font where the
    // platform's is too wide.
    for (int px = 11; px >= 9; --px) {
        int widest = 0;
        for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) {
            QFont f = c->font();
            f.setPixelSize(px);
            c->setFont(f);
            widest = qMax(widest, c->sizeHint().width());
        }
        if (widest <= 70) break;
    }
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) c->resize(c->sizeHint().width(), 16);

    SetRunLook(false);
    client_->installEventFilter(this);
}

void TMainForm::ConnectHandlers() {
    connect(Exit1, &QAction::triggered, this, [this] { close(); });  // Exit1Click
    connect(Daons1, &QAction::triggered, this, [this] { Daons1Click(); });
    connect(Spiral1, &QAction::triggered, this, [this] { g_.Spiral(); });
    ConnectCameraHandlers();  // main_form_camera.cpp
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    // A double click anywhere on the grid, fixed cells included.
    for (QWidget* part : {DaonsTable->viewport(), DaonsTable->horizontalHeader()->viewport(),
                          DaonsTable->verticalHeader()->viewport()})
        part->installEventFilter(this);
    if (auto* corner = DaonsTable->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
    // Menu shortcuts come before the keys of the focused control (Ctrl+arrows
    // pan the view even while an edit box has the focus).
    qApp->installEventFilter(this);

    connect(Go, &QPushButton::clicked, this, [this] { GoClick(); });
    // Switched off during a run: the listing keeps the last step shown.
    connect(ShowList, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) CatchUpListing();
    });
    installEventFilter(this);  // a modal window opening over this one
    // LTimeDblClick: the step count shown after each step of a run, or not.
    connect(LTime, &ClickLabel::doubleClicked, this, [this] { ShowTime = !ShowTime; });

    view_->onSystemPaint = [this] { FormPaint(); };
    auto button = [](QMouseEvent* e) {
        return e->button() == Qt::RightButton ? 1 : e->button() == Qt::MiddleButton ? 2 : 0;
    };
    view_->onMouseDown = [this, button](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        FormMouseDown(button(e), p.x(), p.y());
    };
    view_->onMouseUp = [this, button](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        FormMouseUp(button(e), p.x(), p.y());
    };

    // File commands and the comment memo (main_form_file.cpp), EditDT and
    // Null00 (main_form_panel.cpp), Help and About (main_form_help.cpp).
    // New1 is connected with the editor dialog (main_form_new.cpp).
    ConnectFileHandlers();
    ConnectPanelHandlers();
    ConnectHelpHandlers();
}

void TMainForm::LayoutClient() {
    const int w = client_->width(), h = client_->height();
    const int panTop = h - kPanHeight;
    view_->setGeometry(0, 0, w, qMax(0, panTop));
    Pan->setGeometry(0, panTop, w, kPanHeight);
    Panel1->setGeometry(qMax(0, w - kPanel1Width), 0, kPanel1Width, kPanHeight);
    // The mode buttons stand in the tab row, right of the two tabs.
    const int tabsEnd = PageControl->x() + PageControl->tabBar()->sizeHint().width() + 6;
    // Where the platform's serif font is wider than designed, the captions
    // shrink rather than run under Panel1.
    for (int px = 21; px >= kSmallestModeFont; --px) {
        for (QRadioButton* r : {Zazidovovi, Rovozivu}) {
            QFont f = r->font();
            f.setPixelSize(px);
            r->setFont(f);
            r->adjustSize();
        }
        Zazidovovi->move(qMax(120, tabsEnd), Zazidovovi->y());
        Rovozivu->move(qMax(280, Zazidovovi->x() + Zazidovovi->width() + 6), Rovozivu->y());
        if (Rovozivu->x() + Rovozivu->width() <= Panel1->x()) break;
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == windowHandle()) {
        if (e->type() == QEvent::Expose && created_) view_->RequestFullPaint();
        if (e->type() == QEvent::Expose || e->type() == QEvent::Move || e->type() == QEvent::Resize) ApplyOuterSize();
    }
    if (e->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const QKeySequence key(k->keyCombination());
        for (QAction* a : {Left1, Right1, Up1, Down1})
            if (a->isEnabled() && a->shortcut() == key) return true;  // not taken by the control
        // Undo and Redo are the document's, except in the memo, which keeps
        // its own text undo.
        if (watched != Comment && IsEditMenuKey(key)) return true;
    }
    // A modal window holds the run: the listing shows the step it holds at.
    if (watched == this && e->type() == QEvent::WindowBlocked) CatchUpListing();
    if (watched == DaonsTable && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy)) {
        CopyListingSelection();
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick &&
        (watched == DaonsTable->viewport() || watched == DaonsTable->horizontalHeader()->viewport() ||
         watched == DaonsTable->verticalHeader()->viewport() ||
         watched == DaonsTable->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))) {
        DaonsTableDblClick();
        return true;
    }
    if (watched == client_ && e->type() == QEvent::Resize) {
        LayoutClient();
        if (created_) FormResize();
    }
    return QMainWindow::eventFilter(watched, e);
}

void TMainForm::Guard(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        // An error about a file names it: "path: what went wrong".
        dialogs_.showError(this, ErrorBoxText(e));
    }
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    closing_ = false;
    if (windowHooked_) return;
    windowHooked_ = true;
    // Uncovering the window: the window system asks for a paint, which draws
    // the view afresh. Its events also tell when the frame becomes known.
    if (QWindow* wh = windowHandle()) wh->installEventFilter(this);
    ApplyOuterSize();
}

void TMainForm::ApplyOuterSize() {
    if (outerSized_ || !windowHandle()) return;
    // A window manager puts its frame around the window only after it is
    // shown; without one there is no frame and the size stays as it is.
    const QMargins m = windowHandle()->frameMargins();
    if (m.isNull()) return;
    outerSized_ = true;
    resize(703 - m.left() - m.right(), 431 - m.top() - m.bottom());
    if (QScreen* s = screen()) {
        QRect outer(QPoint(0, 0), QSize(703, 431));
        outer.moveCenter(s->availableGeometry().center());
        move(outer.topLeft());
    }
}

QSize TMainForm::MinimumOuterSize() {
    // The mode buttons in their smallest font between the tabs and Panel1.
    int right = PageControl->x() + PageControl->tabBar()->sizeHint().width() + 6;
    int left[2] = {120, 280};
    int i = 0;
    for (QRadioButton* r : {Zazidovovi, Rovozivu}) {
        const QFont kept = r->font();
        QFont small = kept;
        small.setPixelSize(kSmallestModeFont);
        r->setFont(small);
        right = qMax(left[i++], right) + r->sizeHint().width() + 6;
        r->setFont(kept);
    }
    const int viewRoom = Blockade->height() + 40;
    return QSize(right + kPanel1Width, menuBar()->sizeHint().height() + viewRoom + kPanHeight);
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // A run must not outlive the window: it ends after the step under way,
    // and the window waits for that.
    closing_ = true;
    SaveWindowGeometry(saveGeometry());
    g_.Stop();
    g_.WaitForRunEnd();
    Timer->stop();
    QMainWindow::closeEvent(e);
}

void TMainForm::keyPressEvent(QKeyEvent* e) {
    // Go is the default button while it has the OK kind, the cancel button
    // while it has the Cancel kind.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool escape = e->key() == Qt::Key_Escape;
    if (Go->isEnabled() && ((enter && !goCancelKind_) || (escape && goCancelKind_)) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter leaves the time step box in effect: its value is taken over
        // first, as leaving the box would, and a text that is no number
        // keeps the run from starting.
        if (enter && focusWidget() == EditDT && !TakeTimeStep()) return;
        Go->click();
        return;
    }
    QMainWindow::keyPressEvent(e);
}
