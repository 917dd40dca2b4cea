/*
 * Edits the stored messages of the LED strip. The list shows one row per record of m_messages; the
 * name box and m_line hold the selected record's name and glyph codes; the strip and the palette
 * cells are painted on the client. OnInitDialog loads the glyph set from m_glyphFolder and the
 * message file from m_setupFolder, and ends the dialog as failed if either load refuses.
 * WindowProc and PreTranslateMessage turn button, list, palette and key input into EditMessage,
 * MoveMessage and EditLine calls, and EditMessage keeps the list, the records, the edit buttons
 * and g_LedModifyMode in step. Three timers run the strip's caret, and the focus follows the caret
 * between the strip and the name box.
 */
#include "content/ui/Dlgled.h"
#include "skin/SkinPalette.h"

#include "common/ProgramState.h"
#include "content/LedMessageEdits.h"
#include "content/LedPalette.h"
#include "content/LedStrip.h"
#include "content/ui/ClickStatic.h"
#include "content/ui/ImeControl.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "skin/DlgMessage.h"
#include "skin/GdiDraw.h"
#include "skin/GdiPlusBitmapResource.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"

#include <QtCore/QTimer>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include <algorithm>

// Nonzero while a newly opened row is being edited and has not yet been stored. LayoutControls,
// OnListClick, MoveMessage and OnConfirm all read it.
int g_LedModifyMode = 0;

namespace {

// Registers a StateReset whose action sets the mode back to 0, as the constructor also does.
const StateReset reset([] { g_LedModifyMode = 0; });

constexpr COLORREF kBackground = 0x181818;
constexpr COLORREF kCellFrame = 0x646464;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 29;

QString text(const char* key)
{
    return loadString(QString::fromLatin1(key));
}

// What a key does on the strip: a glyph code to add, or another line edit, or nothing.
struct LineKey {
    LineEditKind kind = LE_REDRAW;
    int code = -1;
};

// Digits from either key row map to codes 0 to 9, and letters map to 10 to 35 ('C' gives 12).
// Space and both minus keys map to fixed codes, and Backspace and Delete map to line edits. Any
// other key returns LE_REDRAW, which OnLineKey reads as not handled.
LineKey lineKeyFor(UINT key)
{
    if (key >= '0' && key <= '9')
        return {LE_ADD, int(key - '0')};
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        return {LE_ADD, int(key - VK_NUMPAD0)};
    if (key >= 'A' && key <= 'Z')
        return {LE_ADD, 10 + int(key - 'A')};
    switch (key) {
        case VK_SPACE:
            return {LE_ADD, LedGlyphSet::SpaceCode};
        case VK_SUBTRACT:
        case VK_OEM_MINUS:
            return {LE_ADD, 40};
        case VK_BACK:
            return {LE_BACKSPACE, -1};
        case VK_DELETE:
            return {LE_DELETE, -1};
        default:
            return {};
    }
}

}  // namespace

