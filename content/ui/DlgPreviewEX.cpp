/*
 * Edits the card's user images: reads the stored pictures into m_slots, lists them by number and
 * name, shows the selected one on the preview over a background of housing pictures, and hands the
 * slots to ConfirmUserImages on OK. The list row, m_current, the name box and the preview move
 * together: SetListRow and ShowSlot both set m_current and select only that row, and the list
 * notices in WindowProc call ShowSlot only when the selected row differs from m_current. A picture
 * enters a slot through LoadPictureIntoSlot, which converts it in the preview control first and
 * then copies the control's indices and palette into the slot. m_hasImages decides whether the
 * preview or the instruction label fills the screen area.
 */
#include "content/ui/DlgPreviewEX.h"
#include "skin/SkinPalette.h"

#include "common/ProgramState.h"
#include "content/PictureHolder.h"
#include "content/PictureReduction.h"
#include "content/UserImageEditing.h"
#include "content/ui/BitmapStaticCtrl.h"
#include "platform/FileFilter.h"
#include "platform/StringTable.h"
#include "platform/ui/UiHooks.h"
#include "skin/DlgMessage.h"
#include "skin/GdiDraw.h"
#include "skin/IpStaticLabel.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"

#include <QtCore/QFile>
#include <QtWidgets/QLineEdit>

#include <algorithm>

#include <utility>

namespace {

// The device screen's place on the composed background: 480 x 272 at (496, 183), the hole left by
// the middle row and column of kHousingTiles. The preview and the instruction label both take it.
constexpr RECT kScreenRect{496, 183, 496 + 480, 183 + 272};
constexpr COLORREF kBackgroundColor = 0x252525;
constexpr int kNameLimit = 10;

// The housing pictures around the device's screen, by resource id.
struct HousingTile {
    int id;
    RECT place;
};
// Eight tiles in a 3 x 3 grid with the centre left to the screen: columns 225, 480 and 103 wide
// from x 271, rows 128, 272 and 117 high from y 55, ending at 1079 x 572, the client size.
constexpr HousingTile kHousingTiles[] = {
    {151, {271, 55, 271 + 225, 55 + 128}},   {159, {496, 55, 496 + 480, 55 + 128}},
    {160, {976, 55, 976 + 103, 55 + 128}},   {161, {271, 183, 271 + 225, 183 + 272}},
    {162, {976, 183, 976 + 103, 183 + 272}}, {163, {271, 455, 271 + 225, 455 + 117}},
    {164, {496, 455, 496 + 480, 455 + 117}}, {165, {976, 455, 976 + 103, 455 + 117}},
};

// Takes width and height, as the layout is written: placeOf(7, 10, 250, 253) gives {7, 10, 257,
// 263}.
RECT placeOf(int x, int y, int w, int h)
{
    return RECT{x, y, x + w, y + h};
}

QString instructionText()
{
    return loadString(QStringLiteral("userimage.intro"));
}

}  // namespace

CDlgPreviewEX::CDlgPreviewEX(QWidget* parent)
    : CDrawFrame(kTemplateId, parent), m_slots(std::make_unique<UserImageSlots>())
{
    m_nCaptionStyle = FCS_CLOSEONLY;
    // The controls are made children of the client widget here and get their places only in
    // LayoutButtons, which runs from OnInitDialog.
    QWidget* client = GetClientWidget();
    m_preview = new CBitmapStaticCtrl(client);
    m_label = new CIpStaticLabel(client, kLabelId);
    m_list = new CSkinListCtrl(client, kListId);
    m_nameEdit = new QLineEdit(client);
    m_btnUp = new CSkinButton(client, kUpId);
    m_btnDown = new CSkinButton(client, kDownId);
    m_btnRename = new CSkinButton(client, kRenameId);
    m_btnDelete = new CSkinButton(client, kDeleteId);
    m_btnChange = new CSkinButton(client, kChangeId);
    m_btnAdd = new CSkinButton(client, kAddId);
    m_btnOk = new CSkinButton(client, kOkId);
    m_btnCancel = new CSkinButton(client, kCancelId);

    m_picturePath.clear();
    m_filter.clear();
    m_fileLoaded = FALSE;
    m_label->SetTextStyle(14, TRUE, QStringLiteral("Malgun Gothic"), 0xF7F7F7, 0xFF662F, 2,
                          DT_WORDBREAK | DT_VCENTER);
    // Every slot starts empty, so a card without a user-image file leaves nothing to show or
    // store.
    for (UserImageSlot& slot : *m_slots)
        slot.Clear();
    m_hasImages = FALSE;
    m_current = -1;
}

CDlgPreviewEX::~CDlgPreviewEX() = default;

