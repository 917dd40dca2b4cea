/*
 * Drives the adjustment and rotation dialogs through runModal with synthetic clicks, checking
 * slider and radio state, engine calls and the values written back through the dialogs' pointers.
 * clickControl and clickStep turn a control or slider step into a mouse click and flush events.
 * checkedRadios reads which rotation radios are set. PointerEngine records the override cursor at
 * each rotate call. The adjustment tests cover the float-to-step mapping, live application of
 * moves, and what OK, Cancel, closing and a refusing engine leave behind. The rotation tests cover
 * which radio each stored state checks and which calls each choice makes.
 */
#include "player/dialogs/DlgAdjustment.h"
#include "player/dialogs/DlgRotate1CH.h"

#include "common/ProgramState.h"
#include "skin/DialogLayout.h"
#include "skin/SkinRadioButton.h"
#include "skin/SkinSlider.h"
#include "support/FakeMediaEngine.h"
#include "support/RunModal.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

using kcvtest::FakeMediaEngine;
using kcvtest::runModal;

namespace {

// A null point means the widget's centre, so a press at exactly (0,0) cannot be asked for.
void clickControl(QWidget* w, QPoint at = {})
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    // Delivers anything the click queued before the caller checks its effects.
    QCoreApplication::processEvents();
}

// A press at the step's place on a stepped slider.
void clickStep(CSkinSlider* slider, int step)
{
    // The last step presses 2 pixels inside the right edge. Otherwise x is proportional: on a
    // 300-pixel slider with m_nMax 6, step 4 gives 200.
    const int x = step == slider->m_nMax ? slider->width() - 2 : slider->width() * step / slider->m_nMax;
    // Step 0 gives x 0, which is raised to 1, at half the slider's height.
    clickControl(slider, QPoint(std::max(1, x), slider->height() / 2));
}

// Returns the checked ids in the fixed order of the list. Each id is assumed to be a
// CSkinRadioButton.
QList<int> checkedRadios(const CDlgRotate1CH& d)
{
    QList<int> out;
    for (int id : {266, 268, 258, 260, 262, 264}) {
        if (static_cast<CSkinRadioButton*>(GetDlgItem(&d, id))->m_bChecked)
            out << id;
    }
    return out;
}

// The engine as the dialog drives it, noting the pointer the user sees while each turn is made.
struct PointerEngine : FakeMediaEngine {
    // One entry per rotate call, in call order.
    QList<Qt::CursorShape> pointers;
    void note()
    {
        // With no override cursor set, the arrow is recorded.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        pointers << (cursor ? cursor->shape() : Qt::ArrowCursor);
    }
    // Notes the cursor before forwarding, so the shape is the one up while the call is made.
    void RotateOn(int value) override
    {
        note();
        FakeMediaEngine::RotateOn(value);
    }
    void RotateOff() override
    {
        note();
        FakeMediaEngine::RotateOff();
    }
};

}  // namespace

// Per the cases, the seven steps run from 0.4 to 1.6 in steps of 0.2. For example, 1.39 lies
// between 1.2 and 1.4 and gets step 4; 2.0 and -1.0 clamp to 6 and 0.
TEST(DlgAdjustment, SliderPositionsFromValues)
{
    // On-grid floats get their own step, off-grid ones the step below, the rest the nearest end.
    const std::pair<float, int> cases[] = {
        {0.4f, 0},  {0.6f, 1},  {0.8f, 2}, {1.0f, 3},  {1.2f, 4}, {1.4f, 5},  {1.6f, 6},
        {1.05f, 3}, {1.39f, 4}, {0.3f, 0}, {1e-8f, 0}, {2.0f, 6}, {-1.0f, 0},
    };
    for (const auto& [value, position] : cases)
        EXPECT_EQ(AdjustmentPosition(value), position) << value;
    // Each step's value must map back to the same step.
    for (int p = 0; p <= 6; ++p)
        EXPECT_EQ(AdjustmentPosition(float(AdjustmentValue(p))), p) << p;
}

