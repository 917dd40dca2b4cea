#include "telemetry/ui/DataParser.h"

#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"
#include "skin/SkinCodes.h"
#include "skin/SkinPalette.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

namespace {

using kcvtest::MessageRecorder;

struct FakePanel : TelemetryHost {
    bool motionEdit = false;
    QList<QStringList> texts;
    bool motionEditActive() const override { return motionEdit; }
    bool mouseInsideGraph() const override { return true; }
    void SetTexts(const QString (&t)[15]) override { texts.append(QStringList(std::begin(t), std::end(t))); }
};

// A graph of the given size in a recorder that takes its seek requests.
struct Graph {
    MessageRecorder parent;
    CDataParser* graph;
    FakePanel panel;

    Graph(int w, int h)
    {
        SetSkinPalette();
        graph = new CDataParser(&parent, 187);
        graph->setGeometry(0, 0, w, h);
        graph->setHost(&panel);
        parent.resize(w + 10, h + 10);
        parent.show();
        QCoreApplication::processEvents();
    }
    // Integer samples of the usual layout; every one flat at value unless set otherwise.
    void sensors(int n, int value = 0)
    {
        graph->m_sensorSamples.assign(size_t(n + 1), SensorSample{0, value, value, value, 0});
        g_SensorSampleCount = n;
        graph->m_loaded = 1;
    }
    QList<qint64> seeks() const
    {
        QList<qint64> out;
        for (const auto& m : parent.withCode(WM_USER))
            if (m.wParam == SN_GRAPH_SEEK)
                out << qint64(m.lParam);
        return out;
    }
    QRgb at(const QImage& image, int x, int y) const { return image.pixel(x, y); }
};

QRgb rgb(COLORREF c)
{
    return toQColor(c).rgb();
}

TEST(DataParserPaint, FrameCentreLineCursorOnBlack)
{
    Graph g(100, 60);
    g.graph->m_cursorX = 50;
    const QImage image = g.graph->Render();
    EXPECT_EQ(image.pixel(0, 0), rgb(g_ColorText));
    EXPECT_EQ(image.pixel(99, 59), rgb(g_ColorText));
    EXPECT_EQ(image.pixel(20, 30), rgb(g_ColorText));  // centre line at H / 2
    EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(49, 10), rgb(g_ColorAccent));
    EXPECT_EQ(image.pixel(50, 10), rgb(g_ColorAccent));
    EXPECT_EQ(image.pixel(51, 10), qRgb(0, 0, 0));
    // Not loaded: no traces even with samples.
    g.sensors(10, 1000);
    g.graph->m_loaded = 0;
    EXPECT_EQ(g.graph->Render().pixel(20, 45), qRgb(0, 0, 0));
}

TEST(DataParserPaint, IntegerTracesClampAndBars)
{
    // W = 1000, n = 500: columns 2 and 3 both show sample 1, so a flagged sample 1 bars both.
    {
        Graph g(1000, 200);
        g.sensors(500);
        g.graph->m_sensorSamples[1].event = 1;
        g.graph->m_cursorX = -10;
        const QImage image = g.graph->Render();
        for (int x : {-4 + 2, 2 + 3, 3 + 3})
            EXPECT_EQ(image.pixel(std::max(x, 0), 50), rgb(g_ColorGraphMarker)) << x;
        EXPECT_EQ(image.pixel(3 + 4, 50), qRgb(0, 0, 0));
    }
    // W = 100, n = 1000: a flagged sample skipped between columns 5 and 6 bars x - 4 .. x + 6 of 6.
    {
        Graph g(100, 200);
        g.sensors(1000);
        g.graph->m_sensorSamples[55].event = 1;
        g.graph->m_cursorX = -10;
        const QImage image = g.graph->Render();
        EXPECT_EQ(image.pixel(2, 50), rgb(g_ColorGraphMarker));
        EXPECT_EQ(image.pixel(11, 50), rgb(g_ColorGraphMarker));
        EXPECT_EQ(image.pixel(12, 50), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(1, 50), qRgb(0, 0, 0));
    }
    // X = 5000 is drawn at the 2048 limit (y = H / 2 + trunc(2048 * 200 / 4096) = 200) and the next
    // stroke starts from there: both strokes of column 50 and 51 meet at x = 50 below y = 150, where an
    // unclamped value (y 344) would leave x = 50 empty.
    {
        Graph g(100, 200);
        g.sensors(100);
        g.graph->m_sensorSamples[50].x = 5000;
        g.graph->m_cursorX = -10;
        const QImage image = g.graph->Render();
        EXPECT_EQ(image.pixel(50, 180), rgb(g_ColorGraph1));
        EXPECT_EQ(image.pixel(51, 180), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(49, 180), qRgb(0, 0, 0));
        // Flat Z at 0 draws over the centre line.
        EXPECT_EQ(image.pixel(20, 100), rgb(g_ColorGraph3));
    }
}

