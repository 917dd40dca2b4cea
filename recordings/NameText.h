#pragma once
// The names the recording scan puts together for its look-ups (a file's partner from the other camera,
// a moment's event text): made on the stack, since most are looked up once and never kept. Used by the
// scan's files only.

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVarLengthArray>

#include <algorithm>

// A name put together for a look-up, on the stack: most are looked up and never kept.
class NameText {
public:
    NameText& operator<<(QStringView text)
    {
        chars_.append(text.utf16(), text.size());
        return *this;
    }
    NameText& operator<<(QLatin1String text)
    {
        for (qsizetype i = 0; i < text.size(); ++i)
            chars_.append(char16_t(text[i].unicode()));
        return *this;
    }
    // Every from in the text so far becomes to.
    void replace(char16_t from, char16_t to) { std::replace(chars_.begin(), chars_.end(), from, to); }
    char16_t& operator[](qsizetype at) { return chars_[at]; }
    QStringView view() const { return QStringView(chars_.constData(), chars_.size()); }

private:
    QVarLengthArray<char16_t, 64> chars_;
};

// The flat layout's partner: the prefix with its camera digit swapped, the stamp and the extension.
inline NameText flatPartner(const QString& prefix, char16_t from, char16_t to, QStringView stamp,
                            const QString& extText)
{
    NameText partner;
    partner << prefix;
    partner.replace(from, to);
    partner << stamp << extText;
    return partner;
}

// The type-folder layout's partner: the last 'F' (or 'R') of the name swapped when ".MP4" follows it.
inline NameText typeFolderPartner(const QString& name, QChar from, QChar to)
{
    NameText partner;
    partner << name;
    const qsizetype at = name.lastIndexOf(from);
    if (at >= 0 && QStringView(name).mid(at + 1, 4) == QLatin1String(".MP4"))
        partner[at] = to.unicode();
    return partner;
}