CDlgled::CDlgled(QWidget* parent) : CDrawFrame(kTemplateId, parent)
{
    g_LedModifyMode = 0;
    m_glyphFolder = LedGlyphSet::DefaultBaseFolder();
    // The line keeps a pointer to m_glyphSet, which LoadGlyphSet fills only later, in
    // OnInitDialog.
    m_line.SetGlyphs(&m_glyphSet);
    m_line.m_dotSize = 10;

    QWidget* client = GetClientWidget();
    m_list = new CSkinListCtrl(client, kListId);
    // The line on the strip belongs to the row that was clicked; keys never move the selection.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The two columns fill the list's width exactly; a scroll bar for its frame would only cover rows.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_name = new QLineEdit(client);
    m_name->setObjectName(QStringLiteral("name"));
    m_strip = new CClickStatic(client, kStripId);
    m_strip->setFocusPolicy(Qt::ClickFocus);
    const auto& cells = LedPaletteCells();
    for (size_t i = 0; i < cells.size(); ++i)
        m_cells[i] = new CClickStatic(client, cells[i].id);
    const auto button = [&](int id) { return new CSkinButton(client, id); };
    m_btnAdd = button(kAddId);
    m_btnModify = button(kModifyId);
    m_btnDelete = button(kDeleteId);
    m_btnOk = button(kOkId);
    m_btnCancel = button(kCancelId);
    m_btnUp = button(kUpId);
    m_btnDown = button(kDownId);

    connect(m_name, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
    // The client is repainted whenever the application gains or loses activation.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { GetClientWidget()->update(); });

    // A resource that fails to load leaves its bitmap null, and PaintPaletteCell then draws only
    // that cell's frame.
    CGdiPlusBitmapResource bitmap;
    if (bitmap.Load(126, QStringLiteral("BMP")))
        m_backSpaceBitmap = bitmap.Bitmap();
    if (bitmap.Load(127, QStringLiteral("BMP")))
        m_deleteBitmap = bitmap.Bitmap();
}

CDlgled::~CDlgled() = default;

int CDlgled::OnCreate()
{
    m_nCaptionStyle = FCS_PLAIN;
    // The outer window is 930 x 655. The client size is that less both side borders across, and
    // less the caption and bottom border down.
    SetClientSize(930 - 2 * kFrameBorder, 655 - kFrameCaptionHeight - kFrameBorder);
    return 0;
}

BOOL CDlgled::OnInitDialog()
{
    CDrawFrame::OnInitDialog();
    // Centred over the owner's window; the frameless dialog gets no place from a window manager.
    if (const QWidget* owner = parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());

    m_nameFont = CreateSkinFont(20, 400, g_UiFaceName);
    m_name->setFont(m_nameFont);
    m_paletteFont = CreateSkinFont(40, 500, g_UiFaceName);

    LayoutControls();
    SetupMessageList();

    // A failed glyph or message load has already called EndDialog; initialisation still returns
    // TRUE.
    if (!LoadGlyphSet())
        return TRUE;

    // The list ends 64 pixels above the client bottom, which clears Up and Down placed at bottom -
    // 59.
    m_list->MoveWindow(RECT{7, 10, 7 + 250, 10 + m_rcClient.bottom - 74});

    if (!LoadMessageFile())
        return TRUE;

    // With 20 or more messages no row can be added, so Add is hidden and the twentieth row is
    // selected. Otherwise a new empty row is opened at the end in modify mode.
    if (m_messages.Count() > 19) {
        ShowModifyAndDelete(true);
        LayoutControls();
        SelectMessage(19);
    } else {
        SetModifyMode(1);
        ShowEditButtons(true, true, true);
        // A last message without name or glyphs (written by something else) leaves no new row.
        if (!EditMessage(ME_NEW)) {
            SetModifyMode(0);
            LayoutControls();
        }
    }

    GetClientWidget()->update();
    m_caretOn = FALSE;
    // The window is not shown yet: the focus goes where the caret says once it is.
    QTimer::singleShot(0, this, [this] { SetCaretActive(m_caretActive); });
    return TRUE;
}

void CDlgled::ShowEditButtons(bool add, bool modify, bool remove)
{
    m_btnAdd->setVisible(add);
    m_btnModify->setVisible(modify);
    m_btnDelete->setVisible(remove);
}

void CDlgled::ShowModifyAndDelete(bool hideAdd)
{
    // A hidden Add leaves its place to Modify and Delete at the next layout.
    if (hideAdd)
        m_hideAddOnLayout = TRUE;
    ShowEditButtons(!hideAdd, true, true);
}

void CDlgled::SetModifyMode(int mode)
{
    g_LedModifyMode = mode;
    // The button shows its second caption while a stored message is being modified.
    m_btnModify->SetToggled(mode != 0);
}

void CDlgled::LayoutControls()
{
    const auto place = [](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(x, y, width, height);
    };
    place(m_name, 264, 10, 250, 29);
    // A default row's name (shown in a disabled box) is the program's own text and may be longer.
    if (m_name->isEnabled())
        m_name->setMaxLength(LedMessageRecord::NameSize - 1);
    fitNameFont();
    // With Add hidden, Modify and Delete move left into its places: Modify at 521 and Delete at
    // 592, instead of 592 and 663. The flag is cleared below, so it holds for this one layout
    // only.
    const int x = m_hideAddOnLayout ? 450 : 521;
    if (!m_hideAddOnLayout)
        place(m_btnAdd, 521, 10, kButtonWidth, kButtonHeight);
    place(m_btnModify, x + 71, 10, kButtonWidth, kButtonHeight);
    place(m_btnDelete, x + 142, 10, kButtonWidth, kButtonHeight);
    m_hideAddOnLayout = FALSE;
    place(m_strip, 264, 49, 660, 70);
    const auto& cells = LedPaletteCells();
    for (size_t i = 0; i < cells.size(); ++i)
        m_cells[i]->MoveWindow(cells[i].rect);
    const int bottom = m_rcClient.bottom;
    const int width = m_rcClient.right - m_rcClient.left;
    place(m_btnUp, 7, bottom - 59, kButtonWidth, kButtonHeight);
    place(m_btnDown, 193, bottom - 59, kButtonWidth, kButtonHeight);
    // Ok and Cancel sit on either side of (width + 257) / 2, the middle of the area right of the
    // list, which ends at x 257.
    place(m_btnOk, (width + 257) / 2 - 91, bottom - 39, kButtonWidth, kButtonHeight);
    place(m_btnCancel, (width + 264) / 2 + 20, bottom - 39, kButtonWidth, kButtonHeight);
    if (g_LedModifyMode)
        m_btnModify->update();
}

void CDlgled::SetupMessageList()
{
    m_list->SetGridLines(true);
    m_list->DeleteAllItems();
    m_list->m_nFirstColumnWidth = 50;
    // Columns are added only once, so running this again just empties the rows.
    if (m_list->columnCount() == 0) {
        m_list->InsertColumn(0, text("LedIndex"), LVCFMT_CENTER, 50);
        m_list->InsertColumn(1, text("LedNickname"), LVCFMT_CENTER, 200);
    }
}

BOOL CDlgled::LoadGlyphSet()
{
    if (m_glyphSet.LoadGlyphSet(m_glyphFolder))
        return TRUE;
    qWarning("LED editor: %s", qPrintable(m_glyphSet.m_error));
    EndDialog(kResultFailed);
    return FALSE;
}

BOOL CDlgled::LoadMessageFile()
{
    QString error;
    // Only the LoadEndDialog outcome closes the editor; any other outcome goes on to fill the
    // list.
    if (m_messages.LoadMessageFile(m_setupFolder, m_glyphSet, &error) == LedMessageTable::LoadEndDialog) {
        if (!error.isEmpty())
            ShowMessage(MBT_OK, error);
        EndDialog(kResultFailed);
        return FALSE;
    }
    FillMessageList();
    return TRUE;
}

int CDlgled::SaveMessageFile(BOOL createDefaults)
{
    QString error;
    const int written = m_messages.SaveMessageFile(m_setupFolder, createDefaults, m_glyphSet, &error);
    // A zero count shows the error text the table returned; the count is passed back to the caller
    // either way.
    if (!written)
        ShowMessage(MBT_OK, error);
    return written;
}

void CDlgled::FillMessageList()
{
    m_list->DeleteAllItems();
    for (int i = 0; i < m_messages.Count(); ++i) {
        m_list->InsertItem(i, LedRowIndexText(i, g_ModelCode));
        m_list->SetItemText(i, 1, LedRowNameText(m_messages.records[i]));
    }
}

int CDlgled::SelectedRow() const
{
    return m_list->GetFirstSelected();
}

bool CDlgled::RowEditable(int row) const
{
    return LedRowEditable(row, g_ModelCode);
}

void CDlgled::SelectMessage(int row)
{
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        m_list->SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // A row counts only if both the list and the record table have it. Otherwise nothing stays
    // selected, the name box is cleared and disabled, and the line is cleared.
    const bool exists = row >= 0 && row < m_list->GetItemCount() && row < m_messages.Count();
    if (exists) {
        m_list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list->scrollToItem(m_list->item(row, 0));
        m_list->m_nLastItem = row;
    }
    // The name a user types keeps to the record's field; a default row's name is shown whole.
    const bool editable = exists && RowEditable(row);
    m_name->setEnabled(editable);
    // 32767 is QLineEdit's default maximum, so a default row's name is not cut.
    m_name->setMaxLength(editable || !exists ? LedMessageRecord::NameSize - 1 : 32767);
    m_name->setText(exists ? m_list->GetItemText(row, 1) : QString());
    if (exists)
        m_line.Load(m_messages.records[row]);
    else
        m_line.Clear();
    EditLine(LE_REDRAW);
}

int CDlgled::EditMessage(MessageEditMode mode)
{
    // Returns 1 when the list or the records changed and 0 when the request was refused.
    const bool defaults = LedModelHasDefaults(g_ModelCode);
    // After a row is removed: on a model with defaults and one or two rows left, Add, Modify and
    // Delete are all hidden. At exactly 19 rows, one below the count at which Add is hidden, Add
    // comes back.
    const auto afterRemoval = [&] {
        const int count = m_messages.Count();
        if ((count == 1 || count == 2) && defaults) {
            ShowEditButtons(false, false, false);
        } else if (count == 19) {
            m_btnAdd->show();
            LayoutControls();
        }
    };

    switch (mode) {
        case ME_NEW: {
            const int n = m_list->GetItemCount();
            // Record 20 does not exist.
            if (n >= LedMessageTable::MaxMessages)
                return 0;
            // On a model with defaults, no new row is opened while the last row has no name or no
            // glyphs.
            if (defaults && n > 0 &&
                (m_list->GetItemText(n - 1, 1).isEmpty() || m_messages.records[n - 1].GlyphCount() == 0))
                return 0;
            m_dirty = FALSE;
            m_list->InsertItem(n, LedRowIndexText(n, g_ModelCode));
            m_list->SetItemText(n, 1, QString());
            LedOpenRecord(m_messages);
            SetModifyMode(1);
            ShowModifyAndDelete(true);
            LayoutControls();
            SelectMessage(n);
            return 1;
        }
        case ME_DISCARD_NEW: {
            // Modify mode ends before the last record is discarded, so the buttons are reset even
            // when the table refuses the discard.
            if (g_LedModifyMode) {
                SetModifyMode(0);
                ShowEditButtons(true, true, true);
                LayoutControls();
            }
            if (!LedDiscardLastRecord(m_messages))
                return 0;
            m_list->DeleteItem(m_list->GetItemCount() - 1);
            afterRemoval();
            return 1;
        }
        case ME_STORE: {
            const int row = SelectedRow();
            if (row < 0 || row >= m_messages.Count())
                return 0;
            const QString name = m_name->text();
            // A message without a name or with an empty strip is refused with a notice, and the
            // strip is repainted; nothing is stored.
            if (name.isEmpty() || m_lineBitmapWidth == 0) {
                ShowMessage(MBT_OK, text("LedStoreEmpty"));
                m_strip->update();
                GetClientWidget()->update(toQRect(StripRect()));
                return 0;
            }
            if (g_LedModifyMode)
                SetModifyMode(0);
            // Add stays hidden once 20 or more messages exist.
            ShowModifyAndDelete(m_messages.Count() > 19);
            LayoutControls();
            m_list->SetItemText(row, 1, name);
            m_dirty = FALSE;
            StopCaret();
            LedStoreRecord(m_messages, row, name, m_line.Codes(), m_glyphSet, g_CountryCode);
            SelectMessage(row);
            return 1;
        }
        case ME_DELETE: {
            const int row = SelectedRow();
            if (row < 0 || row >= m_messages.Count())
                return 0;
            if (g_LedModifyMode) {
                SetModifyMode(0);
                ShowEditButtons(true, true, true);
                LayoutControls();
            }
            LedDeleteRecord(m_messages, row);
            FillMessageList();
            afterRemoval();
            // The selection stays on the same index, or moves up one when the last row was
            // deleted: deleting row 5 of six rows leaves five rows and selects row 4. On a model
            // with defaults, two remaining messages open a new row at once instead.
            if (m_messages.Count() != 2 || !defaults) {
                const int rows = m_list->GetItemCount();
                SelectMessage(row > 0 && row >= rows ? row - 1 : row);
            } else {
                SetModifyMode(1);
                ShowModifyAndDelete(true);
                EditMessage(ME_NEW);
            }
            m_dirty = FALSE;
            StopCaret();
            return 1;
        }
    }
    return 0;
}

void CDlgled::MoveMessage(bool up)
{
    // Fewer than four messages, or an open new row, leave the order unchanged. LedMoveRecord
    // returns a negative target when it refuses the move.
    if (m_messages.Count() < 4 || g_LedModifyMode)
        return;
    const int target = LedMoveRecord(m_messages, SelectedRow(), up, g_ModelCode);
    if (target < 0)
        return;
    FillMessageList();
    const bool full = m_messages.Count() > 19;
    ShowModifyAndDelete(full);
    if (full)
        LayoutControls();
    SelectMessage(target);
}

void CDlgled::EditLine(LineEditKind kind, int code)
{
    // On a row that is not editable only redraws pass, so palette clicks and strip keys do nothing
    // there.
    if (kind != LE_REDRAW && !RowEditable(SelectedRow()))
        return;
    if (m_line.Edit(kind, code)) {
        // A changed line marks the message as unsaved. Unless the name box has the focus, it also
        // starts the caret blinking.
        m_dirty = TRUE;
        if (!m_name->hasFocus())
            SetTimer(kBlinkStartTimer, 10);
    }
    GetClientWidget()->update();
}

void CDlgled::OnNameChanged()
{
    fitNameFont();
    // Only what the user types is fitted to the record; a default row's name is never stored.
    if (!m_name->isEnabled())
        return;
    const QString name = m_name->text();
    const QString fitted = LedFitName(name, g_CountryCode);
    if (fitted == name)
        return;
    m_name->setText(fitted);
    m_name->setCursorPosition(int(fitted.size()));
}

void CDlgled::fitNameFont()
{
    // The name box's font steps down from its own size until the whole name fits the box (a long
    // name in a wide face); past the smallest readable size the box scrolls and its tooltip shows
    // the name.
    const QString name = m_name->text();
    // A pixel size of 0 or less means the font was sized in points; QFontInfo gives the pixel size
    // that resolves to.
    const int natural =
        m_nameFont.pixelSize() > 0 ? m_nameFont.pixelSize() : QFontInfo(m_nameFont).pixelSize();
    const int floor = SmallestFontFor(natural);
    // The room the box lays its text out in: inside its frame and text margins, less the two pixels
    // a line edit keeps on either side.
    QStyleOptionFrame option;
    option.initFrom(m_name);
    option.rect = m_name->contentsRect();
    option.lineWidth =
        m_name->hasFrame() ? m_name->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_name) : 0;
    const int room = m_name->style()
                         ->subElementRect(QStyle::SE_LineEditContents, &option, m_name)
                         .marginsRemoved(m_name->textMargins())
                         .width() -
                     2 * 2;
    QFont font = m_nameFont;
    int size = natural;
    // The name fits when its advance, plus one pixel, plus any overhang from negative bearings
    // past the outer glyph edges, is no wider than room.
    const auto fits = [&](int px) {
        font.setPixelSize(px);
        const QFontMetricsF metrics(font);
        const qreal bearings =
            std::max<qreal>(0, -metrics.minLeftBearing()) + std::max<qreal>(0, -metrics.minRightBearing());
        return metrics.horizontalAdvance(name) + 1 + bearings <= room;
    };
    // The size steps down one pixel at a time and stops at floor even if the name still does not
    // fit.
    while (size > floor && !fits(size))
        --size;
    const bool whole = fits(size);
    font.setPixelSize(size);
    // At the natural size the stored font itself is set again, so a name that fits once more gets
    // its full size back.
    m_name->setFont(size == natural ? m_nameFont : font);
    m_name->setToolTip(whole ? QString() : name);
}