TEST(DataParserPaint, FloatSamplesAreVerticalStrokesInTheirColumn)
{
    // A code-101 sample with X = 0.5 g on a graph 200 high lies 24 pixels below the centre line.
    Graph g(100, 200);
    g.graph->LoadMp4Udta("/nonexistent", 101);  // the float series' layout
    g.graph->m_floatSamples.assign(51, FloatSensorSample{0.5f, 0.0f, 0.0f, 0});
    g_SensorSampleCount = 50;
    g.graph->m_loaded = 1;
    g.graph->m_cursorX = -10;
    const QImage image = g.graph->Render();
    // Column 2 strokes from the centre down to 124, its end pixel left out; a flat series draws nothing
    // in the columns after.
    EXPECT_EQ(image.pixel(2, 110), rgb(g_ColorGraph1));
    EXPECT_EQ(image.pixel(2, 123), rgb(g_ColorGraph1));
    EXPECT_EQ(image.pixel(2, 124), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(50, 110), qRgb(0, 0, 0));
}

TEST(DataParserMouse, ClickDragReleaseAndTheMends)
{
    Graph g(1000, 100);
    g.graph->m_enabled = 1;
    g.graph->m_totalMs = 60000;
    // Disabled: nothing.
    g.graph->m_enabled = 0;
    QTest::mouseClick(g.graph, Qt::LeftButton, {}, QPoint(250, 50));
    g.graph->m_enabled = 1;
    QTest::mousePress(g.graph, Qt::LeftButton, {}, QPoint(250, 50));
    EXPECT_EQ(g.graph->m_cursorX, 250);
    EXPECT_EQ(g.graph->m_dragging, 1);
    g.graph->OnMouseMove(500, 50);  // not loaded: empty texts, but the drag seeks
    g.graph->OnLButtonUp(-20);      // released left of the graph: posted unchanged
    EXPECT_EQ(g.graph->m_dragging, 0);
    ASSERT_TRUE(kcvtest::waitUntil([&] { return g.seeks().size() == 2; }));
    EXPECT_EQ(g.seeks(), (QList<qint64>{15000, -1200}));
    // The drag move did not seek: not loaded stops before the drag step.
    ASSERT_FALSE(g.panel.texts.isEmpty());
    EXPECT_EQ(g.panel.texts.last(), QStringList(15, QString()));

    // No length: a click posts 0 and the cursor stays at the start when resized.
    g.parent.clear();
    g.graph->m_totalMs = 0;
    g.graph->OnLButtonDown(300);
    g.graph->OnLButtonUp(300);
    ASSERT_TRUE(kcvtest::waitUntil([&] { return g.seeks().size() == 2; }));
    EXPECT_EQ(g.seeks(), (QList<qint64>{0, 0}));
    g.graph->m_positionMs = 5000;
    g.graph->resize(500, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.graph->m_cursorX, 0);

    // No width: no division either.
    g.parent.clear();
    g.graph->m_totalMs = 60000;
    g.graph->resize(0, 100);
    QCoreApplication::processEvents();
    g.graph->OnLButtonDown(10);
    ASSERT_TRUE(kcvtest::waitUntil([&] { return g.seeks().size() == 1; }));
    EXPECT_EQ(g.seeks(), QList<qint64>{0});
}

TEST(DataParserMouse, HoverTexts)
{
    Graph g(300, 100);
    g.sensors(30, 100);
    g.graph->m_baseName = "20240302_140501";
    g.graph->m_enabled = 1;
    g.graph->m_totalMs = 30000;
    g.graph->OnMouseMove(150, 50);
    ASSERT_EQ(g.panel.texts.size(), 1);
    EXPECT_NE(g.panel.texts.last(), QStringList(15, QString()));

    // Motion-edit mode: hovering changes nothing, not even a drag's position.
    g.panel.motionEdit = true;
    g.graph->m_dragging = 1;
    g.graph->OnMouseMove(200, 50);
    EXPECT_EQ(g.panel.texts.size(), 1);
    EXPECT_NE(g.graph->m_cursorX, 200);

    // No samples: empty texts.
    g.panel.motionEdit = false;
    g.graph->m_dragging = 0;
    g_SensorSampleCount = 0;
    g.graph->OnMouseMove(100, 50);
    EXPECT_EQ(g.panel.texts.last(), QStringList(15, QString()));
}

}  // namespace
