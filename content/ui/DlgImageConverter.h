#pragma once
// The display-picture converter: opens a picture, shows it fitted on the source pane with a 3:2
// crop frame that the zoom sizes and the mouse and arrow keys move, shows the framed part on the
// result pane and saves it as the card's 480 x 320 screen-saver picture (m_outputPath). The
// picture is only ever decoded in memory; the converter writes no file but m_outputPath.

#include "content/ImageConverterCore.h"
#include "skin/DrawFrame.h"

#include <QtGui/QFont>

class CSkinButton;
class QLineEdit;

class CDlgImageConverter : public CDrawFrame {
public:
    static constexpr UINT kTemplateId = 109;
    static constexpr int kSourcePaneId = 273;
    static constexpr int kResultPaneId = 272;
    static constexpr int kOpenId = 143;
    static constexpr int kZoomEditId = 360;
    static constexpr int kRatioId = 174;
    static constexpr int kSaveId = 142;

    explicit CDlgImageConverter(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetupControls();
    void LoadPicture();
    void OnZoomEditUpdate();
    // Gives the zoom box the largest font in which its texts show whole.
    void FitZoomFont();
    void SavePicture();

    // The client area as it is painted now.
    QImage RenderClient();

    QString m_outputPath;
    QString m_filter;
    ImageConverterCore m_core;

    CWnd* m_sourcePane;
    CWnd* m_resultPane;
    CSkinButton* m_btnOpen;
    CSkinButton* m_btnRatio;
    CSkinButton* m_btnSave;
    QLineEdit* m_zoomEdit;
    QFont m_zoomFont;

protected:
    void paintClient(QPainter& dc) override;

private:
    void repaintPanes();
};

// The display-picture command's dialog: runs the converter modally for the card file outputPath
// (the source root's Setup/picture.bmp) and returns its DoModal result.
int RunImageConverter(const QString& outputPath, QWidget* parent = nullptr);
