#pragma once
// The card's Setup/NDFList.info: the recordings the device lists there are greyed in the recording
// list of the models that keep one (305, 306). The lines are read once per paint pass and again
// only when the file changes, since the list asks for every painted cell.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

class NdfListCache {
public:
    // A file past this size is read up to it.
    static constexpr qint64 kMaxBytes = 1 << 20;

    // Whether a line holds the stamp; re-checks the file under g_CardRoot when a new pass began.
    bool isListed(const QString& stamp);
    // Whether the list row with this date text ("YYYY-MM-DD hh:mm:ss") is listed for the model;
    // only models 305 and 306 keep the file.
    bool isRowListed(int modelCode, const QString& dateText);
    // The next question re-checks the file.
    void newPass() { m_bChecked = false; }
    int lineCount() const { return int(m_lines.size()); }
    int readCount() const { return m_nReads; }

private:
    void refresh();

    bool m_bChecked = false;
    QString m_path;
    qint64 m_size = -1;
    QDateTime m_modified;
    QList<QByteArray> m_lines;
    int m_nReads = 0;
};
