#pragma once
// One item of the update server's version list.

#include <QtCore/QString>

struct CVozirOrivavaVersionInfo {
    QString m_strModel;        // "Viewer", "Updater" or a device model name
    QString m_strFile;         // the file's name on the server
    QString m_strInfo;         // the name of its description text on the server; may be empty
    QString m_strVersion;      // compared as an ordinal string, never as numbers
    QString m_strSha1;         // 40 upper-case hexadecimal digits
    QString m_strDescription;  // built by the update program; empty when read

    friend bool operator==(const CVozirOrivavaVersionInfo&, const CVozirOrivavaVersionInfo&) = default;
};
