// Every text the player's windows draw fits the box it is drawn in, in each UI language, or is
// shortened with "…" on purpose: the main window playing in each view and on a 1366x768 screen, the
// settings dialog's pages of several models and every other dialog. A button's caption keeps a
// margin clear of its outline, and the buttons of a row or a column draw their captions at one size.
// Each control is painted alone while the drawing helpers report the texts they draw, and each text
// is measured in its own font. The same tests run again at QT_SCALE_FACTOR=2 (a ctest entry of their
// own). Pictures of the windows checked are kept in $KCV_GRAB_DIR.

#include "MainWindowTestAccess.h"
#include "PlaybackWindow.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "content/ui/DlgImageConverter.h"
#include "content/ui/DlgPreviewEX.h"
#include "content/ui/Dlgled.h"
#include "platform/StringTable.h"
#include "player/dialogs/DlgAdjustment.h"
#include "player/dialogs/DlgCopy.h"
#include "player/dialogs/DlgRotate1CH.h"
#include "player/mainwindow/AboutDlg.h"
#include "player/mainwindow/DrawGps.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayTime.h"
#include "sdcard/SdJobs.h"
#include "sdcard/ui/DlgDisk.h"
#include "sdcard/ui/SdProcess.h"
#include "settings/CreateSetup.h"
#include "settings/ui/DlgCreateSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/TabCtrlComplex.h"
#include "skin/DialogLayout.h"
#include "skin/DlgMessage.h"
#include "skin/DropButton.h"
#include "skin/DropListWnd.h"
#include "skin/GdiDraw.h"
#include "skin/ListWnd.h"
#include "skin/SkinButton.h"
#include "skin/SkinScope.h"
#include "skin/SkinSlider.h"
#include "support/AnchorSearch.h"
#include "support/RunModal.h"
#include "support/ScreenGrab.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

