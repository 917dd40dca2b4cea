#pragma once
// The main window's map page: the player writes the position into the page's text inputs "X"
// (longitude) and "Y" (latitude); a left-button release over the page opens the address the page
// holds in its input "link_url".

#include "player/map/HtmlCtrl.h"

class CHtmlMap : public CHtmlCtrl {
public:
    explicit CHtmlMap(QWidget* parent = nullptr);

    // Sets the inputs named exactly "X" and "Y"; nothing while no document is loaded.
    void SetPosition(const QString& x, const QString& y);
    // The link address becomes the value of the last input named "link_url" (unchanged when none).
    void ReadLinkUrl();
    QString linkUrl() const { return m_strLinkUrl; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    QString m_strLinkUrl;
};
