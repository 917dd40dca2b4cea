#pragma once
// The user-image editor: up to four pictures for the device's 480 x 272 front screen, each converted
// on entry (stretched, reduced to 252 colours and the fixed entries) and shown inside a drawing of
// the device's housing. The user adds, changes, renames, deletes and reorders them; OK writes the
// card's kcv_userimage.bin and kcv_imageflag.bin under g_CardRoot, or deletes both when every
// picture of a file that was there is gone.

#include "content/UserImageFile.h"
#include "skin/DrawFrame.h"

#include <QtGui/QFont>

#include <memory>

class CBitmapStaticCtrl;
class CIpStaticLabel;
class CSkinButton;
class CSkinListCtrl;
class QLineEdit;

class CDlgPreviewEX : public CDrawFrame {
public:
    static constexpr UINT kTemplateId = 399;
    static constexpr int kPreviewId = 1171;
    static constexpr int kLabelId = 1181;
    static constexpr int kListId = 1169;
    static constexpr int kNameEditId = 1170;
    static constexpr int kUpId = 1175;
    static constexpr int kDownId = 1176;
    static constexpr int kRenameId = 1177;
    static constexpr int kDeleteId = 1178;
    static constexpr int kChangeId = 1179;
    static constexpr int kAddId = 1180;
    static constexpr int kOkId = 1174;
    static constexpr int kCancelId = 1162;
    static constexpr int kClientWidth = 1079;
    static constexpr int kClientHeight = 572;

    explicit CDlgPreviewEX(QWidget* parent = nullptr);
    ~CDlgPreviewEX() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetupEditor();
    void SetClientSize();
    void LayoutButtons();
    void SetupNameEdit();
    void SetupList();

    void OnAddImage();
    void OnChangeImage();
    void OnRenameImage();
    void OnDeleteImage();
    void OnMoveUp();
    void OnMoveDown();
    void OnConfirm();

    void LoadPictureIntoSlot(const QString& path, const QString& name, int index);
    void SetListRow(const QString& name, int index);
    void StoreSlot(int index, const QString& name);
    void ShowSlot(int index);
    void ClearImages();
    void FillList(int count);

    // The composed background: the dialog's fill with the housing pictures in their places.
    const QImage& Background();

    CBitmapStaticCtrl* m_preview;
    CIpStaticLabel* m_label;
    CSkinListCtrl* m_list;
    QLineEdit* m_nameEdit;
    QFont m_nameFont;
    CSkinButton* m_btnUp;
    CSkinButton* m_btnDown;
    CSkinButton* m_btnRename;
    CSkinButton* m_btnDelete;
    CSkinButton* m_btnChange;
    CSkinButton* m_btnAdd;
    CSkinButton* m_btnOk;
    CSkinButton* m_btnCancel;

    QString m_picturePath;
    QString m_filter;
    QImage m_background;
    BOOL m_fileLoaded = FALSE;
    BOOL m_hasImages = FALSE;
    int m_current = -1;
    // Held on the heap: four pictures are over half a megabyte, too much for a caller's stack.
    std::unique_ptr<UserImageSlots> m_slots;

protected:
    void paintClient(QPainter& dc) override;

private:
    void DrawBackground();
    void ShowInstruction(const RECT& insets);
    int SelectedRow() const;
    void SelectOnly(int index);
};

// The user-image command's dialog: runs the editor modally on the card under g_CardRoot and returns
// its DoModal result.
int RunUserImageEditor(QWidget* parent = nullptr);
