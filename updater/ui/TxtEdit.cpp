/*
 * Keeps the box's text in edit-control form and shows a copy with plain newlines.
 */
#include "updater/ui/TxtEdit.h"

#include <QtWidgets/QScrollBar>

CTxtEdit::CTxtEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFrameShape(QFrame::NoFrame);
    setUndoRedoEnabled(false);
}

void CTxtEdit::SetWindowText(const QString& text)
{
    m_strText = text;
    QString shown = text;
    // Only the shown copy loses the "\r", so m_strText still counts each break as two.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(shown);
}

void CTxtEdit::AppendLine(const QString& text, int count)
{
    // A negative count appends and removes nothing.
    count = qMax(0, count);
    QString current = m_strText;
    // With limit 10, stored length 8 and count 3, 10 < 11, so the first 3 characters go.
    if (m_nLimitText < current.size() + count)
        current.remove(0, count);
    SetWindowText(current + text.left(count) + QLatin1String("\r\n"));
}
