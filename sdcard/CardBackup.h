#pragma once
// The card's own files kept on the desktop while the card is formatted: the settings files, the
// device's text, LED and picture files and the IDB files, copied out before and back afterwards.
// A copy counts only when it reads back equal to its source; a desktop copy is deleted only after
// the card's file reads back equal to it; a file already on the desktop is never replaced (the copy
// takes a free numbered name); IDB files keep the card folder they came from.

#include "platform/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Card path and desktop path of each IDB file of the last backup, index-aligned.
extern QStringList g_IdbCardPaths;
extern QStringList g_IdbBackupPaths;

class CardBackup {
public:
    // desktop: the desktop folder (no trailing '/').
    explicit CardBackup(const QString& desktop);

    // Copies the card's files from root (a mount root ending in '/'), then the IDB files. FALSE at
    // the first file that could not be copied (FailedFile()); the copies made so far are kept.
    BOOL BackupCardFiles(const QString& root);
    // The IDB part on its own (root from BackupCardFiles).
    BOOL BackupIdbFiles();

    // Copies every backup back to the card now mounted at root (after a format, perhaps a new
    // root): the settings pair, info.txt, led.ksv, bb.txt, picture.bmp, then the IDB files; empties
    // the IDB lists. TRUE when a settings file or info.txt went back (the device then wants a pause).
    BOOL RestoreCardFiles(const QString& root);
    // Puts both settings files back where their desktop copies are still there (after a Cancel, or
    // when the restore above could not).
    void PutBackSettings(const QString& root);
    // Nothing can be put back (the card is gone): every copy made stays and is reported.
    void KeepAll();

    QString FailedFile() const { return m_failed; }
    // Desktop copies that should have gone back to the card but are still on the desktop.
    QStringList KeptCopies() const { return m_kept; }
    // Every desktop copy this backup made (for tests and the message of copies left).
    QStringList BackupPaths() const;

    enum Entry { DvrSetup, Setup, InfoText, LedFile, BbText, Picture, EntryCount };
    bool IsMade(Entry entry) const { return m_entries[entry].made; }
    QString BackupPath(Entry entry) const { return m_entries[entry].backup; }

private:
    struct Item {
        QString cardRelative;  // as found on the card, from the root
        QString backup;
        bool made = false;
    };
    bool backUp(const QString& relative, const QString& target, Item* item);
    bool putBack(const QString& root, Item* item);

    QString m_desktop;
    QString m_root;
    Item m_entries[EntryCount];
    // Which of the two settings files the restore puts back first (setup.bin's wins).
    int m_settingsPair = -1;
    QString m_failed;
    QStringList m_kept;
};
