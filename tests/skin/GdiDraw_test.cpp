#include "skin/GdiDraw.h"
#include "skin/DialogLayout.h"
#include "skin/OffscreenImage.h"

#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <string>

namespace {

// Which pixels differ from the background, as rows of '#' and '.'.
QStringList ink(const QImage& img, QRgb background)
{
    QStringList rows;
    for (int y = 0; y < img.height(); ++y) {
        QString row;
        for (int x = 0; x < img.width(); ++x)
            row += img.pixel(x, y) == background ? '.' : '#';
        rows << row;
    }
    return rows;
}

QRect inkBounds(const QImage& img, QRgb background)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                r |= QRect(x, y, 1, 1);
    return r;
}

// What DrawText hands the observer when it breaks text into the box of the given size.
QList<DrawnText> drawnWordBroken(QPainter& painter, const QString& text, int width, int height)
{
    QList<DrawnText> drawn;
    const DrawnTextObserver before = SetDrawnTextObserver([&](const DrawnText& t) { drawn << t; });
    RECT box{0, 0, width, height};
    DrawText(painter, text, box, DT_WORDBREAK);
    SetDrawnTextObserver(before);
    return drawn;
}

// The lines the drawing lays a paragraph out in at the given width, without the break opportunities
// and word joiners DrawText adds; widest: the widest line's natural width.
QStringList laidOutLines(const QString& paragraph, const QFont& font, int width, qreal* widest = nullptr)
{
    QStringList lines;
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (widest)
            *widest = std::max(*widest, line.naturalTextWidth());
        lines
            << paragraph.mid(line.textStart(), line.textLength()).remove(QChar(0x200B)).remove(QChar(0x2060));
    }
    layout.endLayout();
    return lines;
}

// The same for the last paragraph of a drawn text.
QStringList laidOutLines(const DrawnText& drawn, int width)
{
    return laidOutLines(drawn.text.section('\n', -1), drawn.font, width);
}

}  // namespace

TEST(GdiDraw, ShapesLeaveRightAndBottomOut)
{
    const RECT rc{1, 1, 5, 4};
    const QStringList box = {"......", ".####.", ".####.", ".####.", "......"};
    {
        OffscreenImage dc(6, 5, 0, 1);
        FillSolidRect(dc.painter(), rc, RGB(255, 0, 0));
        EXPECT_EQ(ink(dc.pixels(), qRgb(0, 0, 0)), box);
    }
    {
        OffscreenImage dc(6, 5, 0, 1);
        GdiRectangle(dc.painter(), rc, RGB(255, 255, 255), RGB(0, 0, 255));
        const QImage& img = dc.pixels();
        EXPECT_EQ(ink(img, qRgb(0, 0, 0)), box);
        EXPECT_EQ(img.pixel(1, 1), qRgb(255, 255, 255));  // outline on the edge pixels
        EXPECT_EQ(img.pixel(4, 3), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(2, 2), qRgb(0, 0, 255));  // brush inside
    }
    {
        OffscreenImage dc(12, 12, 0, 1);
        GdiEllipse(dc.painter(), RECT{1, 1, 11, 11}, RGB(255, 255, 255), RGB(255, 255, 255));
        EXPECT_EQ(inkBounds(dc.pixels(), qRgb(0, 0, 0)), QRect(1, 1, 10, 10));
    }
    {
        OffscreenImage dc(8, 8, 0, 1);
        const POINT tri[] = {{1, 1}, {6, 1}, {1, 6}};
        GdiPolygon(dc.painter(), tri, 3, RGB(255, 255, 255), RGB(255, 255, 255));
        EXPECT_EQ(inkBounds(dc.pixels(), qRgb(0, 0, 0)), QRect(1, 1, 6, 6));  // through the points
    }
}