namespace {

struct Language {
    const char* name;
    UiLanguage language;
    int countryCode;
};
// The user's languages, and English messages on a Korean system: the Korean system's face with the
// English texts, which run wider in it.
const Language kLanguages[] = {{"en", UiLanguage::English, 1},
                               {"ko", UiLanguage::Korean, 82},
                               {"ja", UiLanguage::Japanese, 81},
                               {"en_on_ko", UiLanguage::English, 82}};

qreal scale()
{
    return qApp->devicePixelRatio();
}

QString scaleName()
{
    return QString("x%1").arg(scale());
}

// The smallest text that stays readable, in pixels at a scale of 1: a caption fitted into its box
// never goes below it.
constexpr int kReadablePx = 11;

// Why a drawn text is too small to read, or empty when it is not: fitted into its box in a font
// below the readable size.
QString tooSmallOf(const DrawnText& t, bool scopeText)
{
    if (t.text.trimmed().isEmpty() || t.fittedFromPx == 0)
        return {};
    // The value panel's figures (five rows in 51 pixels) have a smallest size of their own.
    if (scopeText)
        return {};
    const qreal px = t.font.pixelSize() > 0 ? t.font.pixelSize() : QFontInfo(t.font).pixelSize();
    if (px >= kReadablePx)
        return {};
    return QString("fitted from %1px down to %2px, below the readable %3px")
        .arg(t.fittedFromPx)
        .arg(px)
        .arg(kReadablePx);
}

// Why a drawn text does not fit, or empty when it does. Laid out in its box by its flags, the text's
// advance must stay inside the box and the picture it is drawn on, and so must its ink from the top
// of the highest glyph to the bottom of the lowest: a line box may be taller than the control as
// long as no glyph is cut. Half a pixel is let through: that much of an advance is side bearing.
// In a scrolled view a row may lie partly outside the picture: only its own box counts there.
QRectF neededOf(const DrawnText& t)
{
    const QFontMetricsF metrics(t.font);
    const QRectF laid = metrics.boundingRect(QRectF(t.box), t.flags & ~Qt::TextDontClip, t.text);
    const QRectF ink = metrics.tightBoundingRect(QString(t.text).replace('\n', ' '));
    return QRectF(QPointF(laid.left(), laid.top() + metrics.ascent() + ink.top()),
                  QPointF(laid.right(), laid.bottom() - metrics.descent() + ink.bottom()));
}

QString overflowOf(const DrawnText& t, bool scrolledView)
{
    if (t.text.trimmed().isEmpty())
        return {};
    const QFontMetricsF metrics(t.font);
    const QRectF box(t.box);
    const QRectF needed = neededOf(t);
    const QRectF room = scrolledView ? box : QRectF(QPointF(0, 0), QSizeF(t.device)).intersected(box);
    const qreal slack = 0.5;
    if (room.adjusted(-slack, -slack, slack, slack).contains(needed))
        return {};
    return QString("needs %1x%2 at (%3,%4), has %5x%6 at (%7,%8) in %9x%10, font %11 %12px")
        .arg(needed.width(), 0, 'f', 1)
        .arg(needed.height(), 0, 'f', 1)
        .arg(needed.x(), 0, 'f', 1)
        .arg(needed.y(), 0, 'f', 1)
        .arg(room.width())
        .arg(room.height())
        .arg(room.x())
        .arg(room.y())
        .arg(t.device.width())
        .arg(t.device.height())
        .arg(QFontInfo(t.font).family())
        .arg(t.font.pixelSize());
}

// Why a text drawn on a control lies partly under one of that control's own controls that paints its
// whole ground over it (a caption running under its slider), or empty when none covers it: measured
// against its own box alone, such a text fits. A control that paints nothing of its own (a transparent
// click area over a drawn grid) hides nothing.
QString coveredOf(const DrawnText& t, const QWidget& on)
{
    if (t.text.trimmed().isEmpty())
        return {};
    const qreal slack = 0.5;
    const QRectF needed = neededOf(t).adjusted(slack, slack, -slack, -slack);
    for (const QObject* child : on.children()) {
        const auto* control = qobject_cast<const QWidget*>(child);
        if (!control || !control->isVisible() || control->isWindow() ||
            !(control->testAttribute(Qt::WA_OpaquePaintEvent) || control->autoFillBackground()))
            continue;
        if (const QRectF over = needed.intersected(QRectF(control->geometry())); !over.isEmpty())
            return QString("under %1 from x %2 to %3, y %4 to %5")
                .arg(ControlIdOf(control) ? QString::number(ControlIdOf(control))
                                          : QString::fromLatin1(control->metaObject()->className()))
                .arg(over.left(), 0, 'f', 1)
                .arg(over.right(), 0, 'f', 1)
                .arg(over.top(), 0, 'f', 1)
                .arg(over.bottom(), 0, 'f', 1);
    }
    return {};
}

// Why a text drawn on the volume wedge is crossed by its slope, or empty when it is not: the muting
// label keeps to the corner above the slope, the percentage to the wedge below it, each at least a
// pixel clear of the slope's line. Measured against its own box alone, a text on the line fits, while
// the line and the ground changing under it hide part of it ("100%" read "00%").
QString slopeCrossingOf(const DrawnText& t, const QWidget& wedge)
{
    if (t.text.trimmed().isEmpty())
        return {};
    const QRectF ink = neededOf(t);
    // The slope runs from the bottom-left corner to the top-right one; side() is how far below it a
    // point lies, in pixels across the line.
    const qreal w = wedge.width(), h = wedge.height();
    const auto side = [&](QPointF p) { return (p.y() - (h - h * p.x() / w)) * w / std::hypot(w, h); };
    const qreal clear = 1;
    const qreal topLeft = side(ink.topLeft()), bottomRight = side(ink.bottomRight());
    if (topLeft >= clear || bottomRight <= -clear)
        return {};
    return QString("crossed by the wedge's slope: ink from (%1,%2) to (%3,%4) in %5x%6")
        .arg(ink.left(), 0, 'f', 1)
        .arg(ink.top(), 0, 'f', 1)
        .arg(ink.right(), 0, 'f', 1)
        .arg(ink.bottom(), 0, 'f', 1)
        .arg(w)
        .arg(h);
}

// The pixels a button's caption keeps clear of its one-pixel outline on either side, in the window's
// own pixels (twice as many on the screen at a scale of 2).
constexpr int kCaptionClear = 2;

bool volumeWedge(const QWidget* w)
{
    const auto* slider = dynamic_cast<const CSkinSlider*>(w);
    return slider && slider->m_nMode == SKS_CONTINUOUS;
}

// A skinned button with an outline round its caption (the speed unit and the splitter knob have none).
bool isOutlinedButton(const QWidget* w)
{
    const int id = ControlIdOf(w);
    return dynamic_cast<const CSkinButton*>(w) && id != 184 && id != 165;
}

// Why a button's caption comes closer to its outline than the margin, or empty when it does not: the
// ink of its glyphs from the leftmost to the rightmost, laid out as drawn, against the button's sides.
QString marginOf(const DrawnText& t)
{
    if (t.text.trimmed().isEmpty())
        return {};
    const QFontMetricsF metrics(t.font);
    const QRectF laid = metrics.boundingRect(QRectF(t.box), t.flags & ~Qt::TextDontClip, t.text);
    const QRectF ink = metrics.tightBoundingRect(t.text);
    const qreal left = laid.left() + ink.left();
    const qreal right = laid.left() + ink.right();
    const qreal side = 1 + kCaptionClear;
    const qreal slack = 0.5;
    if (left >= side - slack && right <= t.device.width() - side + slack)
        return {};
    return QString("ink from %1 to %2 in a button %3 wide, under %4px clear of the outline, font %5 %6px")
        .arg(left, 0, 'f', 1)
        .arg(right, 0, 'f', 1)
        .arg(t.device.width())
        .arg(kCaptionClear)
        .arg(QFontInfo(t.font).family())
        .arg(t.font.pixelSize());
}

// The name a control goes by in a report: its id, or its class and the id of the nearest parent
// with one.
QString controlName(const QWidget* w, const QWidget* window)
{
    if (w == window)
        return "window";
    if (const int id = ControlIdOf(w); id != 0)
        return QString::number(id);
    QString name = QString::fromLatin1(w->metaObject()->className());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (const int id = ControlIdOf(p); id != 0)
            return name + " in " + QString::number(id);
    }
    return name;
}

