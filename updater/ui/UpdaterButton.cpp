#include "updater/ui/UpdaterButton.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"

#include <QtGui/QPainter>

QString UpdaterButtonCaption(int id, int captionMode)
{
    if (id == kUpdaterOkButtonId && captionMode == MBT_OK)
        return loadUpdaterString(kUpdaterOkStringId, uiLanguage());
    return QString();
}

UpdaterButton::UpdaterButton(QWidget* parent, int id) : CSkinButton(parent, id) {}

QImage UpdaterButton::RenderWithCaption()
{
    // The shared face has no caption for this program's ids; the caption goes on top, inside the
    // outline, before the picture reaches the screen.
    QImage face = Render();
    const QString text = caption();
    if (!text.isEmpty() && !face.isNull()) {
        QPainter p(&face);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(CreateSkinFont(15, 400, g_UiFaceName));
        p.setPen(toQColor(g_ColorAccent));
        RECT rc = GetClientRect();
        DrawText(p, text, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    return face;
}

void UpdaterButton::paintEvent(QPaintEvent*)
{
    const QImage face = RenderWithCaption();
    QPainter screen(this);
    screen.drawImage(0, 0, face);
}