TEST(DlgAdjustment, ShowsStartPositionsAppliesMovesAndCancelRestores)
{
    // Start values, night flag, expected starting slider steps and the values Cancel must restore,
    // as the engine prints them.
    struct Case {
        float contrast, brightness;
        bool night;
        int contrastPos, brightnessPos;
        QString restoredContrast, restoredBrightness;
    };
    // With night set, the contrast slider starts at step 3 although the value is 1.4, and Cancel
    // still restores 1.4.
    const Case cases[] = {
        {1.4f, 1.0f, false, 5, 3, "1.4", "1"},
        {1.4f, 1.4f, true, 3, 3, "1.4", "1.4"},
        // Off the grid: shown and restored at the step below.
        {1.1f, 0.5f, false, 3, 0, "1", "0.4"},
    };
    for (const Case& c : cases) {
        FakeMediaEngine engine;
        engine.hasFront = TRUE;
        float contrast = c.contrast, brightness = c.brightness;
        CDlgAdjustment dialog;
        dialog.m_pVlc = &engine;
        // The dialog writes through these pointers as the sliders move, not only when it closes.
        dialog.Init(&contrast, &brightness, c.night);
        const int result = runModal(dialog, [&] {
            EXPECT_EQ(dialog.m_pContrastSlider->m_nPos, c.contrastPos);
            EXPECT_EQ(dialog.m_pBrightnessSlider->m_nPos, c.brightnessPos);
            clickStep(dialog.m_pBrightnessSlider, 6);
            // A move reaches the engine at once, one call per slider change.
            EXPECT_EQ(engine.calls, QStringList{"SetBrightness(1.6)"});
            EXPECT_FLOAT_EQ(brightness, 1.6f);
            clickStep(dialog.m_pContrastSlider, 0);
            EXPECT_FLOAT_EQ(contrast, 0.4f);
            // Clearing here leaves only the calls that Cancel makes for the check after the
            // dialog.
            engine.calls.clear();
            clickControl(GetDlgItem(&dialog, 133));
        });
        EXPECT_EQ(result, IDCANCEL);
        // Cancel resends contrast and then brightness at the restored values. In the third case
        // 1.1 was shown at step 3, so "1" is sent.
        EXPECT_EQ(engine.calls, (QStringList{"SetContrast(" + c.restoredContrast + ")",
                                             "SetBrightness(" + c.restoredBrightness + ")"}));
        EXPECT_FLOAT_EQ(contrast, c.restoredContrast.toFloat());
        EXPECT_FLOAT_EQ(brightness, c.restoredBrightness.toFloat());
    }

    // OK keeps the moved values; closing the window counts as Cancel.
    FakeMediaEngine engine;
    engine.hasFront = TRUE;
    float contrast = 1.0f, brightness = 1.0f;
    CDlgAdjustment ok;
    ok.m_pVlc = &engine;
    ok.Init(&contrast, &brightness, FALSE);
    EXPECT_EQ(runModal(ok,
                       [&] {
                           clickStep(ok.m_pContrastSlider, 4);
                           clickControl(GetDlgItem(&ok, 170));
                       }),
              IDOK);
    // OK sends nothing beyond the move itself.
    EXPECT_EQ(engine.calls, QStringList{"SetContrast(1.2)"});
    EXPECT_FLOAT_EQ(contrast, 1.2f);

    // Reuses the engine and the values left by the OK run, so contrast starts at 1.2.
    CDlgAdjustment closed;
    closed.m_pVlc = &engine;
    closed.Init(&contrast, &brightness, FALSE);
    EXPECT_EQ(runModal(closed,
                       [&] {
                           clickStep(closed.m_pContrastSlider, 6);
                           closed.close();
                       }),
              IDCANCEL);
    // Closing leaves contrast at 1.2 despite the move to step 6.
    EXPECT_FLOAT_EQ(contrast, 1.2f);

    // An engine that refuses the value (no recording open): the value is not kept as set, and the
    // dialog opened again shows what the picture shows.
    FakeMediaEngine closedEngine;
    CDlgAdjustment refused;
    refused.m_pVlc = &closedEngine;
    refused.Init(&contrast, &brightness, FALSE);
    EXPECT_EQ(runModal(refused,
                       [&] {
                           clickStep(refused.m_pBrightnessSlider, 6);
                           clickControl(GetDlgItem(&refused, 170));
                       }),
              IDOK);
    // The engine call is still made, but brightness stays at 1.0 because the value was refused.
    EXPECT_EQ(closedEngine.calls, QStringList{"SetBrightness(1.6)"});
    EXPECT_FLOAT_EQ(brightness, 1.0f);
}

TEST(DlgRotate1CH, CheckedRadioPerStateAndHiddenTurns)
{
    // State 45 checks the same radio as 360, and state 90 checks 258 even though that radio is
    // hidden.
    const std::pair<int, int> cases[] = {{180, 260}, {360, 264}, {0, 268}, {1, 266}, {90, 258}, {45, 264}};
    for (const auto& [state, radio] : cases) {
        int front = state, rear = state;
        CDlgRotate1CH dialog;
        dialog.m_pRotateFront = &front;
        dialog.m_pRotateRear = &rear;
        runModal(dialog, [&] {
            EXPECT_EQ(checkedRadios(dialog), QList<int>{radio}) << state;
            for (int id : {258, 262})
                EXPECT_FALSE(GetDlgItem(&dialog, id)->isVisible());
            for (int id : {266, 268, 260, 264})
                EXPECT_TRUE(GetDlgItem(&dialog, id)->isVisible());
            clickControl(GetDlgItem(&dialog, 170));
        });
    }
}

// A choice goes to the engine with the busy pointer up, as the engine is made anew for it.
TEST(DlgRotate1CH, ChoicesReachTheEngineForOpenPlayersAndBothStates)
{
    struct Case {
        bool front, rear;
        int radio;
        int state;
        QStringList calls;
    };
    // Only the turn: the contrast and brightness the user set stay as they are.
    const Case cases[] = {
        {true, false, 266, 1, {"RotateOn(1)"}},
        {false, true, 268, 0, {"RotateOn(0)"}},
        {true, true, 260, 180, {"RotateOn(180)"}},
        {true, true, 264, 360, {"RotateOff"}},
        {false, false, 266, 1, {}},
    };
    // Both stored states start at 360 in every case.
    for (const Case& c : cases) {
        PointerEngine engine;
        engine.hasFront = c.front;
        engine.hasRear = c.rear;
        int front = 360, rear = 360;
        CDlgRotate1CH dialog;
        dialog.m_pRotateFront = &front;
        dialog.m_pRotateRear = &rear;
        dialog.m_pVlc = &engine;
        EXPECT_EQ(runModal(dialog,
                           [&] {
                               clickControl(GetDlgItem(&dialog, c.radio));
                               EXPECT_EQ(checkedRadios(dialog), QList<int>{c.radio});
                               clickControl(GetDlgItem(&dialog, 170));
                           }),
                  IDOK);
        // With neither channel present no call is made, yet both stored states still become 1.
        EXPECT_EQ(engine.calls, c.calls) << c.radio;
        EXPECT_EQ(front, c.state);
        EXPECT_EQ(rear, c.state);
        // Busy while the engine is made anew for the turn, and not after.
        EXPECT_EQ(engine.pointers, QList<Qt::CursorShape>(c.calls.size(), Qt::WaitCursor)) << c.radio;
        // The override cursor must be gone once the dialog has ended.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}