RECT CDlgled::StripRect() const
{
    return fromQRect(m_strip->geometry());
}

void CDlgled::OnStripClicked()
{
    // The caret moves to the clicked column of the strip; the strip then takes the focus and the
    // caret starts blinking.
    m_line.ClickAt(m_strip->LastClick().x);
    EditLine(LE_REDRAW);
    m_strip->setFocus();
    SetTimer(kBlinkStartTimer, 10);
}

void CDlgled::OnGlyphCell(int id)
{
    if (const LedPaletteCell* cell = LedPaletteCellById(id))
        EditLine(cell->kind, cell->code);
}

void CDlgled::StopCaret()
{
    // Clears the caret flag at once and leaves kCaretStopTimer, 10 ms later, to turn the caret off
    // and move the focus.
    m_caretActive = FALSE;
    SetTimer(kCaretStopTimer, 10);
}

void CDlgled::SetCaretActive(BOOL active)
{
    m_caretActive = active;
    // The focus follows the caret: on the strip while it blinks, in the name box otherwise.
    if (active)
        m_strip->setFocus();
    else if (m_name->isEnabled())
        m_name->setFocus();
    else
        setFocus();
}

void CDlgled::TabFromName()
{
    // Tab from the name box makes the caret active, sets the input method to alphanumeric and
    // starts the blink on the strip.
    m_caretActive = TRUE;
    SetImeAlphanumeric(this);
    m_strip->setFocus();
    SetTimer(kBlinkStartTimer, 10);
}

