#pragma once
// The update window's description box: read-only, multi-line, with a vertical scroll bar. Its text
// is kept as an edit control keeps it (lines end in "\r\n", which count as two characters against
// the text limit), so that AppendLine makes room exactly where an edit control would.

#include <QtWidgets/QPlainTextEdit>

class CTxtEdit : public QPlainTextEdit {
public:
    explicit CTxtEdit(QWidget* parent = nullptr);

    // Appends the first count characters of text and "\r\n". When the text would pass the limit,
    // the first count characters of the box are removed first.
    void AppendLine(const QString& text, int count);

    // An edit control's default limit.
    static constexpr int kDefaultLimitText = 32767;
    int GetLimitText() const { return m_nLimitText; }
    void SetLimitText(int limit) { m_nLimitText = limit; }
    QString GetWindowText() const { return m_strText; }
    void SetWindowText(const QString& text);

private:
    int m_nLimitText = kDefaultLimitText;
    QString m_strText;
};
