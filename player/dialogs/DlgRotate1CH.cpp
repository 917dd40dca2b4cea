#include "player/dialogs/DlgRotate1CH.h"

#include "player/engine/MediaEngine.h"
#include "skin/DialogLayout.h"
#include "skin/SkinButton.h"
#include "skin/SkinRadioButton.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtGui/QGuiApplication>

namespace {

constexpr int kOkId = 170;
constexpr int kNoRotation = 360;

struct RotateChoice {
    int id;
    int state;  // what RotateOn takes and the states keep; 360 is RotateOff
    int x, y;   // dialog units
};
// 90 and 270 share their places with the choices shown, as they are never shown themselves.
constexpr RotateChoice kChoices[] = {
    {266, 1, 10, 8},    {268, 0, 95, 8},    {258, 90, 10, 28},
    {260, 180, 10, 28}, {262, 270, 95, 28}, {264, kNoRotation, 95, 28},
};
constexpr int kHiddenIds[] = {258, 262};

const RotateChoice* choiceOf(int id)
{
    for (const RotateChoice& c : kChoices) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

}  // namespace

CDlgRotate1CH::CDlgRotate1CH(QWidget* parent) : CDrawFrame(kTemplateId, parent)
{
    m_nCaptionStyle = FCS_PLAIN;
    SetClientSize(DialogUnitsToPixelsX(185), DialogUnitsToPixelsY(68));
    QWidget* client = GetClientWidget();
    for (const RotateChoice& c : kChoices) {
        auto* r = new CSkinRadioButton(client, c.id);
        r->MoveWindow(DialogControlRect(c.x, c.y, 80, 14));
    }
    auto* ok = new CSkinButton(client, kOkId);
    ok->MoveWindow(DialogControlRect(70, 48, 46, 14));
}

CSkinRadioButton* CDlgRotate1CH::radio(int id) const
{
    return dynamic_cast<CSkinRadioButton*>(GetDlgItem(GetClientWidget(), id));
}

BOOL CDlgRotate1CH::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    checkOnly(m_pRotateFront ? *m_pRotateFront : kNoRotation);
    for (int id : kHiddenIds)
        radio(id)->hide();
    return TRUE;
}

void CDlgRotate1CH::checkOnly(int state)
{
    int checked = 264;
    for (const RotateChoice& c : kChoices) {
        if (c.state == state)
            checked = c.id;
    }
    for (const RotateChoice& c : kChoices)
        radio(c.id)->SetCheck(c.id == checked);
}

LRESULT CDlgRotate1CH::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) {
        if (wParam == SN_RADIO_CLICK)
            OnRotateRadio(UINT(lParam));
        else if (wParam == SN_BUTTON_CLICK && lParam == kOkId)
            EndDialog(IDOK);
    }
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

void CDlgRotate1CH::OnRotateRadio(UINT id)
{
    const RotateChoice* choice = choiceOf(int(id));
    if (!choice)
        return;
    checkOnly(choice->state);
    // The engine turns both players together; it is asked only while one of them holds a file. It is
    // made anew for that, and a paused recording waits for its players to stand paused again: the
    // busy pointer, and the choice checked, show before the engine holds the dialog.
    if (m_pVlc && (m_pVlc->HasChannel(1) || m_pVlc->HasChannel(2))) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (choice->state == kNoRotation)
            m_pVlc->RotateOff();
        else
            m_pVlc->RotateOn(choice->state);
    }
    if (m_pRotateFront)
        *m_pRotateFront = choice->state;
    if (m_pRotateRear)
        *m_pRotateRear = choice->state;
    // The engine shows the turned picture of the moment itself, with the contrast and brightness the
    // user set: no contrast change to make the players draw it, which showed as a grey flash and
    // left the contrast at 1.0 whatever the adjustment dialog showed.
}