void CDlgled::OnTimer(UINT_PTR id)
{
    switch (id) {
        case kBlinkStartTimer:
            // The start timer fires only once: it is replaced by the 500 ms blink, and the
            // fallthrough toggles the caret at once instead of half a second later.
            KillTimer(kBlinkStartTimer);
            SetTimer(kBlinkTimer, 500);
            [[fallthrough]];
        case kBlinkTimer:
            GetClientWidget()->update(toQRect(m_caretRect));
            m_caretOn = !m_caretOn;
            // A blink tick also makes the caret active, which moves the focus to the strip.
            if (!m_caretActive)
                SetCaretActive(TRUE);
            break;
        case kCaretStopTimer:
            GetClientWidget()->update(toQRect(StripRect()));
            // Both the blink timer and the stop timer are killed, so the caret stays off until
            // kBlinkStartTimer is started again.
            KillTimer(kBlinkTimer);
            KillTimer(kCaretStopTimer);
            m_caretOn = FALSE;
            SetCaretActive(FALSE);
            break;
        default:
            break;
    }
}

void CDlgled::OnButton(int id)
{
    switch (id) {
        case kAddId:
            StopCaret();
            EditMessage(ME_NEW);
            break;
        case kModifyId:
            EditMessage(ME_STORE);
            break;
        case kDeleteId:
            EditMessage(ME_DELETE);
            break;
        case kUpId:
            MoveMessage(true);
            break;
        case kDownId:
            MoveMessage(false);
            break;
        case kOkId:
            OnConfirm();
            break;
        case kCancelId:
            OnCancelEdit();
            break;
        default:
            break;
    }
}

