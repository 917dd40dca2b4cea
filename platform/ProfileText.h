#pragma once
// An INI file's text as the profile rules read it (platform/ProfileFile.h), read from disk once. A
// reader that asks for many values of one file (the version list: five keys for each of thousands of
// items) keeps one ProfileText and asks it, so that the file is read, decoded and split one time and
// each section is found through an index of the section names, not by a walk over every line.

#include "platform/WinTypes.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class ProfileText {
public:
    enum class Encoding { Ansi, Utf8, Utf16LE, Utf16BE };
    // Lines [header, end) of one section; header is its "[name]" line.
    struct Section {
        qsizetype header = 0;
        qsizetype end = 0;
    };

    // Reads and decodes the file. A missing file reads as empty text; false only when the file exists
    // and cannot be read (the text is then empty too).
    bool load(const QString& fileName, int countryCode);

    // The reading rules of GetPrivateProfileString and GetPrivateProfileInt, answered from this text.
    DWORD string(const QString& section, const QString& key, const QString& defaultValue, QString& value,
                 DWORD size) const;
    int integer(const QString& section, const QString& key, int defaultValue) const;
    // The value of key in the first section so named, unquoted; nullopt when the section or the key is
    // missing, or the key's line has no '='.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // The first section so named and the first line of key in it, found by walking the lines (the
    // writer, which changes the lines between lookups).
    std::optional<Section> findSection(const QString& section) const;
    std::optional<qsizetype> findKey(Section section, const QString& key) const;

    Encoding encoding() const { return m_encoding; }
    const QStringList& lines() const { return m_lines; }
    // The lines to change; the index of section names is made again at the next lookup.
    QStringList& editLines();
    // The text in this file's encoding (the ANSI code page of countryCode for an ANSI file), with a
    // byte-order mark for a Unicode one.
    QByteArray encode(const QString& text, int countryCode) const;

    // The name of a "key=value" or "key" line, without its blanks.
    static QString keyOf(const QString& line);
    // Text without its leading and trailing blanks (space, tab, CR, VT, FF).
    static QString trimmed(QStringView text);

    // Tests count the files read from disk: called with the name of each file load() opens. Returns
    // the hook it replaces.
    using ReadHook = std::function<void(const QString&)>;
    static ReadHook setReadHook(ReadHook hook);

private:
    void buildIndex() const;

    Encoding m_encoding = Encoding::Ansi;
    QStringList m_lines;
    // The header lines of the sections in file order, and the first of them for each case-folded name.
    mutable std::optional<QList<qsizetype>> m_headers;
    mutable QHash<QString, qsizetype> m_firstByName;
};
