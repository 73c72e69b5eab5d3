// The taon editor dialog's construction: controls with their places,
// captions and colours, and the wiring of the handlers.
#include "ui/common/widget_placing.h"
#include "ui/editor/edit_dlg.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QWindow>

#include "ui/editor/interaction_curves.h"
#include "app/document.h"

namespace {

// Colours of the three parameter groups: each group's boxes and its range box (Edit1, Edit2,
// Edit3) share one colour.
const QColor kYellow(255, 255, 0), kFuchsia(255, 0, 255), kAqua(0, 255, 255), kBlue(0, 0, 255);

// Width of each of the table's four columns; the table's width is derived from it so that all four
// fit exactly, with no horizontal scrolling.
constexpr int kColumnWidth = 77;
// Height of each table row; the table is made tall enough for nine rows, the fixed header and
// eight slots.
constexpr int kRowHeight = 18;

// The label is sized to its text in the font it has now; a caller that changes the font afterwards
// must call adjustSize again.
QLabel* Label(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// Every edit box is 21 pixels high; only its width varies.
QLineEdit* Box(QWidget* parent, const char* name, int x, int y, int w, const QString& text) {
    return Place(new QLineEdit(text, parent), name, x, y, w, 21);
}

// With autoDefault off, a button does not become the default just by taking the focus, so Enter
// keeps pressing OK (or Submit, which turns it back on).
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h = 25) {
    auto* b = Place(new QPushButton(caption, parent), name, x, y, w, h);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Order matters: the 11-pixel font is set first so that every child inherits it and each label is
// measured in it; the controls exist before the handlers are connected to them; the fixed size is
// set before centring, because centring uses rect().
TEditDlg::TEditDlg(Document& doc, DialogSeam& dialogs, QWidget* parent)
    : QDialog(parent), g_(doc), dialogs_(dialogs) {
    setObjectName(QStringLiteral("EditDlg"));
    setWindowTitle(QStringLiteral(" Editing of gravon's or taon's values"));
    setModal(true);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);

    BuildControls();
    BuildCalculators();
    ConnectHandlers();

    setFixedSize(763, 449);  // fixed dialog border
    // Centres the fixed-size dialog on the available screen area, e.g. centre (960, 520) minus
    // rect centre (381, 224) moves it to (579, 296).
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TEditDlg::BuildControls() {
    Image1 = Place(new QLabel(this), "Image1", 4, 4, 217, 385);
    // The curve picture is drawn once, at the label's own size, and is not redrawn later.
    Image1->setPixmap(QPixmap::fromImage(DrawInteractionCurves(QSize(217, 385))));

    // The table: one row per slot below the fixed header row, the slot
    // number in the fixed first column.
    DaonsTable = new QTableWidget(kMaxTaons + 1, 4, this);
    // The table has kMaxTaons + 1 rows: row 0 is the fixed header and row n holds slot n.
    DaonsTable->setObjectName(QStringLiteral("DaonsTable"));
    DaonsTable->horizontalHeader()->hide();
    DaonsTable->verticalHeader()->hide();
    // A minimum of 1 lets the 18-pixel rows and 77-pixel columns stay below any larger minimum the
    // style would impose.
    DaonsTable->horizontalHeader()->setMinimumSectionSize(1);
    DaonsTable->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    DaonsTable->verticalHeader()->setMinimumSectionSize(1);
    DaonsTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    DaonsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DaonsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Cells cannot be edited in place; values are changed through the boxes on the right.
    DaonsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DaonsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    DaonsTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical scroll bar is always shown, so its width can be counted into the table's width
    // below.
    DaonsTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DaonsTable->setWordWrap(false);
    // Cells show their leading characters clipped at the edge, no ellipsis.
    DaonsTable->setTextElideMode(Qt::ElideNone);
    const QBrush fixedFace = palette().brush(QPalette::Button);
    for (int row = 0; row <= kMaxTaons; ++row)
        for (int col = 0; col < 4; ++col) {
            auto* item = new QTableWidgetItem;
            // With no flags, a fixed cell is neither enabled nor selectable, and it is painted
            // like a button face to stand apart from the slots.
            if (row == 0 || col == 0) {
                // Fixed cells: never current, never selected.
                item->setFlags(Qt::NoItemFlags);
                item->setBackground(fixedFace);
                item->setForeground(palette().brush(QPalette::ButtonText));
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            DaonsTable->setItem(row, col, item);
        }
    // E.g. with a 1-pixel frame and a 16-pixel scroll bar the table is 4×77 + 16 + 2 = 326 wide
    // and 9×18 + 2 = 164 high.
    const int frame = 2 * DaonsTable->frameWidth();
    const int tableWidth = 4 * kColumnWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + frame;
    Place(DaonsTable, nullptr, 226, 4, tableWidth, 9 * kRowHeight + frame);
    // Slot 1 starts as the current cell, matching the "1" shown in NumberOfTaon.
    DaonsTable->setCurrentCell(1, 1);

    // The slot being edited.
    const int sx = 566;
    Label(this, QStringLiteral("Gravon or Taon"), sx, 8);
    NumberOfTaon = Place(new QLabel(QStringLiteral("1"), this), "NumberOfTaon", sx + 100, 4, 60, 20);
    {
        QFont bf = NumberOfTaon->font();
        bf.setBold(true);
        bf.setPixelSize(16);
        NumberOfTaon->setFont(bf);
    }
    Label(this, QStringLiteral("Coordinats"), sx, 30);
    Label(this, QStringLiteral("X="), sx, 49);
    EditX = Box(this, "EditX", sx + 36, 46, 150, QStringLiteral("0"));
    Label(this, QStringLiteral("Y="), sx, 73);
    EditY = Box(this, "EditY", sx + 36, 70, 150, QStringLiteral("0"));
    Label(this, QStringLiteral("Z="), sx, 97);
    EditZ = Box(this, "EditZ", sx + 36, 94, 150, QStringLiteral("0"));
    Label(this, QStringLiteral("VeloCity"), sx, 122);
    Label(this, QStringLiteral("u(x)="), sx, 141);
    EditV = Box(this, "EditV", sx + 36, 138, 150, QStringLiteral("0"));
    Label(this, QStringLiteral("u(y)="), sx, 165);
    EditU = Box(this, "EditU", sx + 36, 162, 150, QStringLiteral("0"));
    Label(this, QStringLiteral("u(z)="), sx, 189);
    EditW = Box(this, "EditW", sx + 36, 186, 150, QStringLiteral("0"));
    DaoTrue = Place(new QCheckBox(QStringLiteral("There is Gravon or Taon"), this), "DaoTrue", sx, 214, 190, 17);
    Submit = Button(this, "Submit", QStringLiteral("&Yes"), sx, 238, 90);
    // Submit presses on Enter while it has the focus; otherwise OKBtn is the default.
    Submit->setAutoDefault(true);

    // dt and the parameters, in three columns by group.
    const int c1 = 226, c2 = 336, c3 = 446, pw = 84, top = 4 + DaonsTable->height() + 6;
    // Puts the caption 3 pixels lower than the box so their texts line up, with the box 20 pixels
    // to its right, tinted in its group's colour.
    auto param = [this](const char* name, const QString& caption, int x, int y, const QColor& c, const QString& text) {
        Label(this, caption, x, y + 3);
        QLineEdit* e = Box(this, name, x + 20, y, pw, text);
        SetBase(e, c);
        return e;
    };
    // The parameter rows start 6 pixels below the table, e.g. 4 + 164 + 6 = 174, and are 24 pixels
    // apart; dt takes the fourth row of the first column.
    EditA1 = param("EditA1", QStringLiteral("A1"), c1, top, kYellow, QStringLiteral("0"));
    EditB1 = param("EditB1", QStringLiteral("B1"), c1, top + 24, kYellow, QStringLiteral("0"));
    EditA2 = param("EditA2", QStringLiteral("A2"), c2, top, kFuchsia, QStringLiteral("0"));
    EditB2 = param("EditB2", QStringLiteral("B2"), c2, top + 24, kFuchsia, QStringLiteral("0"));
    EditC2 = param("EditC2", QStringLiteral("C2"), c2, top + 48, kFuchsia, QStringLiteral("0"));
    EditD2 = param("EditD2", QStringLiteral("D2"), c2, top + 72, kFuchsia, QStringLiteral("1.2"));
    EditA3 = param("EditA3", QStringLiteral("A3"), c3, top, kAqua, QStringLiteral("0"));
    EditB3 = param("EditB3", QStringLiteral("B3"), c3, top + 24, kAqua, QStringLiteral("0"));
    EditC3 = param("EditC3", QStringLiteral("C3"), c3, top + 48, kAqua, QStringLiteral("0"));
    EditD3 = param("EditD3", QStringLiteral("D3"), c3, top + 72, kAqua, QStringLiteral("1.2"));
    Label(this, QStringLiteral("dt="), c1, top + 75);
    // The default uses a comma; the key filter lets both ',' and '.' through.
    EditDT = Box(this, "EditDT", c1 + 20, top + 72, pw, QStringLiteral("0,01"));
    Edit1 = Box(this, "Edit1", c1 + 20, top + 96, pw, QStringLiteral("  0  -:- 20"));
    Edit2 = Box(this, "Edit2", c2 + 20, top + 96, pw, QStringLiteral("21 -:- 40"));
    Edit3 = Box(this, "Edit3", c3 + 20, top + 96, pw, QStringLiteral("41 -:- 60"));
    SetBase(Edit1, kYellow);
    SetBase(Edit2, kFuchsia);
    SetBase(Edit3, kAqua);
    Label(this, QStringLiteral("for PE"), c1 + 20, top + 119);
    Label(this, QStringLiteral("for PES1"), c2 + 20, top + 119);
    Label(this, QStringLiteral("for PES2"), c3 + 20, top + 119);

    // File name and the closing buttons, below the picture.
    Label(this, QStringLiteral("FileName"), 4, 396);
    // The initial text lasts only until FormPaint reloads the fields.
    EditFileName = Box(this, "EditFileName", 52, 393, 169, QStringLiteral("EditFileName"));
    {
        QPalette p = EditFileName->palette();
        p.setColor(QPalette::Text, kBlue);
        EditFileName->setPalette(p);
        QFont bf = EditFileName->font();
        bf.setBold(true);
        EditFileName->setFont(bf);
    }
    Saveas = Button(this, "Saveas", QStringLiteral("Save As"), 4, 420, 70);
    OKBtn = Button(this, "OKBtn", QStringLiteral("OK"), 78, 420, 70);
    // OK is the dialog's default button, pressed by Enter from a box.
    OKBtn->setDefault(true);
    CancelBtn = Button(this, "CancelBtn", QStringLiteral("Cancel"), 152, 420, 69);

    // The key filter of the numeric boxes.
    for (QLineEdit* e : {EditDT, EditA1, EditB1, EditX, EditY, EditZ, EditV, EditU, EditW}) e->installEventFilter(this);
}

// The calculators sit in two columns at x 226 and 496; calculator 1 is at (226, 344), 2 at (226,
// 397), 3 at (496, 344) and 4 at (496, 397), with the line of stars at y 383 between the upper and
// lower rows.
void TEditDlg::BuildCalculators() {
    const int left[2] = {226, 496};
    const int top = 330;
    QFont bold = font();
    bold.setBold(true);
    QLabel* serial = Label(this, QStringLiteral("S e r i a l   n u m b e r   o f   g r a v o n s   o r   t a o n s"),
                           left[0], top);
    // The bold font is set after Label has already sized the text, so the label is resized again.
    serial->setFont(bold);
    serial->adjustSize();
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, kBlue);
    for (int column = 0; column < 2; ++column) {
        QLabel* stars = Label(this,
                              column == 0 ? QStringLiteral("********************************")
                                          : QStringLiteral("*********************************"),
                              left[column], top + 53);
        stars->setFont(bold);
        stars->setPalette(blue);
        stars->adjustSize();
    }
    // Calculators 1 and 2 on the left, 3 and 4 on the right; 1 and 3 above.
    // Each: its caption and buttons, then the two numbers and the result.
    for (int i = 0; i < 4; ++i) {
        const int x = left[i / 2], y = top + 14 + (i % 2) * 53;
        const QString n = QString::number(i + 1);
        Label(this, QStringLiteral("Calculation of distance ") + n, x, y + 1);
        // These controls are created unnamed and get numbered object names below, e.g.
        // "EditCal2Part1" and "Reset2" for index 1.
        Calculate[i] = Button(this, nullptr, QStringLiteral("Calculate ") + n, x + 140, y, 62, 17);
        Reset[i] = Button(this, nullptr, QStringLiteral("Reset ") + n, x + 204, y, 58, 17);
        EditCalPart1[i] = Box(this, nullptr, x, y + 18, 34, QStringLiteral("0"));
        EditCalPart2[i] = Box(this, nullptr, x + 36, y + 18, 34, QStringLiteral("0"));
        Label(this, QStringLiteral("Result ") + n, x + 74, y + 21);
        EditResult[i] = Box(this, nullptr, x + 118, y + 18, 144, QStringLiteral("0"));
        EditCalPart1[i]->setObjectName(QStringLiteral("EditCal%1Part1").arg(n));
        EditCalPart2[i]->setObjectName(QStringLiteral("EditCal%1Part2").arg(n));
        EditResult[i]->setObjectName(QStringLiteral("EditResult") + n);
        Calculate[i]->setObjectName(QStringLiteral("Calculate") + n);
        Reset[i]->setObjectName(QStringLiteral("Reset") + n);
    }
}

void TEditDlg::ConnectHandlers() {
    // Moving the selection, by mouse or keys, shows the newly current slot.
    connect(DaonsTable, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        // The fixed row and column never become current.
        if (row >= 0 && col >= 0 && (row < 1 || col < 1)) {
            // A move onto a fixed cell is redirected to the nearest slot cell, e.g. (0, 2) goes to
            // (1, 2); that change emits this signal again with a slot cell, which then runs
            // DaonsTableClick.
            DaonsTable->setCurrentCell(qMax(row, 1), qMax(col, 1));
            return;
        }
        DaonsTableClick();
    });
    // Clicking the cell that is already current emits no currentCellChanged, so the click itself
    // also reloads the slot; a click that changes the cell runs DaonsTableClick twice.
    connect(DaonsTable, &QTableWidget::cellClicked, this, [this] { DaonsTableClick(); });
    // A double click anywhere on the table, fixed cells included.
    DaonsTable->viewport()->installEventFilter(this);
    connect(Submit, &QPushButton::clicked, this, [this] { SubmitClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(Saveas, &QPushButton::clicked, this, [this] { SaveasClick(); });
    // Cancel only closes the dialog; nothing is saved from it.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    for (int i = 0; i < 4; ++i) {
        // Index i serves calculator i + 1, the numbering the handlers use.
        connect(Calculate[i], &QPushButton::clicked, this, [this, i] { CalculateClick(i + 1); });
        connect(Reset[i], &QPushButton::clicked, this, [this, i] { ResetClick(i + 1); });
    }
}

// The native window exists only once the dialog is shown, so its expose filter is installed on the
// first show, and exposeHooked_ keeps it from being installed again; each showing then reloads the
// fields.
void TEditDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!exposeHooked_ && windowHandle()) {
        windowHandle()->installEventFilter(this);
        exposeHooked_ = true;
    }
    FormPaint();
}

