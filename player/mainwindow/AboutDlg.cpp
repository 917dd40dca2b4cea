/*
 * Builds the About box as a fixed grid: the 32-pixel program icon spans both rows of the first
 * column, the name and the year line stack in the second column, and OK sits at the top right.
 */
#include "player/mainwindow/AboutDlg.h"

#include "platform/StringTable.h"
#include "player/mainwindow/ProgramIcon.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogEx(parent)
{
    SetDlgCtrlID(100);
    // The caption string's ampersand is removed so that a menu accelerator mark does not show in
    // the title.
    setWindowTitle(loadString(101u).remove(QLatin1Char('&')));
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    auto* name = new QLabel(QStringLiteral("Kestrova Carvault PC Player"), this);
    auto* year = new QLabel(loadString(QStringLiteral("about.year")), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { EndDialog(IDOK); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(name, 0, 1);
    grid->addWidget(year, 1, 1);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    setFixedSize(sizeHint());
}