BOOL CDlgPreviewEX::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    // A pipe-separated list of description and pattern pairs, which QtNameFilters turns into Qt
    // name filters each time a file is chosen.
    m_filter = loadString(QStringLiteral("picture.files")) + QStringLiteral("|*bmp;*.jpg;*.jpeg;*.png|") +
               loadString(QStringLiteral("picture.bitmap_files")) +
               QStringLiteral("(*bmp;*.dib)|*bmp;*.dib|") +
               QStringLiteral("JPEG(*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|") +
               QStringLiteral("PNG(*.png)|*.png|");
    SetupEditor();
    GetClientWidget()->update();
    return TRUE;
}

void CDlgPreviewEX::SetupEditor()
{
    SetClientSize();
    LayoutButtons();
    SetupNameEdit();
    SetupList();

    int count = 0;
    // ReadCardUserImages fills the slots and count from the card. On success row 0 is shown;
    // otherwise the instruction text takes the screen area.
    m_fileLoaded = ReadCardUserImages(*m_slots, count);
    if (m_fileLoaded) {
        m_hasImages = TRUE;
        m_label->hide();
        m_preview->show();
        FillList(count);
        ShowSlot(0);
    } else {
        m_preview->hide();
        m_label->m_rcTextMargin = RECT{20, 30, 20, 30};
        m_label->SetWindowText(instructionText());
        m_label->show();
    }
}

void CDlgPreviewEX::SetClientSize()
{
    CDrawFrame::SetClientSize(kClientWidth, kClientHeight);
}

void CDlgPreviewEX::LayoutButtons()
{
    m_list->MoveWindow(placeOf(7, 10, 250, 253));
    m_nameEdit->setGeometry(271, 10, 250, 29);
    m_btnRename->MoveWindow(placeOf(548, 10, 72, 29));
    m_btnDelete->MoveWindow(placeOf(635, 10, 72, 29));
    // "Change the image" takes more room than its neighbours in every language; the row has it.
    m_btnChange->MoveWindow(placeOf(722, 10, 130, 29));
    m_btnAdd->MoveWindow(placeOf(867, 10, 72, 29));
    m_btnUp->MoveWindow(placeOf(53, 280, 72, 29));
    m_btnDown->MoveWindow(placeOf(139, 280, 72, 29));
    m_btnOk->MoveWindow(placeOf(53, 343, 158, 58));
    m_btnCancel->MoveWindow(placeOf(53, 408, 158, 58));
    m_preview->setGeometry(toQRect(kScreenRect));
    m_label->MoveWindow(kScreenRect);
}

void CDlgPreviewEX::SetupNameEdit()
{
    const int height = UiFacePixelSize(20);
    m_nameFont = QFont(g_UiFaceName);
    m_nameFont.setPixelSize(height);
    m_nameFont.setWeight(QFont::Normal);
    m_nameFont.setStyleHint(QFont::SansSerif);
    m_nameEdit->setFont(m_nameFont);
    m_nameEdit->setMaxLength(kNameLimit);
}

void CDlgPreviewEX::SetupList()
{
    m_list->SetRowHeight(54);
    m_list->SetGridLines(true);
    // The two columns fill the list's width exactly; the frame would otherwise call for a scroll bar.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->DeleteAllItems();
    m_list->m_nFirstColumnWidth = 50;
    // The two column widths, 50 and 200, add up to the list's 250-pixel width set in
    // LayoutButtons.
    m_list->InsertColumn(0, loadString(QStringLiteral("userimage.index")), LVCFMT_CENTER, 50);
    m_list->InsertColumn(1, loadString(QStringLiteral("userimage.nickname")), LVCFMT_CENTER, 200);
}

void CDlgPreviewEX::FillList(int count)
{
    for (int i = 0; i < count; ++i)
        SetListRow((*m_slots)[i].name, i);
}

int CDlgPreviewEX::SelectedRow() const
{
    return m_list->GetFirstSelected();
}

void CDlgPreviewEX::SelectOnly(int index)
{
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_list->SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_list->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list->setFocus();
}

void CDlgPreviewEX::SetListRow(const QString& name, int index)
{
    // An index at or past the row count appends a new row numbered index + 1; an existing row only
    // has its name replaced. The row then becomes the only selection, and its name goes to the
    // name box.
    if (index >= m_list->GetItemCount())
        m_list->InsertItem(index, QString::number(index + 1));
    m_list->SetItemText(index, 1, name);
    m_current = index;
    SelectOnly(index);
    m_nameEdit->setText(name);
}