// Collects what overflows over all the windows of one test.
struct TextFitCheck {
    QStringList overflows;
    QStringList elided;
    int measured = 0;

    // A button's caption as drawn whole, for the sizes of a row.
    struct Caption {
        const QWidget* button;
        QString text;
        int px;
        int naturalPx;  // its font's own size
    };

    // Buttons in one font lined up in a row (the same top and height) or a column (the same left and
    // width) draw their whole captions at one size.
    void expectOneSizePerRow(const QList<Caption>& captions, const QString& name)
    {
        const auto same = [](const QRect& a, const QRect& b, bool row) {
            return row ? a.top() == b.top() && a.height() == b.height()
                       : a.left() == b.left() && a.width() == b.width();
        };
        for (bool row : {true, false}) {
            for (const Caption& a : captions) {
                QStringList line;
                bool differs = false;
                for (const Caption& b : captions) {
                    if (b.button->parentWidget() != a.button->parentWidget() || b.naturalPx != a.naturalPx ||
                        !same(a.button->geometry(), b.button->geometry(), row))
                        continue;
                    line << QString("\"%1\" %2px").arg(b.text).arg(b.px);
                    differs = differs || b.px != a.px;
                }
                if (differs)
                    overflows << name + (row ? " row: " : " column: ") + line.join(", ");
            }
        }
    }