void CDlgled::OnListClick(int row)
{
    StopCaret();
    // While a new row is open, a click on any other row discards that row first. row + 1 equals
    // the row count only when the clicked row is the last one, which is the new row.
    if (g_LedModifyMode && m_list->GetItemCount() != row + 1)
        EditMessage(ME_DISCARD_NEW);
    const int rows = m_list->GetItemCount();
    const bool full = rows >= LedMessageTable::MaxMessages;
    // A click beside the rows (row < 0) or on an editable row shows Modify and Delete. Add is
    // hidden while the clicked row is the open new row or the list is full. A default row offers
    // only Add, and only while the list has room.
    if (row < 0 || RowEditable(row)) {
        ShowModifyAndDelete((g_LedModifyMode && rows == row + 1) || full);
    } else {
        m_btnAdd->setVisible(!full);
        m_btnModify->hide();
        m_btnDelete->hide();
    }
    LayoutControls();
    m_dirty = FALSE;
    SelectMessage(row);
}

void CDlgled::OnListClickEmpty()
{
    SetTimer(kCaretStopTimer, 10);
    // A click below the rows opens a new row if the list has room.
    if (m_list->GetItemCount() < LedMessageTable::MaxMessages)
        EditMessage(ME_NEW);
}

void CDlgled::OnConfirm()
{
    const QString name = m_name->text();
    // An open new row with no name or no glyphs is discarded before anything is asked.
    if (g_LedModifyMode && (name.isEmpty() || m_lineBitmapWidth == 0)) {
        EditMessage(ME_DISCARD_NEW);
        m_dirty = FALSE;
    }
    if (m_dirty) {
        // A yes answer stores the unsaved changes. Otherwise an open new row is discarded, and
        // changes to an existing row are dropped.
        if (ShowMessage(MBT_OKCANCEL, text("LedUnsavedQuestion")) == IDYES)
            EditMessage(ME_STORE);
        else if (g_LedModifyMode)
            EditMessage(ME_DISCARD_NEW);
    }
    // A failed write was shown; the editor closes as confirmed all the same.
    SaveMessageFile(FALSE);
    ShowMessage(MBT_OK, text("LedClosingNotice"));
    EndDialog(kResultOk);
}