void CDlgPreviewEX::StoreSlot(int index, const QString& name)
{
    UserImageSlot& slot = (*m_slots)[index];
    // Pixels are copied only when the preview holds exactly a slot's pixel count, so a picture of
    // another size leaves the slot's old pixels. The name is always stored.
    if (m_preview->m_indices && m_preview->m_width * m_preview->m_height == UserImageSlot::PixelCount)
        std::copy_n(m_preview->m_indices.get(), UserImageSlot::PixelCount, slot.pixels.begin());
    if (m_preview->m_palette)
        std::copy_n(m_preview->m_palette.get(), UserImageSlot::PaletteSize, slot.palette.begin());
    slot.name = name;
}

void CDlgPreviewEX::ShowSlot(int index)
{
    const UserImageSlot& slot = (*m_slots)[index];
    m_nameEdit->setText(slot.name);
    // The old bitmap is dropped, and the slot's indexed pixels and palette are given to the
    // preview at the fixed slot size.
    m_preview->DeleteBitmap();
    m_preview->m_width = UserImageSlot::Width;
    m_preview->m_height = UserImageSlot::Height;
    m_preview->SetIndexedImage(UserImageSlot::Height, slot.pixels.data(), UserImageSlot::Width,
                               slot.palette.data());
    // m_current is set before the selection changes, so a list notice raised by that change finds
    // the row already shown and WindowProc does not reload it.
    m_current = index;
    SelectOnly(index);
}

void CDlgPreviewEX::ShowInstruction(const RECT& insets)
{
    m_preview->hide();
    m_label->m_rcTextMargin = insets;
    m_label->MoveWindow(kScreenRect);
    m_label->SetWindowText(instructionText());
    m_label->show();
}

void CDlgPreviewEX::ClearImages()
{
    ShowInstruction(RECT{20, 30, 30, 40});
    m_hasImages = FALSE;
    m_current = -1;
    m_nameEdit->clear();
    m_list->DeleteAllItems();
}

void CDlgPreviewEX::LoadPictureIntoSlot(const QString& path, const QString& name, int index)
{
    // Each refusal repaints the client before the message box; the slots and the list stay as they
    // were.
    if (path.isEmpty()) {
        GetClientWidget()->update();
        ShowMessage(MBT_OK, loadString(QStringLiteral("userimage.no_file")));
        return;
    }
    if (!IsSupportedPicture(path)) {
        GetClientWidget()->update();
        ShowMessage(MBT_OK, loadString(QStringLiteral("userimage.unsupported")));
        return;
    }
    // The preview is shown before the load, so the first picture added to an empty editor takes
    // the place of the instruction label.
    if (!m_hasImages) {
        m_hasImages = TRUE;
        m_label->hide();
        m_preview->show();
    }
    if (!m_preview->LoadPreview(path)) {
        GetClientWidget()->update();
        return;
    }
    // The row is written before the slot: SetListRow appends the row when index equals the row
    // count, which is how OnAddImage grows the list.
    SetListRow(name, index);
    StoreSlot(index, name);
}

void CDlgPreviewEX::OnAddImage()
{
    const int rows = m_list->GetItemCount();
    // rows is also the new slot's index, and rows plus one is the number in its default name: with
    // two rows the picture goes to slot 2 and is named with 3.
    if (rows >= MaxUserImages) {
        ShowMessage(MBT_OK, loadString(QStringLiteral("userimage.limit")));
        return;
    }
    const QString path = chooseOpenFile(this, QString(), QString(), QtNameFilters(m_filter));
    if (path.isEmpty())
        return;
    m_picturePath = path;
    LoadPictureIntoSlot(path, loadString(QStringLiteral("userimage.default_name")).arg(rows + 1), rows);
}

void CDlgPreviewEX::OnChangeImage()
{
    const int s = SelectedRow();
    if (!m_hasImages || m_list->GetItemCount() < 1 || s < 0)
        return;
    const QString path = chooseOpenFile(this, QString(), QString(), QtNameFilters(m_filter));
    if (path.isEmpty())
        return;
    m_picturePath = path;
    // The slot keeps its name; only its picture is replaced.
    LoadPictureIntoSlot(path, (*m_slots)[s].name, s);
}

void CDlgPreviewEX::OnRenameImage()
{
    const int rows = m_list->GetItemCount();
    const int s = SelectedRow();
    if (!m_hasImages || rows <= 0 || s < 0 || s >= rows)
        return;
    (*m_slots)[s].name = m_nameEdit->text();
    SetListRow((*m_slots)[s].name, s);
}

void CDlgPreviewEX::OnDeleteImage()
{
    const int rows = m_list->GetItemCount();
    const int s = SelectedRow();
    if (!m_hasImages || rows <= 0 || s < 0)
        return;
    // Deleting the only picture returns the editor to its empty state instead of removing a row.
    if (rows == 1) {
        ClearImages();
        return;
    }
    // The slot and its row are removed; slot 0 is then shown and selected.
    RemoveUserImageSlot(*m_slots, s, rows);
    m_list->DeleteItem(s);
    ShowSlot(0);
}