    // Paints every shown control of the window alone and measures each text it draws; keeps a
    // picture of the window as name.
    void check(QWidget& window, const QString& name)
    {
        QCoreApplication::processEvents();
        QList<QWidget*> widgets{&window};
        widgets += window.findChildren<QWidget*>();
        QList<Caption> captions;
        for (QWidget* w : widgets) {
            if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
                continue;
            const QString where = name + " " + controlName(w, &window);
            const auto* view = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
            const bool scrolledView = view && view->viewport() == w;
            const DrawnTextObserver before = SetDrawnTextObserver([&](const DrawnText& t) {
                ++measured;
                if (const QString why = tooSmallOf(t, dynamic_cast<const CSkinScope*>(w) != nullptr);
                    !why.isEmpty())
                    overflows << where + " \"" + t.text + "\": " + why;
                if (t.elided)
                    elided << where + " \"" + t.text + "\"";
                else if (const QString why = overflowOf(t, scrolledView); !why.isEmpty())
                    overflows << where + " \"" + t.text + "\": " + why;
                else if (const QString why = coveredOf(t, *w); !why.isEmpty())
                    overflows << where + " \"" + t.text + "\": " + why;
                else if (const QString why = volumeWedge(w) ? slopeCrossingOf(t, *w) : QString();
                         !why.isEmpty())
                    overflows << where + " \"" + t.text + "\": " + why;
                else if (const QString why = isOutlinedButton(w) ? marginOf(t) : QString(); !why.isEmpty())
                    overflows << where + " \"" + t.text + "\": " + why;
                // A text drawn for a screen of 2 at 1 is blurred by the copy that scales it up.
                if (!t.text.trimmed().isEmpty() && t.pixelRatio < scale() - 0.01)
                    overflows << where + QString(" \"%1\": drawn at a pixel ratio of %2 on a screen of %3")
                                             .arg(t.text)
                                             .arg(t.pixelRatio)
                                             .arg(scale());
                if (isOutlinedButton(w) && !t.elided && !t.text.trimmed().isEmpty())
                    captions << Caption{w, t.text, t.font.pixelSize(),
                                        t.fittedFromPx ? t.fittedFromPx : t.font.pixelSize()};
            });
            QPixmap picture(w->size() * scale());
            picture.setDevicePixelRatio(scale());
            w->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
            SetDrawnTextObserver(before);
            if (const auto* edit = qobject_cast<const QLineEdit*>(w))
                checkLineEdit(*edit, where);
        }
        expectOneSizePerRow(captions, name);
        kcvtest::keepPicture(window.grab().toImage(), "textfit/" + name + ".png");
    }

    // A line edit draws its text itself: the whole text must fit the room it lays it out in, or the
    // box scrolls it and cuts its ends. One that offers the whole text in its tooltip counts as
    // shortened on purpose.
    void checkLineEdit(const QLineEdit& edit, const QString& where)
    {
        const QString text = edit.displayText();
        if (text.isEmpty())
            return;
        ++measured;
        QStyleOptionFrame option;
        option.initFrom(&edit);
        option.rect = edit.contentsRect();
        option.lineWidth =
            edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
        const int room = edit.style()
                             ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                             .marginsRemoved(edit.textMargins())
                             .width() -
                         2 * 2;
        const QFontMetricsF metrics(edit.font());
        const qreal needed = metrics.horizontalAdvance(text) + 1 +
                             std::max<qreal>(0, -metrics.minLeftBearing()) +
                             std::max<qreal>(0, -metrics.minRightBearing());
        if (needed <= room)
            return;
        if (edit.toolTip() == text)
            elided << where + " \"" + text + "\"";
        else
            overflows << where + QString(" \"%1\": needs %2 in a line edit of %3, font %4 %5px")
                                     .arg(text)
                                     .arg(needed, 0, 'f', 1)
                                     .arg(room)
                                     .arg(QFontInfo(edit.font()).family())
                                     .arg(QFontInfo(edit.font()).pixelSize());
    }

    void expectAllFit(const QString& what)
    {
        EXPECT_GT(measured, 0) << what.toStdString();
        overflows.removeDuplicates();
        EXPECT_TRUE(overflows.isEmpty())
            << what.toStdString() << ": " << overflows.size() << " texts do not fit:\n"
            << overflows.join('\n').toStdString();
        elided.removeDuplicates();
        if (!elided.isEmpty())
            std::cout << what.toStdString() << ": shortened on purpose:\n"
                      << elided.join('\n').toStdString() << "\n";
    }
};