TEST(GdiDraw, TextFlagsPlaceTheText)
{
    const QFont font = CreateSkinFont(15, 400, "DejaVu Sans");
    const auto draw = [&](UINT flags) {
        OffscreenImage dc(120, 40, 0, 1);
        dc.painter().setFont(font);
        dc.painter().setPen(Qt::white);
        RECT rc{0, 0, 120, 40};
        DrawText(dc.painter(), "Wim", rc, flags);
        return inkBounds(dc.pixels(), qRgb(0, 0, 0));
    };
    const QRect left = draw(DT_LEFT | DT_SINGLELINE);
    const QRect right = draw(DT_RIGHT | DT_SINGLELINE);
    const QRect centred = draw(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const QRect vcentreMultiline = draw(DT_CENTER | DT_VCENTER);
    EXPECT_LT(left.left(), 3);
    EXPECT_GT(right.right(), 115);
    EXPECT_NEAR(centred.center().x(), 60, 3);
    EXPECT_NEAR(centred.center().y(), 20, 3);
    EXPECT_LT(vcentreMultiline.top(), left.top() + 1);  // DT_VCENTER needs DT_SINGLELINE

    OffscreenImage dc(10, 10, 0, 1);
    dc.painter().setFont(font);
    RECT calc{5, 5, 6, 6};
    const int h = DrawText(dc.painter(), "Wim", calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.left, 5);
    EXPECT_GT(calc.Width(), 15);
    EXPECT_EQ(calc.Height(), h);
    RECT wrapped{0, 0, 60, 0};
    const int hw = DrawText(dc.painter(), "one two three four five", wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_LE(wrapped.Width(), 60);
    EXPECT_GT(hw, 2 * h);

    // Lines break between words only, never after a hyphen: the name stays whole on a line of its
    // own, wider than the lines it would have made once broken.
    const QFontMetrics metrics(font);
    const int whole = metrics.horizontalAdvance("VU-VOVEREVO");
    RECT named{0, 0, whole + 2, 0};
    DrawText(dc.painter(), "saved in VU-VOVEREVO folder", named, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(named.Width(), whole);
}

// A word wider than its line (a folder path without blanks) breaks inside itself at the line's end:
// every line stays inside the box and every character is drawn. Words that fit keep to whole-word
// breaks.
TEST(GdiDraw, AWordWiderThanTheLineBreaksInsideIt)
{
    const QFont font = CreateSkinFont(-15, 400, "DejaVu Sans");
    const QFontMetrics metrics(font);
    OffscreenImage dc(300, 200, 0, 1);
    dc.painter().setFont(font);
    const QString path = "/media/user/KCV_CARD_0123456789/VU-VOVEREVO/Capture/";
    struct Case {
        QString text;
        int width;
        int lines;  // at least
    } const cases[] = {
        {path, metrics.horizontalAdvance(path) / 2, 2},
        {"Saved in this folder:\n" + path, metrics.horizontalAdvance(path) / 3, 4},
        {"short words only", metrics.horizontalAdvance("short words") + 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        RECT calc{0, 0, c.width, 0};
        const int h = DrawText(dc.painter(), c.text, calc, DT_CALCRECT | DT_WORDBREAK);
        EXPECT_LE(calc.Width(), c.width);
        EXPECT_GE(h, c.lines * metrics.lineSpacing() - 1);

        const QList<DrawnText> drawn = drawnWordBroken(dc.painter(), c.text, c.width, 200);
        ASSERT_EQ(drawn.size(), 1);
        const QRect laid =
            QFontMetrics(drawn[0].font).boundingRect(drawn[0].box, drawn[0].flags, drawn[0].text);
        EXPECT_LE(laid.width(), c.width);
        EXPECT_EQ(QString(drawn[0].text).remove(QChar(0x200B)).remove(QChar(0x2060)), c.text);
        // Only a word too wide for the line gets places to break.
        EXPECT_EQ(drawn[0].text.contains(QChar(0x200B)), c.text.contains(path));
    }
}

// A path too wide for its line breaks after a "/" before it breaks inside a name: each line but the
// last ends with a separator, as long as every folder's name fits a line.
TEST(GdiDraw, APathBreaksAfterItsSeparators)
{
    const QFont font = CreateSkinFont(-15, 400, "DejaVu Sans");
    const QFontMetrics metrics(font);
    OffscreenImage dc(400, 300, 0, 1);
    dc.painter().setFont(font);
    const QString path = "/root/Desktop/VU-VOVEREVO/Capture/";
    const QString said = "The capture was saved in this folder:\n";
    const struct {
        QString text;
        int width;
    } cases[] = {
        {path, metrics.horizontalAdvance("/root/Desktop/VU-VOVEREVO/Cap")},
        {path, metrics.horizontalAdvance("VU-VOVEREVO/") + 2},
        {said + path, metrics.horizontalAdvance("saved in this folder:")},
        {said + "/media/user/KCV_CARD_0123456789/VU-VOVEREVO/Capture/",
         metrics.horizontalAdvance("KCV_CARD_0123456789/") + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QList<DrawnText> drawn = drawnWordBroken(dc.painter(), c.text, c.width, 300);
        ASSERT_EQ(drawn.size(), 1);
        // The path's lines as the drawing lays out its last paragraph.
        const QStringList pathLines = laidOutLines(drawn[0], c.width);
        ASSERT_GE(pathLines.size(), 2);
        for (qsizetype i = 0; i + 1 < pathLines.size(); ++i)
            EXPECT_TRUE(pathLines[i].endsWith('/')) << pathLines.join(" | ").toStdString();
        EXPECT_EQ(pathLines.join(""), c.text.section('\n', -1));
    }
}

// A file name with dots (a library's "libvlc.so.5", a version "1.2.3") stays on one line wherever the
// line is wide enough for it: the line breaks before it rather than after one of its dots. Alone or at
// the end of a path, in English and Japanese, in every width from the name's own up.
TEST(GdiDraw, AFileNameWithDotsStaysWholeWhereTheLineAllows)
{
    const QFont font = CreateSkinFont(-15, 400, "DejaVu Sans");
    const QFontMetrics metrics(font);
    OffscreenImage dc(600, 400, 0, 1);
    dc.painter().setFont(font);
    const struct {
        QString text;
        QString name;
    } cases[] = {
        {"The media engine cannot be loaded: its library libvlc.so.5 is missing.", "libvlc.so.5"},
        {"Its library /usr/lib/x86_64-linux-gnu/libvlc.so.5 is missing or damaged.", "libvlc.so.5"},
        {QString::fromUtf8("ライブラリ libvlc.so.5 がないか壊れています。"), "libvlc.so.5"},
        {"Version 1.2.3 of the program is ready.", "1.2.3"},
    };
    for (const auto& c : cases) {
        for (int width = metrics.horizontalAdvance(c.name) + 1; width < metrics.horizontalAdvance(c.text);
             width += 3) {
            SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(width));
            const QList<DrawnText> drawn = drawnWordBroken(dc.painter(), c.text, width, 400);
            ASSERT_EQ(drawn.size(), 1);
            const QStringList lines = laidOutLines(drawn[0], width);
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
                return l.contains(c.name);
            })) << lines.join(" | ").toStdString();
        }
    }
}

// Word-broken text follows the Unicode line-breaking rules in Japanese, Korean and English: in widths
// from three characters up (every other pixel), no line begins with closing punctuation, "!", "?",
// small kana or the prolonged sound mark, every line stays inside the box, and every character is
// drawn once. Korean
// and English break between words while each word fits a line; a word or path wider than the line
// still breaks inside it.
TEST(GdiDraw, LinesBreakByTheUnicodeLineBreakingRules)
{
    const QString mayNotBegin = QString::fromUtf8(
        "\u3002\u3001\u300D\u300F\uFF09\uFF01\uFF1F)]}!?.,:;"
        "\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E"
        "\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30FC");
    const struct {
        const char* language;
        QString face;
        QString text;
        bool wordsStayWhole;  // while each fits a line
    } cases[] = {
        {"ja", "IPAGothic", QString::fromUtf8("インストールする新しいバージョンはありません。"), false},
        {"ja", "IPAGothic",
         QString::fromUtf8("「ちょっと」待ってください！ファイル（録画）をコピーしました。よろしいですか？"),
         false},
        {"ja", "IPAGothic",
         QString::fromUtf8(
             "キャプチャーを保存しました:\n/home/user/Desktop/VU-VOVEREVO_Recordings_2024/Capture/"),
         false},
        {"ja", "IPAGothic",
         QString::fromUtf8("フォーマット中: 99% 進行中です。SDカードを取り外さないでください。"), false},
        {"ko", "NanumGothic", QString::fromUtf8("설치할 새 버전이 없습니다."), true},
        {"ko", "NanumGothic",
         QString::fromUtf8(
             "포맷하면 SD 카드에 저장된 모든 데이터가 삭제됩니다. (4G 메모리 카드 기준 약 10분)"),
         true},
        {"en", "DejaVu Sans", "There is no newer version to install.", true},
        {"en", "DejaVu Sans", "Format failed (error 5)! Try again, or format the card on the camera.", true},
        {"en", "DejaVu Sans", "Saved in VU-VOVEREVO_Recordings_Of_The_Whole_Summer_2024, the folder.", true},
        {"en", "DejaVu Sans",
         "The capture was saved in this folder:\n/media/user/KCV_CARD_0123456789/Capture/", true},
    };
    OffscreenImage dc(800, 600, 0, 1);
    for (const auto& c : cases) {
        const QFont font = CreateSkinFont(-15, 400, c.face);
        const QFontMetricsF metrics(font);
        dc.painter().setFont(font);
        qreal widest = 0;
        for (const QChar ch : c.text)
            widest = std::max(widest, metrics.horizontalAdvance(ch));
        qreal widestWord = 0;
        for (const QString& word : QString(c.text).replace('\n', ' ').split(' ', Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
        const int full = int(metrics.horizontalAdvance(c.text)) + 2;
        for (int width = int(3 * widest) + 1; width <= full; width += 2) {
            const QString what = QString("%1 \"%2\" in %3px").arg(c.language, c.text).arg(width);
            SCOPED_TRACE(what.toStdString());
            const QList<DrawnText> drawn = drawnWordBroken(dc.painter(), c.text, width, 600);
            ASSERT_EQ(drawn.size(), 1);
            // The lines as the drawing lays out each paragraph.
            QStringList lines;
            for (const QString& paragraph : drawn[0].text.split('\n')) {
                qreal widest = 0;
                lines << laidOutLines(paragraph, drawn[0].font, width, &widest);
                EXPECT_LE(widest, width + 0.5);
                lines.last() += '\n';
            }
            QString joined = lines.join("");
            joined.chop(1);
            ASSERT_EQ(joined, c.text) << lines.join('|').toStdString();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QString line = lines[i].trimmed();
                EXPECT_FALSE(!line.isEmpty() && mayNotBegin.contains(line.front()))
                    << lines.join('|').toStdString();
                // A line that ends inside a word began a word too long for the line.
                if (c.wordsStayWhole && width >= widestWord + 1 && !lines[i - 1].endsWith('\n') &&
                    !lines[i - 1].endsWith(' '))
                    ADD_FAILURE() << "broken inside a word: " << lines.join('|').toStdString();
            }
        }
    }
}

// A text too wide for its box is drawn smaller, down to the floor; past the floor it ends in "…" in
// the largest size its box's height takes. Every text drawn reaches the observer as shown, in the
// font it was drawn with.
TEST(GdiDraw, FittedTextStepsDownThenElides)
{
    QList<DrawnText> drawn;
    const DrawnTextObserver before = SetDrawnTextObserver([&](const DrawnText& t) { drawn << t; });
    const QFont font = CreateSkinFont(-20, 400, "DejaVu Sans");
    const QString text = "Impact Sensitivity";
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    struct Case {
        int width;
        bool whole;
        bool smaller;
    } const cases[] = {
        {natural + 4, true, false},
        {natural * 4 / 5, true, true},
        {natural / 3, false, false},
    };
    for (const Case& c : cases) {
        drawn.clear();
        OffscreenImage dc(c.width, 40, 0, 1);
        dc.painter().setFont(font);
        const RECT rc{0, 0, c.width, 40};
        EXPECT_EQ(DrawFittedText(dc.painter(), text, rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE, 10), c.whole)
            << c.width;
        ASSERT_EQ(drawn.size(), 1);
        EXPECT_EQ(drawn[0].elided, !c.whole);
        EXPECT_EQ(drawn[0].text == text, c.whole) << drawn[0].text.toStdString();
        EXPECT_EQ(drawn[0].font.pixelSize() < 20, c.smaller);
        EXPECT_GE(drawn[0].font.pixelSize(), 10);
        EXPECT_EQ(drawn[0].box, QRect(0, 0, c.width, 40));
        EXPECT_EQ(drawn[0].device, QSize(c.width, 40));
        if (c.whole) {
            EXPECT_TRUE(TextFitsBox(drawn[0].font, text, rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE));
        } else {
            EXPECT_TRUE(drawn[0].text.endsWith(QChar(0x2026)));
        }
        EXPECT_EQ(dc.painter().font(), font);  // the caller's font is left as it was
    }
    // Too low for the ink of its glyphs at its size, a text is drawn smaller also when it ends in "…".
    {
        drawn.clear();
        OffscreenImage dc(60, 14, 0, 1);
        dc.painter().setFont(font);
        EXPECT_FALSE(
            DrawFittedText(dc.painter(), text, RECT{0, 0, 60, 14}, DT_LEFT | DT_VCENTER | DT_SINGLELINE, 10));
        ASSERT_EQ(drawn.size(), 1);
        EXPECT_TRUE(drawn[0].elided);
        EXPECT_LT(drawn[0].font.pixelSize(), 20);
    }
    // Too low for the ink of its glyphs, a text does not fit however narrow it is.
    EXPECT_FALSE(TextFitsBox(font, "Wg", RECT{0, 0, 200, 8}, DT_LEFT | DT_VCENTER | DT_SINGLELINE));
    EXPECT_TRUE(TextFitsBox(font, "Wg", RECT{0, 0, 200, 30}, DT_LEFT | DT_VCENTER | DT_SINGLELINE));
    SetDrawnTextObserver(before);
}

// A text measured once for many boxes is judged as one laid out in each box: its line's width is
// the same in every box, and its ink against the box's height.
TEST(GdiDraw, ATextMeasuredOnceFitsTheBoxesItFitsLaidOutInEach)
{
    const auto laidOutFits = [](const QFont& font, const QString& text, const RECT& rc, Qt::Alignment align) {
        const QFontMetricsF metrics(font);
        const qreal width = rc.right - rc.left;
        const qreal height = rc.bottom - rc.top;
        const QString shown = DrawTextShownText(text, 0);
        if (metrics.boundingRect(QRectF(0, 0, width, height), int(align) | Qt::TextSingleLine, shown)
                .width() > width + 0.5)
            return false;
        const QRectF ink = metrics.tightBoundingRect(shown);
        const qreal baseline = metrics.ascent() + (height - metrics.ascent() - metrics.descent()) / 2;
        return baseline + ink.top() >= -0.5 && baseline + ink.bottom() <= height + 0.5;
    };
    const struct {
        UINT format;
        Qt::Alignment align;
    } formats[] = {{DT_CENTER | DT_VCENTER | DT_SINGLELINE, Qt::AlignHCenter | Qt::AlignVCenter},
                   {DT_LEFT | DT_VCENTER | DT_SINGLELINE, Qt::AlignLeft | Qt::AlignVCenter}};
    for (const char* face : {"Times New Roman", "Verdana"}) {
        for (int px : {10, 15, 22}) {
            QFont font(face);
            font.setPixelSize(px);
            for (const QString& text :
                 {QString("Play"), QString("&Copy"), QString("Impact Sensitivity"),
                  QString::fromUtf8("\xEC\x9E\xAC\xEC\x83\x9D \xEB\xAA\xA9\xEB\xA1\x9D")}) {
                for (const auto& f : formats) {
                    const TextBoxFit fit(font, text, f.format);
                    int changes = 0;
                    bool last = false;
                    for (int w = 0; w <= 320; ++w) {
                        for (int h : {8, 16, 40}) {
                            const RECT rc{3, 2, 3 + w, 2 + h};
                            const bool fits = laidOutFits(font, text, rc, f.align);
                            EXPECT_EQ(fit.fits(rc), fits)
                                << face << " " << px << " " << text.toStdString() << " " << w << "x" << h;
                            EXPECT_EQ(TextFitsBox(font, text, rc, f.format), fits);
                            if (h == 40 && fits != last) {
                                ++changes;
                                last = fits;
                            }
                        }
                    }
                    // Every text comes to fit a tall box somewhere in the widths tried.
                    EXPECT_EQ(changes, 1) << face << " " << px << " " << text.toStdString();
                }
            }
        }
    }
}

TEST(GdiDraw, AmpersandIsAPrefixUnlessNoPrefix)
{
    struct Case {
        const char* text;
        UINT format;
        const char* shown;
    } const cases[] = {
        {"2ch (Front && Rear)", DT_SINGLELINE, "2ch (Front & Rear)"},
        {"a&b", DT_SINGLELINE, "ab"},
        {"end&", DT_SINGLELINE, "end"},
        {"&&&", DT_SINGLELINE, "&"},
        {"&&&&", 0, "&&"},
        {"plain", 0, "plain"},
        {"a&b && c", DT_NOPREFIX, "a&b && c"},
        {"&", DT_NOPREFIX | DT_SINGLELINE, "&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawTextShownText(c.text, c.format), c.shown) << c.text;

    // Measured and drawn as shown: "&&" is as wide as one "&".
    OffscreenImage dc(10, 10, 0, 1);
    dc.painter().setFont(CreateSkinFont(15, 400, "DejaVu Sans"));
    RECT doubled{0, 0, 1, 1};
    RECT single{0, 0, 1, 1};
    RECT raw{0, 0, 1, 1};
    DrawText(dc.painter(), "A && B", doubled, DT_CALCRECT | DT_SINGLELINE);
    DrawText(dc.painter(), "A & B", single, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    DrawText(dc.painter(), "A && B", raw, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(doubled.Width(), single.Width());
    EXPECT_GT(raw.Width(), single.Width());
}

TEST(GdiDraw, FontHeightsFollowTheLogfontRules)
{
    for (int height : {15, 18, 25}) {
        const QFontMetricsF fm(CreateSkinFont(height, 400, "DejaVu Sans"));
        EXPECT_NEAR(fm.ascent() + fm.descent(), height, 1.0) << height;
    }
    EXPECT_EQ(CreateSkinFont(-12, 0, "DejaVu Sans").pixelSize(), 12);
    EXPECT_EQ(CreateSkinFont(15, 0, "DejaVu Sans").weight(), QFont::Normal);
    EXPECT_EQ(CreateSkinFont(20, 600, "DejaVu Sans").weight(), QFont::DemiBold);
    EXPECT_EQ(CreateSkinFont(25, 100, "DejaVu Sans").weight(), QFont::Thin);
}

TEST(DialogLayout, UnitsToPixelsAndControlLookup)
{
    EXPECT_EQ(MapDialogRect(RECT{0, 0, 224, 125}), (RECT{0, 0, 336, 203}));
    EXPECT_EQ(DialogControlRect(7, 106, 68, 15), (RECT{11, 172, 113, 197}));
    EXPECT_EQ(MulDiv(5, 6, 4), 8);  // halves round away from zero
    EXPECT_EQ(MulDiv(-5, 6, 4), -8);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);

    QWidget top;
    auto* panel = new CWnd(&top);
    auto* control = new CWnd(panel);
    control->SetDlgCtrlID(181);
    EXPECT_EQ(GetDlgItem(&top, 181), control);
    EXPECT_EQ(ControlIdOf(control), 181);
    EXPECT_EQ(GetDlgItem(&top, 180), nullptr);
    EXPECT_EQ(GetDlgItem(nullptr, 181), nullptr);
}
