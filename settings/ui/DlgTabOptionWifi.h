#pragma once
// The Wi-Fi page of the settings dialog (codes 203 and 206) on template 113: the device's client
// SSID, the client password, the hotspot SSID and password, and the mode. The mode goes into the
// record at once; the three texts stay in the public members, which follow every edit, until the
// dialog's OK checks them and takes them over. The password edits show their text only while they
// have the keyboard focus.

#include "settings/ui/OptionPage.h"

#include <QtCore/QString>

#include <array>

class COptionLine;
class COptionString;
class CSkinRadioButton;
class QLineEdit;

class CDlgTabOptionWifi : public COptionPage {
public:
    CDlgTabOptionWifi(QWidget* parent, CStructSetup* setup);

    static constexpr UINT kTemplateId = 113;
    static constexpr UINT kClientPasswordEdit = 389;
    static constexpr UINT kHotspotSsidEdit = 398;
    static constexpr UINT kHotspotPasswordEdit = 396;
    static constexpr UINT kClientSsidValue = 391;

    void LoadFromSetup() override;
    void OnRadioClick(UINT id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    COptionString* Row(UINT id) const;
    COptionLine* Line(UINT id) const;
    CSkinRadioButton* Radio(UINT id) const;
    QLineEdit* Edit(UINT id) const;

    QString m_strClientPassword;
    QString m_strHotspotSsid;
    QString m_strHotspotPassword;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QString* memberOf(const QLineEdit* edit);
    void OnKillFocus(QLineEdit* edit);

    std::array<COptionLine*, 3> m_Lines{};
    std::array<COptionString*, 11> m_Rows{};
    std::array<QLineEdit*, 3> m_Edits{};
    std::array<CSkinRadioButton*, 4> m_Radios{};
};