void useLanguage(const Language& l)
{
    // The pictures stay in the build tree unless the caller keeps them elsewhere.
    if (qEnvironmentVariableIsEmpty("KCV_GRAB_DIR"))
        qputenv("KCV_GRAB_DIR", KCV_BIN_DIR "/../grabs");
    // The scaled run really draws scaled.
    if (const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR"); !factor.isEmpty()) {
        EXPECT_DOUBLE_EQ(scale(), factor.toDouble());
    }
    setUiLanguage(l.language);
    g_CountryCode = l.countryCode;
    SetSkinPalette();
    SetUiFace(l.countryCode);
}

QString prefix(const Language& l)
{
    return QString("%1-%2-").arg(l.name, scaleName());
}

// The widest values the value panel shows, with its row names in the UI language: a record time,
// signed axes and the vector norm.
void showWidestValues(CSkinScope& scope)
{
    QString texts[15];
    for (int c = 0; c < 3; ++c) {
        texts[c * 5 + 0] = "2024-12-28 23:58:59";
        texts[c * 5 + 1] = loadString(QStringLiteral("ValueAxisX")) + "-1024";
        texts[c * 5 + 2] = loadString(QStringLiteral("ValueAxisY")) + "-1024";
        texts[c * 5 + 3] = loadString(QStringLiteral("ValueAxisZ")) + "-1024";
        texts[c * 5 + 4] = loadString(QStringLiteral("ValueVectorNorm")) + "1773";
    }
    scope.SetTexts(texts);
}

// "Playback of:" ends a few pixels before the view radios that follow it on its line.
void expectLabelClearsTheRadios(CKestrovaCarvaultPCPlayerDlg& dlg, const QString& what)
{
    const QString label = loadString(510u);
    qreal end = -1;
    const DrawnTextObserver before = SetDrawnTextObserver([&](const DrawnText& t) {
        if (t.text == label)
            end = t.box.left() + QFontMetricsF(t.font).horizontalAdvance(t.text);
    });
    dlg.GetClientWidget()->grab();
    SetDrawnTextObserver(before);
    const QWidget* radio = dlg.GetDlgItem(257);
    ASSERT_GT(end, 0) << what.toStdString();
    ASSERT_EQ(radio->parentWidget(), dlg.GetClientWidget());
    EXPECT_LE(end + 4, radio->geometry().left()) << what.toStdString();
}

void PrintTo(const Language& l, std::ostream* os)
{
    *os << l.name;
}

class TextFit : public testing::TestWithParam<Language> {};

TEST_P(TextFit, MainWindowPlayingInEachView)
{
    const Language& l = GetParam();
    useLanguage(l);
    TextFitCheck check;
    const QString A = "20240302_140501";
    for (int model : {301, 205, 102}) {
        PlaybackWindow w;
        const bool two = model == 301;
        w.open(model, {(two ? "rec0_" : "drf0_") + A + ".avi", (two ? "rec1_" : "drf1_") + A + ".avi"},
               healthyAvi());
        for (int view : two ? QList<int>{0, 1, 2} : QList<int>{1}) {
            windowState(*w.dlg).panes.SetViewMode(ViewMode(view));
            w.dlg->PlayRecording(0);
            ASSERT_TRUE(g_IsPlaying);
            windowState(*w.dlg).m_bGpsValid = TRUE;
            windowState(*w.dlg).m_strSpeed = "188";
            windowControl<CPlayTime>(*w.dlg, 191)->SetTime(99 * 60000 + 59000, 98 * 60000 + 58000);
            windowControl<CSkinScope>(*w.dlg, 270)->m_nGraphRows = ModelGraphRows(model);
            showWidestValues(*windowControl<CSkinScope>(*w.dlg, 270));
            check.check(*w.dlg, prefix(l) + QString("main-%1-view%2").arg(model).arg(view));
            if (two)
                expectLabelClearsTheRadios(*w.dlg, l.name + QString(" view %1").arg(view));
        }
        // Filling a small laptop's screen.
        const QSize before = w.dlg->size();
        w.dlg->resize(1366, 768);
        QCoreApplication::processEvents();
        check.check(*w.dlg, prefix(l) + QString("main-%1-1366x768").arg(model));
        w.dlg->resize(before);
        QCoreApplication::processEvents();
        // The play speed menus.
        for (CDropListWnd* menu :
             {windowState(*w.dlg).m_pPlaySpeedList, windowState(*w.dlg).m_pTimeLapseSpeedList}) {
            // Shown as the window shows it, on the screen of the test's scale.
            menu->ShowAt(100, 100);
            menu->show();
            check.check(*menu, prefix(l) + QString("speed-menu-%1").arg(model));
            menu->hide();
        }
        // The list under each filter its header cycles through.
        for (int filter = 0; filter < 5; ++filter) {
            w.dlg->CycleListFilter();
            check.check(*w.list(), prefix(l) + QString("list-%1-filter%2").arg(model).arg(filter));
        }
        // The texts the video panes show without a recording.
        for (int state = 0; state < 6; ++state) {
            windowControl<CPlayWindowEmpty>(*w.dlg, 194)->m_nState = state;
            windowControl<CPlayWindowEmpty>(*w.dlg, 194)->show();
            windowControl<CPlayWindow>(*w.dlg, 192)->hide();
            check.check(*windowControl<CPlayWindowEmpty>(*w.dlg, 194),
                        prefix(l) + QString("placeholder-%1").arg(state));
        }
    }
    check.expectAllFit(l.name);
}

