/*
 * Draws a square check box into an image on each paint and copies it to the screen. A left press
 * flips m_bChecked at once and marks the box pushed. The left release only clears pushed, so the
 * new state stands wherever the button is released. Nothing is posted: the owner reads m_bChecked.
 */
#include "skin/SkinCheckBox.h"

#include "skin/GdiDraw.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

constexpr COLORREF kBoxFace = RGB(255, 255, 255);
constexpr COLORREF kBoxPushed = RGB(192, 192, 192);
constexpr COLORREF kBoxShadow = RGB(128, 128, 128);
constexpr COLORREF kBoxDark = RGB(64, 64, 64);
constexpr COLORREF kBoxLight = RGB(227, 227, 227);
constexpr COLORREF kCheckMark = RGB(0, 0, 0);

}  // namespace

CSkinCheckBox::CSkinCheckBox(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
}

void CSkinCheckBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_bChecked = !m_bChecked;
    m_pushed = true;
    update();
}

void CSkinCheckBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_pushed = false;
    update();
}

void CSkinCheckBox::draw(QImage& image)
{
    m_rcClient = GetClientRect();
    // The box is a square of the shorter client side, anchored at the top left. A zero-size window
    // draws nothing over the fill that Render laid down.
    const int side = std::min(m_rcClient.Width(), m_rcClient.Height());
    if (side <= 0)
        return;
    QPainter p(&image);
    const RECT box{0, 0, side, side};
    // Sunken frame: shadow and dark lines at the top and left, light at the bottom and right.
    FillSolidRect(p, box, kBoxLight);
    FillSolidRect(p, RECT{0, 0, side - 1, side - 1}, kBoxShadow);
    FillSolidRect(p, RECT{1, 1, side - 1, side - 1}, kBoxLight);
    FillSolidRect(p, RECT{1, 1, side - 2, side - 2}, kBoxDark);
    const RECT inner{2, 2, side - 2, side - 2};
    FillSolidRect(p, inner, m_pushed ? kBoxPushed : kBoxFace);
    // Example: side 13 gives an inner width of 9, x0 3, xm 5, x1 9, ym 7, y0 5, y1 3, and one
    // stroke. Below a width of 5 no tick is drawn.
    if (m_bChecked && inner.Width() >= 5) {
        // A tick through the inner square: down from the left third, up to the right edge.
        const int w = inner.Width();
        const int x0 = inner.left + w / 5;
        const int xm = inner.left + (2 * w) / 5;
        const int x1 = inner.right - 1 - w / 6;
        const int ym = inner.top + (3 * w) / 5;
        const int y0 = ym - (xm - x0);
        const int y1 = ym - (x1 - xm);
        for (int t = 0; t < std::max(1, w / 5); ++t) {
            GdiLine(p, x0, y0 + t, xm, ym + t, kCheckMark);
            GdiLine(p, xm, ym + t, x1, y1 + t, kCheckMark);
        }
    }
}

QImage CSkinCheckBox::Render()
{
    // At least one pixel each way, so the image is never null.
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    draw(image);
    return image;
}

void CSkinCheckBox::paintEvent(QPaintEvent*)
{
    const QImage image = Render();
    QPainter screen(this);
    screen.drawImage(0, 0, image);
}
