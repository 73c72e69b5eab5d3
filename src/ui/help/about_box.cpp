// The About box: the program's name, its version from the build, its
// copyright and licence, the program's icon and the spiral's tetrahedron.
#include "ui/help/about_box.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "core/version.h"
#include "ui/common/program_icon.h"

namespace {

// The second icon: a tetrahedron of the spiral figure drawn as a wire frame.
QPixmap SpiralPicture() {
    // The picture is 32 x 32 px on white. Points a, b and c form the outline, and d lies inside it
    // as the far vertex.
    QPixmap pm(32, 32);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF a(16, 3), b(4, 27), c(28, 27), d(17, 18);
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    // The six pairs are every edge between the four vertices.
    for (const auto& [u, v] : {std::pair{a, b}, {a, c}, {b, c}, {a, d}, {b, d}, {c, d}}) p.drawLine(u, v);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    // The vertex dots are drawn after the edges, so they cover the line ends.
    for (const QPointF& q : {a, b, c, d}) p.drawEllipse(q, 2.5, 2.5);
    return pm;
}

}  // namespace

// Every position below is a fixed pixel value inside the 343 x 222 dialog.
TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    setFixedSize(343, 222);  // a fixed border: no resizing
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(7, 7, 329, 169);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);  // lowered outside, raised inside
    Panel1->setLineWidth(1);
    // The inner frame is inset by 1 px on each side of Panel1, which makes it 2 px smaller.
    auto* inner = new QFrame(Panel1);
    inner->setGeometry(1, 1, 327, 167);
    inner->setFrameStyle(QFrame::Panel | QFrame::Raised);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 33, 33);
    Image1->setPixmap(SpiralPicture());

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // 329 - 8 - 33 = 288 puts the icon 8 px from the panel's right edge, mirroring Image1's 8 px
    // from the left.
    ProgramIcon->setGeometry(329 - 8 - 33, 8, 33, 33);
    ProgramIcon->setScaledContents(true);  // stretched
    ProgramIcon->setPixmap(QPixmap::fromImage(ProgramIconImage(32)));  // the window's icon

    ProductName = new QLabel(QStringLiteral("Morvane1"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont serif(QStringLiteral("Times New Roman"));
    // The serif hint lets font matching pick a serif face where Times New Roman is missing.
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(24);
    ProductName->setFont(serif);
    QPalette red = ProductName->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    ProductName->setPalette(red);
    ProductName->setAlignment(Qt::AlignCenter);
    ProductName->setGeometry(48, 40, 233, 32);

    Version = new QLabel(QStringLiteral("Version ") + QString::fromLatin1(kProgramVersion), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setAlignment(Qt::AlignCenter);
    Version->setGeometry(48, 88, 233, 17);

    Licence = new QLabel(QString::fromLatin1(kProgramCopyright) +
                             QStringLiteral("\nReleased under the GNU General Public License,\nversion 3 or later"),
                         Panel1);
    Licence->setObjectName(QStringLiteral("Licence"));
    Licence->setAlignment(Qt::AlignCenter);
    Licence->setGeometry(8, 112, 313, 51);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // (343 - 75) / 2 = 134 centres the 75 px button horizontally.
    OKButton->setGeometry((343 - 75) / 2, 187, 75, 25);
    // As the default button, OK takes Enter, which accepts the dialog.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* e) {
    // Centred on the screen, not on the owner.
    const QScreen* s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (s) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(e);
}