// The settings dialog of every model on every page, its tab made current in turn, with the lists of
// the page's drop-down buttons opened.
// The window's smallest size is computed from its anchors; it is the size a search one pixel at a
// time finds, with the buttons as wide as each language's captions make them, with the map panel
// shown and hidden.
TEST_P(TextFit, MainWindowMinimumSizeIsTheSearchedOne)
{
    const Language& l = GetParam();
    useLanguage(l);
    PlaybackWindow w;
    const int ids[LR_COUNT] = {184, 279, 100, 166, 178, 135};
    for (int toggle : {0, 1}) {
        AnchorLayoutState state;
        state.listMapToggle = toggle;
        const CAnchorLayout& layout = windowState(*w.dlg).m_Layout;
        ASSERT_GT(layout.Anchors().size(), 30u);
        const SIZE least = layout.MinimumClientSize(state, ids);
        const SIZE searched = kcvtest::searchedMinimumClientSize(layout, state, ids);
        EXPECT_EQ(least.cx, searched.cx) << l.name << " map " << toggle;
        EXPECT_EQ(least.cy, searched.cy) << l.name << " map " << toggle;
    }
}

TEST_P(TextFit, SettingsPagesOfEveryModel)
{
    const Language& l = GetParam();
    useLanguage(l);
    TextFitCheck check;
    // Each model by the create-settings button that makes its card.
    const std::pair<int, UINT> models[] = {{101, 158}, {102, 163}, {201, 150},  {202, 151},  {203, 152},
                                           {204, 154}, {205, 155}, {206, 156},  {207, 149},  {301, 159},
                                           {302, 153}, {303, 157}, {304, 1021}, {305, 1191}, {306, 1190}};
    for (const auto& [code, button] : models) {
        kcvtest::TempDir card;
        ASSERT_TRUE(CreateSetupFile(card.path(), button).ok) << code;
        ASSERT_EQ(g_ModelCode, code);
        CDlgOption dialog;
        kcvtest::runModal(dialog, [&] {
            TabCtrlComplex* tabs = dialog.TabCtrl();
            EXPECT_GE(tabs->GetItemCount(), 3) << code;
            for (int i = 0; i < tabs->GetItemCount(); ++i) {
                tabs->SetCurSel(i);
                const QString page = prefix(l) + QString("settings-%1-page%2").arg(code).arg(i);
                check.check(dialog, page);
                for (QWidget* child : tabs->GetItemPage(i)->findChildren<QWidget*>()) {
                    auto* drop = dynamic_cast<CDropButton*>(child);
                    if (!drop || !drop->isVisible() || !drop->m_pPopup)
                        continue;
                    drop->OpenList();
                    check.check(*drop->m_pPopup, page + QString("-list%1").arg(drop->GetDlgCtrlID()));
                    drop->m_pPopup->hide();
                }
            }
            dialog.EndDialog(IDCANCEL);
        });
    }
    check.expectAllFit(l.name);
}