void CDlgled::OnCancelEdit()
{
    if (m_dirty)
        ShowMessage(MBT_OK, text("LedCancelNotice"));
    EndDialog(kResultCancelled);
}

void CDlgled::reject()
{
    OnCancelEdit();
}

bool CDlgled::OnLineKey(UINT key)
{
    // Home, End and the arrow keys only move the caret; the strip is then redrawn.
    switch (key) {
        case VK_HOME:
            m_line.Home();
            break;
        case VK_END:
            m_line.End();
            break;
        case VK_LEFT:
            m_line.Left();
            break;
        case VK_RIGHT:
            m_line.Right();
            break;
        default: {
            const LineKey action = lineKeyFor(key);
            if (action.kind == LE_REDRAW)
                return false;
            EditLine(action.kind, action.code);
            return true;
        }
    }
    EditLine(LE_REDRAW);
    return true;
}

BOOL CDlgled::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_LBUTTONDOWN) {
        // The name box's rectangle in global coordinates, so it can be compared with the message's
        // point.
        const QRect name(m_name->mapToGlobal(QPoint(0, 0)), m_name->size());
        if (name.contains(toQPoint(pMsg->pt))) {
            m_name->setFocus();
            // A click in the name box stops the caret; a click anywhere else makes the caret
            // active and hands the focus to the strip. Either way the click is still passed on to
            // the frame.
            SetTimer(kCaretStopTimer, 10);
        } else {
            m_caretActive = TRUE;
            SetImeAlphanumeric(this);
            m_strip->setFocus();
        }
        return CDrawFrame::PreTranslateMessage(pMsg);
    }
    if (pMsg->message != WM_KEYDOWN)
        return CDrawFrame::PreTranslateMessage(pMsg);

    const UINT key = UINT(pMsg->wParam);
    const bool inName = m_name->hasFocus();
    // Any key pressed in the name box marks the message as unsaved, even a key that does not
    // change the text.
    if (inName)
        m_dirty = TRUE;
    else
        SetImeAlphanumeric(this);
    // Return, Escape and Tab are consumed here whether the focus is in the name box or on the
    // strip.
    switch (key) {
        case VK_RETURN:
            OnConfirm();
            return TRUE;
        case VK_ESCAPE:
            OnCancelEdit();
            return TRUE;
        case VK_TAB:
            if (inName) {
                TabFromName();
            } else {
                m_name->setFocus();
                SetTimer(kCaretStopTimer, 10);
            }
            return TRUE;
        default:
            break;
    }
    // Strip keys act only while the name box lacks the focus. Keys that lineKeyFor does not map go
    // on to the frame.
    if (!inName && OnLineKey(key))
        return TRUE;
    return CDrawFrame::PreTranslateMessage(pMsg);
}