void CDlgPreviewEX::OnMoveUp()
{
    const int s = SelectedRow();
    if (!m_hasImages || m_list->GetItemCount() <= 0 || s <= 0)
        return;
    // After the swap both rows are renamed. The second SetListRow leaves the moved picture
    // selected at s - 1, and the preview already shows it, so it is not reloaded.
    std::swap((*m_slots)[s], (*m_slots)[s - 1]);
    SetListRow((*m_slots)[s].name, s);
    SetListRow((*m_slots)[s - 1].name, s - 1);
}

void CDlgPreviewEX::OnMoveDown()
{
    const int rows = m_list->GetItemCount();
    const int s = SelectedRow();
    if (!m_hasImages || rows <= 0 || s < 0 || s >= rows - 1)
        return;
    std::swap((*m_slots)[s], (*m_slots)[s + 1]);
    SetListRow((*m_slots)[s].name, s);
    SetListRow((*m_slots)[s + 1].name, s + 1);
}

void CDlgPreviewEX::OnConfirm()
{
    // ConfirmUserImages does the writing or deleting and returns whether to repaint, what message
    // to show and the dialog result.
    const UserImageConfirm confirm =
        ConfirmUserImages(*m_slots, m_list->GetItemCount(), m_hasImages, m_fileLoaded);
    if (confirm.invalidate)
        GetClientWidget()->update();
    if (!confirm.message.isEmpty())
        ShowMessage(MBT_OK, confirm.message);
    EndDialog(confirm.result);
}

BOOL CDlgPreviewEX::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        // Return in the name box renames the selected picture. Return and Escape are then
        // consumed, so neither reaches the frame.
        if (pMsg->wParam == VK_RETURN && m_hasImages && m_nameEdit->hasFocus())
            OnRenameImage();
        if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)
            return TRUE;
    }
    return CDrawFrame::PreTranslateMessage(pMsg);
}

LRESULT CDlgPreviewEX::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER && wParam == SN_BUTTON_CLICK) {
        switch (int(lParam)) {
            case kOkId:
                OnConfirm();
                break;
            case kCancelId:
                EndDialog(IDCANCEL);
                break;
            case kUpId:
                OnMoveUp();
                break;
            case kDownId:
                OnMoveDown();
                break;
            case kRenameId:
                OnRenameImage();
                break;
            case kDeleteId:
                OnDeleteImage();
                break;
            case kChangeId:
                OnChangeImage();
                break;
            case kAddId:
                OnAddImage();
                break;
            default:
                break;
        }
    } else if (message == WM_USER && (wParam == SN_LIST_CLICK || wParam == SN_LIST_ITEM_CHANGED)) {
        const int s = SelectedRow();
        // Only a real row other than the one already shown reloads the preview.
        if (s >= 0 && s < MaxUserImages && s < m_list->GetItemCount() && s != m_current)
            ShowSlot(s);
    }
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

void CDlgPreviewEX::DrawBackground()
{
    QImage background(kClientWidth, kClientHeight, QImage::Format_RGB32);
    if (background.isNull())
        return;
    background.fill(
        QColor(GetRValue(kBackgroundColor), GetGValue(kBackgroundColor), GetBValue(kBackgroundColor)));
    QPainter dc(&background);
    PictureHolder holder;
    for (const HousingTile& tile : kHousingTiles) {
        // A tile whose resource is missing or does not decode is skipped and leaves the fill
        // colour in its place.
        QFile resource(QStringLiteral(":/JPEG/%1").arg(tile.id));
        if (!resource.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = resource.readAll();
        if (!LoadPictureFromMemory(int(bytes.size()), holder,
                                   reinterpret_cast<const BYTE*>(bytes.constData())))
            continue;
        RenderPicture(holder, &dc, tile.place.left, tile.place.top, tile.place.Width(), tile.place.Height());
    }
    // The painter is ended before the image is copied into m_background.
    dc.end();
    m_background = background;
}

const QImage& CDlgPreviewEX::Background()
{
    // The background is built on the first paint. If building fails, m_background stays null and
    // the next paint tries again.
    if (m_background.isNull())
        DrawBackground();
    return m_background;
}

void CDlgPreviewEX::paintClient(QPainter& dc)
{
    dc.drawImage(0, 0, Background());
}

int RunUserImageEditor(QWidget* parent)
{
    CDlgPreviewEX dialog(parent);
    return dialog.DoModal();
}