bool TEditDlg::eventFilter(QObject* watched, QEvent* e) {
    // Events of the native window, the table viewport and the numeric boxes all pass through this
    // one filter; the first two are told apart by the watched object and are never swallowed.
    if (watched == windowHandle()) {
        // The window system asks for a repaint: the dialog reloads its fields,
        // unless the request only follows one of its own message or file
        // dialogs, which would otherwise throw away what the user typed.
        if (e->type() == QEvent::Expose && isVisible() && windowHandle()->isExposed() && ownDialogs_ == 0 &&
            QDateTime::currentMSecsSinceEpoch() >= ignoreExposeUntil_)
            FormPaint();
        return false;
    }
    // Double clicks are caught on the viewport because cells without flags emit no cell
    // double-click signal.
    if (watched == DaonsTable->viewport()) {
        if (e->type() == QEvent::MouseButtonDblClick) DaonsTableDblClick();
        return false;
    }
    if (e->type() == QEvent::InputMethod) {
        // Characters composed by an input method pass the same filter.
        auto* im = static_cast<QInputMethodEvent*>(e);
        QString kept;
        for (const QChar c : im->commitString())
            if (NumericKeyPasses(c)) kept += c;
        // The commit string is only rewritten when a character was dropped, e.g. "1a2" becomes
        // "12".
        if (kept != im->commitString()) im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter, Escape and the tab keys keep their dialog roles, and Delete keeps its editing
        // role, in the filtered boxes.
        switch (k->key()) {
            // Handled by the dialog or the box before any character is typed.
            case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_Tab:
            case Qt::Key_Backtab: case Qt::Key_Delete:
                return false;
            default:
                break;
        }
        // Ctrl with a letter is swallowed, so pasting with Ctrl+V cannot slip text past the
        // character check.
        const bool ctrlLetter = (k->modifiers() & Qt::ControlModifier) && k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z;
        if (ctrlLetter) return true;  // a control character (paste, cut, undo ...)
        const QString t = k->text();
        // Keys with no text, such as the arrows and Home, pass; a key with text passes only if its
        // first character is allowed, e.g. "5" passes and "e" is swallowed.
        if (!t.isEmpty() && !NumericKeyPasses(t.at(0))) return true;
    }
    return QDialog::eventFilter(watched, e);
}

bool NumericKeyPasses(QChar c) {
    const char16_t u = c.unicode();
    // Code 8 is backspace, so a key that sends it as text can still erase.
    return (u >= u'0' && u <= u'9') || u == 8 || u == u',' || u == u'-' || u == u'.';
}
