#pragma once
// The recording list's header: painted in the header colours with the list's own font, at the
// height of a 12-point font; sections keep their widths (no dragging, no resize cursor, no sizing
// by double click).

#include <QtGui/QFont>
#include <QtWidgets/QHeaderView>

class CSkinListHeader : public QHeaderView {
public:
    explicit CSkinListHeader(QWidget* parent = nullptr);

    // The list's font, in which the texts are drawn; set by the list.
    QFont m_textFont;
    // Sets the header's height.
    QFont m_heightFont;

    // The header as it is painted now.
    QImage Render();

protected:
    void paintEvent(QPaintEvent* e) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};
