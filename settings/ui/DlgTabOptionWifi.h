#pragma once
// The Wi-Fi page of the settings dialog (codes 203 and 206). The dialog reads the three texts the
// user typed when OK is pressed and takes them over into the record after its checks.

#include "settings/ui/OptionPage.h"

#include <QtCore/QString>

class CDlgTabOptionWifi : public COptionPage {
public:
    using COptionPage::COptionPage;

    QString m_strClientPassword;
    QString m_strHotspotSsid;
    QString m_strHotspotPassword;
};