LRESULT CDlgled::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every WM_USER notice is consumed here and none reaches the frame; unknown ones are ignored.
    if (message == WM_USER) {
        switch (int(wParam)) {
            case SN_BUTTON_CLICK:
                OnButton(int(lParam));
                return 0;
            case SN_LIST_CLICK:
                OnListClick(int(lParam));
                return 0;
            case SN_LIST_CLICK_EMPTY:
                OnListClickEmpty();
                return 0;
            default:
                return 0;
        }
    }
    // Static controls report clicks as WM_COMMAND with STN_CLICKED, and the strip and the palette
    // cells are told apart by their ids.
    if (message == WM_COMMAND && HIWORD(DWORD(wParam)) == STN_CLICKED) {
        const int id = LOWORD(DWORD(wParam));
        if (id == kStripId) {
            OnStripClicked();
            return 0;
        }
        if (LedPaletteCellById(id)) {
            OnGlyphCell(id);
            return 0;
        }
    }
    return CDrawFrame::WindowProc(message, wParam, lParam);
}

bool CDlgled::clientEvent(QEvent* event)
{
    // A left press outside the strip stops the caret. Returning false leaves the event to its
    // normal handling.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const POINT at = fromQPoint(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (!StripRect().PtInRect(at))
            SetTimer(kCaretStopTimer, 10);
    }
    return false;
}

