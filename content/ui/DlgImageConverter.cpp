#include "content/ui/DlgImageConverter.h"

#include "common/ProgramState.h"
#include "platform/FileFilter.h"
#include "platform/StringTable.h"
#include "platform/ui/UiHooks.h"
#include "skin/DlgMessage.h"
#include "skin/GdiDraw.h"
#include "skin/SkinButton.h"
#include "skin/SkinPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include <algorithm>

namespace {

// The window is 985 x 411 with its caption and border.
constexpr int kClientWidth = 981;
constexpr int kClientHeight = 379;

// A pane is only a place: the dialog paints both panes itself, so the pane lets it show through.
CWnd* makePane(QWidget* parent, int id)
{
    auto* pane = new CWnd(parent);
    pane->SetDlgCtrlID(id);
    pane->setAttribute(Qt::WA_TransparentForMouseEvents);
    return pane;
}

// The room a line edit lays its text out in: inside its frame and text margins, less the two
// pixels it keeps on either side.
int lineEditRoom(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    option.lineWidth =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    return edit.style()
               ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
               .marginsRemoved(edit.textMargins())
               .width() -
           2 * 2;
}

// Whether every text shows whole in a line edit with this font and room: the edit keeps room for the
// font's widest overhang on either side besides the text's advance, or scrolls the text and cuts it.
bool textsFitEdit(const QFont& font, const QStringList& texts, int room)
{
    const QFontMetricsF metrics(font);
    const qreal bearings =
        std::max<qreal>(0, -metrics.minLeftBearing()) + std::max<qreal>(0, -metrics.minRightBearing());
    return std::ranges::all_of(
        texts, [&](const QString& text) { return metrics.horizontalAdvance(text) + 1 + bearings <= room; });
}

}  // namespace

CDlgImageConverter::CDlgImageConverter(QWidget* parent) : CDrawFrame(kTemplateId, parent)
{
    m_nCaptionStyle = FCS_CLOSEONLY;
    SetClientSize(kClientWidth, kClientHeight);
    QWidget* client = GetClientWidget();
    m_sourcePane = makePane(client, kSourcePaneId);
    m_resultPane = makePane(client, kResultPaneId);
    m_btnOpen = new CSkinButton(client, kOpenId);
    m_btnRatio = new CSkinButton(client, kRatioId);
    m_btnSave = new CSkinButton(client, kSaveId);
    m_zoomEdit = new QLineEdit(client);
    QObject::connect(m_zoomEdit, &QLineEdit::textChanged, m_zoomEdit, [this] { OnZoomEditUpdate(); });
}

BOOL CDlgImageConverter::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    // Centred over the owner's window; the frameless dialog gets no place from a window manager.
    if (const QWidget* owner = parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());
    SetupControls();
    GetClientWidget()->update();
    return TRUE;
}

void CDlgImageConverter::SetupControls()
{
    m_zoomFont = QFont(g_UiFaceName);
    m_zoomFont.setPixelSize(UiFacePixelSize(20));
    m_zoomFont.setWeight(QFont::Normal);
    m_zoomFont.setStyleHint(QFont::SansSerif);

    m_sourcePane->MoveWindow(kCropSourcePane);
    m_resultPane->MoveWindow(kCropResultPane);
    m_btnOpen->MoveWindow(RECT{426, 340, 426 + 64, 340 + 29});
    m_zoomEdit->setGeometry(800, 340, 40, 29);
    FitZoomFont();
    m_btnRatio->MoveWindow(RECT{842, 340, 842 + 64, 340 + 29});
    m_btnSave->MoveWindow(RECT{916, 340, 916 + 64, 340 + 29});

    m_filter = loadString(QStringLiteral("picture.all_files")) +
               QStringLiteral("|*bmp;*.dib;*.jpg;*.jpeg;*.jpe;*.jfif;*.gif;*.tif;*.tiff;*.png|") +
               loadString(QStringLiteral("picture.bitmap_files")) +
               QStringLiteral("(*bmp;*.dib)|*bmp;*.dib|") + QStringLiteral("GIF(*.gif)|*.gif|") +
               QStringLiteral("JPEG(*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|") +
               QStringLiteral("PNG(*.png)|*.png|") + QStringLiteral("TIFF(*.tif;*.tiff)|*.tif;*.tiff|");
    m_core.m_picturePath.clear();
    m_core.ResetFrame();
    m_core.m_cropLimit = POINT{};
    m_core.m_dragging = FALSE;
    m_zoomEdit->setText(m_core.m_zoomText);
}

