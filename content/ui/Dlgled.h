#pragma once
// The LED message editor: the card's led.ksv as a list of up to 20 named messages, each a line of
// glyphs composed on the strip from the palette or the keyboard. Nothing reaches the card before
// OK; Cancel leaves it as it was (except the default file that start-up may have created).
// DoModal ends with 1 after OK, 7 after Cancel, and 2, unshown, when the glyph set is incomplete,
// led.ksv cannot be opened or its default messages cannot be written.

#include "content/LedGlyphSet.h"
#include "content/LedLine.h"
#include "content/LedMessageTable.h"
#include "skin/DrawFrame.h"

#include <QtGui/QFont>
#include <QtGui/QImage>

#include <array>

class CClickStatic;
class CSkinButton;
class CSkinListCtrl;
class QLineEdit;

enum MessageEditMode : int {
    ME_STORE = 2,
    ME_DELETE = 3,
    ME_NEW = 4,
    ME_DISCARD_NEW = 5,
};

// The list is being edited (a row chosen for change): the add, move and store paths act on that row.
extern int g_LedModifyMode;

class CDlgled : public CDrawFrame {
public:
    static constexpr UINT kTemplateId = 110;
    static constexpr int kListId = 198;
    static constexpr int kNameId = 359;
    static constexpr int kStripId = 318;
    static constexpr int kAddId = 131;
    static constexpr int kModifyId = 167;
    static constexpr int kDeleteId = 136;
    static constexpr int kOkId = 170;
    static constexpr int kCancelId = 133;
    static constexpr int kUpId = 182;
    static constexpr int kDownId = 138;
    static constexpr UINT_PTR kBlinkStartTimer = 1;
    static constexpr UINT_PTR kBlinkTimer = 2;
    static constexpr UINT_PTR kCaretStopTimer = 3;
    static constexpr int kResultOk = 1;
    static constexpr int kResultFailed = 2;
    static constexpr int kResultCancelled = 7;

    explicit CDlgled(QWidget* parent = nullptr);
    ~CDlgled() override;

    int OnCreate() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The window's own close is a cancellation: the editor has no other way out.
    void reject() override;

    void LayoutControls();
    void SetupMessageList();
    BOOL LoadGlyphSet();
    BOOL LoadMessageFile();
    int SaveMessageFile(BOOL createDefaults);
    void SelectMessage(int row);
    int EditMessage(MessageEditMode mode);
    void MoveMessage(bool up);
    void EditLine(LineEditKind kind, int code = 0);
    void OnNameChanged();
    void fitNameFont();
    void OnStripClicked();
    void OnGlyphCell(int id);
    void OnConfirm();
    void OnCancelEdit();

    // The selected list row, -1 when none.
    int SelectedRow() const;

    // The card's Setup folder, set by the caller; the path of led.ksv once the file was loaded.
    QString m_setupFolder;
    // Where the glyph folders are; the program's own plugins/led/ unless a test points elsewhere.
    QString m_glyphFolder;
    LedMessageTable m_messages{};
    LedGlyphSet m_glyphSet;
    LedLine m_line;
    QStringList& m_lineCodes = m_line.m_lineCodes;
    int& m_caret = m_line.m_caret;
    int& m_lineLength = m_line.m_lineLength;
    int& m_lineColumns = m_line.m_lineColumns;
    int& m_lineBitmapWidth = m_line.m_lineBitmapWidth;
    BOOL m_dirty = FALSE;
    BOOL m_hideAddOnLayout = FALSE;
    BOOL m_caretActive = FALSE;
    BOOL m_caretOn = FALSE;
    RECT m_caretRect{};
    QFont m_nameFont;
    QFont m_paletteFont;
    QImage m_backSpaceBitmap;
    QImage m_deleteBitmap;

    CSkinListCtrl* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    CClickStatic* m_strip = nullptr;
    std::array<CClickStatic*, 78> m_cells{};
    CSkinButton* m_btnAdd = nullptr;
    CSkinButton* m_btnModify = nullptr;
    CSkinButton* m_btnDelete = nullptr;
    CSkinButton* m_btnOk = nullptr;
    CSkinButton* m_btnCancel = nullptr;
    CSkinButton* m_btnUp = nullptr;
    CSkinButton* m_btnDown = nullptr;

protected:
    void OnTimer(UINT_PTR id) override;
    void paintClient(QPainter& dc) override;
    bool clientEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PaintStrip(QPainter& dc);
    void PaintPalette(QPainter& dc);
    void PaintPaletteCell(QPainter& dc, int index);
    void OnButton(int id);
    void OnListClick(int row);
    void OnListClickEmpty();
    bool OnLineKey(UINT key);
    void FillMessageList();
    void SetModifyMode(int mode);
    void ShowEditButtons(bool add, bool modify, bool remove);
    void ShowModifyAndDelete(bool hideAdd);
    void StopCaret();
    void SetCaretActive(BOOL active);
    void TabFromName();
    RECT StripRect() const;
    bool RowEditable(int row) const;
};

// The LED command's editor: runs it on the card's Setup folder and returns DoModal's result.
int RunLedEditor(const QString& setupFolder, QWidget* parent = nullptr);