void CDlgled::changeEvent(QEvent* event)
{
    CDrawFrame::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        GetClientWidget()->update();
}

void CDlgled::paintClient(QPainter& dc)
{
    FillSolidRect(dc, m_rcClient, kBackground);
    PaintStrip(dc);
    PaintPalette(dc);
}

void CDlgled::PaintStrip(QPainter& dc)
{
    const RECT strip = StripRect();
    PaintLedStrip(dc, strip, m_line.m_lineBitmap, m_lineBitmapWidth);
    // The caret is painted only on an editable row. m_caretRect is recorded so that blink ticks
    // repaint only that rectangle.
    if (!RowEditable(SelectedRow()))
        return;
    const int a = LedCaretOffset(m_line.ColumnsBeforeCaret());
    m_caretRect = LedCaretRect(strip, a);
    PaintLedCaret(dc, strip, m_caretRect, m_caretOn, m_caret == 0 ? 0 : a);
}

void CDlgled::PaintPalette(QPainter& dc)
{
    for (int i = 0; i < kLedPaletteCellCount; ++i)
        PaintPaletteCell(dc, i);
}

void CDlgled::PaintPaletteCell(QPainter& dc, int index)
{
    const LedPaletteCell& cell = LedPaletteCells()[size_t(index)];
    const RECT& rc = cell.rect;
    FillSolidRect(dc, rc, 0x000000);
    const QImage* bitmap = cell.id == kLedPaletteBackSpaceId ? &m_backSpaceBitmap
                           : cell.id == kLedPaletteDeleteId  ? &m_deleteBitmap
                                                             : nullptr;
    if (bitmap) {
        if (!bitmap->isNull()) {
            // The bitmap is centred in its cell: a 40-pixel-wide bitmap in a 60-pixel cell starts
            // 10 pixels in.
            const int x = rc.left + (rc.Width() - bitmap->width()) / 2;
            const int y = rc.top + (rc.Height() - bitmap->height()) / 2;
            dc.drawImage(QPoint(x, y), *bitmap);
        }
    } else if (cell.id == kLedPaletteSpaceId) {
        // The space cell shows a bracket: a 3-pixel bar 12 to 15 pixels above the bottom, 10
        // pixels in from each side, with 3-pixel uprights rising 8 pixels at both ends.
        FillSolidRect(dc, RECT{rc.left + 10, rc.bottom - 15, rc.right - 10, rc.bottom - 12}, 0xFFFFFF);
        FillSolidRect(dc, RECT{rc.left + 10, rc.bottom - 20, rc.left + 13, rc.bottom - 12}, 0xFFFFFF);
        FillSolidRect(dc, RECT{rc.right - 13, rc.bottom - 20, rc.right - 10, rc.bottom - 12}, 0xFFFFFF);
    } else {
        dc.setFont(m_paletteFont);
        dc.setPen(Qt::white);
        RECT textRect = rc;
        DrawText(dc, cell.label, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc.save();
    dc.setPen(QPen(toQColor(kCellFrame), 0));
    dc.setBrush(Qt::NoBrush);
    // Taking one off the width and height keeps the one-pixel frame inside the cell's rectangle.
    dc.drawRect(QRect(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1));
    dc.restore();
}

int RunLedEditor(const QString& setupFolder, QWidget* parent)
{
    CDlgled dialog(parent);
    // The folder must be set before DoModal, since OnInitDialog reads the message file from it.
    dialog.m_setupFolder = setupFolder;
    return dialog.DoModal();
}