void CDlgImageConverter::FitZoomFont()
{
    // The zoom box is narrow: its font steps down from its own size, to the readable size at the
    // least, until the widest zoom and the text in the box show whole. The digits read alike in
    // every face: when the UI face is too wide with its overhangs, the face of the other UI language
    // is tried at the same size.
    const QStringList texts{QString::number(kCropMaxZoom), m_zoomEdit->text()};
    const int room = lineEditRoom(*m_zoomEdit);
    const QStringList faces{g_UiFaceName, UiFaceNameFor(82), UiFaceNameFor(1)};
    QFont font = m_zoomFont;
    for (int size = m_zoomFont.pixelSize(); size >= kSmallestLabelFont; --size) {
        for (const QString& face : faces) {
            font.setFamily(face);
            font.setPixelSize(size);
            if (textsFitEdit(font, texts, room)) {
                m_zoomEdit->setFont(font);
                m_zoomEdit->setToolTip(QString());
                return;
            }
        }
    }
    // Nothing fits: the box keeps its own font and offers its text as a tooltip.
    m_zoomEdit->setFont(m_zoomFont);
    m_zoomEdit->setToolTip(m_zoomEdit->text());
}

void CDlgImageConverter::OnZoomEditUpdate()
{
    const QString text = m_zoomEdit->text();
    const int value = ZoomFromText(text);
    if (value >= kCropMinZoom && value <= kCropMaxZoom)
        m_core.m_zoomText = text;
    else
        m_zoomEdit->setText(m_core.m_zoomText);
    FitZoomFont();
}

void CDlgImageConverter::LoadPicture()
{
    const QString path = chooseOpenFile(this, QString(), QString(), QtNameFilters(m_filter));
    if (path.isEmpty())
        return;
    m_core.ResetFrame();
    m_zoomEdit->setText(m_core.m_zoomText);
    m_core.m_picturePath = path;
    // A picture that does not load leaves the previous one shown, with the fresh zoom and frame.
    m_core.LoadPicture(path);
    GetClientWidget()->update();
}

void CDlgImageConverter::SavePicture()
{
    if (m_core.Save(m_outputPath) == ImageConverterCore::SaveResult::Saved)
        ShowMessage(MBT_OK, loadString(QStringLiteral("converter.saved")));
}

BOOL CDlgImageConverter::PreTranslateMessage(MSG* pMsg)
{
    m_core.OnMessage();
    bool repaint = false;
    switch (pMsg->message) {
        case WM_LBUTTONDOWN:
            m_core.OnLeftButton(true);
            break;
        case WM_LBUTTONUP:
            m_core.OnLeftButton(false);
            break;
        case WM_MOUSEMOVE: {
            const QPoint p = GetClientWidget()->mapFromGlobal(toQPoint(pMsg->pt));
            repaint = m_core.OnMouseMove(POINT{p.x(), p.y()});
            break;
        }
        case WM_KEYDOWN:
            switch (pMsg->wParam) {
                case VK_LEFT:
                    repaint = m_core.OnArrowKey(CropStep::Left);
                    break;
                case VK_UP:
                    repaint = m_core.OnArrowKey(CropStep::Up);
                    break;
                case VK_RIGHT:
                    repaint = m_core.OnArrowKey(CropStep::Right);
                    break;
                case VK_DOWN:
                    repaint = m_core.OnArrowKey(CropStep::Down);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    if (repaint)
        repaintPanes();
    if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)
        return TRUE;
    return CDrawFrame::PreTranslateMessage(pMsg);
}

LRESULT CDlgImageConverter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER && wParam == SN_BUTTON_CLICK) {
        switch (int(lParam)) {
            case kOpenId:
                LoadPicture();
                break;
            case kSaveId:
                if (!m_core.m_picturePath.isEmpty())
                    SavePicture();
                break;
            case kRatioId:
                m_core.m_zoomText = m_zoomEdit->text();
                GetClientWidget()->update();
                break;
            default:
                break;
        }
    }
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

void CDlgImageConverter::repaintPanes()
{
    // The outline's bottom and right sides lie one pixel past the pane; the whole client repaints.
    GetClientWidget()->update();
}

QImage CDlgImageConverter::RenderClient()
{
    QImage client(GetClientWidget()->size(), QImage::Format_RGB32);
    if (client.isNull())
        return client;
    m_core.Paint(client, g_ColorBack, g_ColorAccentText);
    if (m_zoomEdit->text() != m_core.m_zoomText)
        m_zoomEdit->setText(m_core.m_zoomText);
    return client;
}

void CDlgImageConverter::paintClient(QPainter& dc)
{
    dc.drawImage(0, 0, RenderClient());
}

int RunImageConverter(const QString& outputPath, QWidget* parent)
{
    CDlgImageConverter dialog(parent);
    dialog.m_outputPath = outputPath;
    return dialog.DoModal();
}