TEST_P(TextFit, EveryOtherDialog)
{
    const Language& l = GetParam();
    useLanguage(l);
    TextFitCheck check;
    kcvtest::TempDir card;
    QDir().mkpath(card.file("Setup"));
    g_CardRoot = card.path() + "/";
    g_ModelCode = 304;
    const auto shown = [&](CDialogEx& dialog, const QString& name) {
        kcvtest::runModal(dialog, [&] {
            check.check(dialog, prefix(l) + name);
            dialog.EndDialog(IDCANCEL);
        });
    };
    {
        CDlgCreateSetup dialog;
        dialog.SetTargetRoot(card.path());
        shown(dialog, "create-settings");
    }
    {
        CDlgAdjustment dialog;
        shown(dialog, "brightness");
    }
    {
        CDlgRotate1CH dialog;
        shown(dialog, "rotate");
    }
    {
        CDlgCopy dialog;
        shown(dialog, "copy");
    }
    {
        CAboutDlg dialog;
        shown(dialog, "about");
    }
    {
        CDlgPreviewEX dialog;
        shown(dialog, "user-image");
    }
    {
        CDlgImageConverter dialog;
        dialog.m_outputPath = card.file("picture.bmp");
        shown(dialog, "picture");
    }
    {
        // A file without messages: the editor gives it its two default rows and opens a new one.
        card.write("Setup/led.ksv", QByteArray("\0\x41\0", 3));
        CDlgled dialog;
        dialog.m_setupFolder = card.path() + "/Setup/";
        dialog.m_glyphFolder = QStringLiteral(KCV_BIN_DIR "/plugins/led/");
        kcvtest::runModal(dialog, [&] {
            check.check(dialog, prefix(l) + "led");
            // A default row: its name, the program's own text, in the name box.
            const QRect row = dialog.m_list->visualItemRect(dialog.m_list->item(0, 0));
            QTest::mouseClick(dialog.m_list->viewport(), Qt::LeftButton, {}, row.center());
            QCoreApplication::processEvents();
            EXPECT_EQ(dialog.m_name->text(), dialog.m_list->GetItemText(0, 1));
            check.check(dialog, prefix(l) + "led-default-row");
            dialog.EndDialog(IDCANCEL);
        });
    }
    {
        CDlgDisk dialog;
        dialog.m_root = card.path() + "/";
        shown(dialog, "sd-card");
    }
    for (int job : {SD_JOB_ZERO_FILL, SD_JOB_READ_TEST, SD_JOB_CHKDSK}) {
        g_SdJobMode = job;
        CSdProcess dialog;
        shown(dialog, QString("sd-job-%1").arg(job));
    }
    // The longest message the player shows about a card, and messages that name folders: a save
    // folder whose name has no blanks is wider than a line and breaks inside itself.
    const QString longFolder = "/home/user/Desktop/VU-VOVEREVO_Recordings_Of_The_Whole_Summer_2024/Capture/";
    const std::pair<const char*, QString> messages[] = {
        {"message", loadString(651).replace("%s", "KCV-5100FHD").replace("%d", "10")},
        {"message-capture", loadString("CaptureSavedIn").arg(longFolder)},
        {"message-repair", loadString("RepairOriginalMoved").arg(longFolder + "Original")},
        {"message-repair-no-room",
         loadString("RepairNoRoomDesktop")
             .arg("/media/user/KCV_CARD/Drive/F/rec0_20240302_140501.avi", longFolder)},
        {"message-model", loadString("ModelNoFirmware").arg("KCV-2300HD").arg(300).arg(129).arg("1.0.0")},
        {"message-card-busy", loadString("CardBusy")},
    };
    for (const auto& [name, text] : messages) {
        CDlgMessage box(nullptr, DlgMessageOptions{});
        box.SetMessage(MBT_OK, text);
        // Shown without its modal run, which the tests' hooks answer without a window.
        box.show();
        check.check(box, prefix(l) + name);
        box.close();
    }
    check.expectAllFit(l.name);
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
