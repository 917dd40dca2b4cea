/*
 * Validates a picked folder one character at a time, then builds the save folder from it. The
 * current save folder is read from, and stored to, the VGA or HD slot chosen by the model code;
 * storing writes both the main window and the registry.
 */
#include "settings/SavePath.h"

#include "common/MainWindowAccess.h"
#include "common/ModelTable.h"
#include "platform/Registry.h"

namespace {

bool allowed(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    // Only precomposed Hangul syllables pass; separate jamo fall outside this range and are
    // refused.
    if (u >= 0xAC00 && u <= 0xD7A3)
        return true;
    return QStringLiteral(":/._ ,-").contains(c);
}

}  // namespace

std::optional<QString> SaveFolderFor(const QString& picked, bool vga)
{
    for (QChar c : picked) {
        if (!allowed(c))
            return std::nullopt;
    }
    QString path = picked;
    // Only one trailing slash is dropped, so "C:/x/" with vga gives "C:/x/DU DOZ/".
    if (path.endsWith('/'))
        path.chop(1);
    const QString name = vga ? QStringLiteral("DU DOZ") : QStringLiteral("VU-VOVEREVO");
    // A substring match: "C:/DU DOZ2" already counts, giving "C:/DU DOZ2/".
    if (path.contains(name, Qt::CaseSensitive))
        return path + '/';
    return path + '/' + name + '/';
}

bool UsesVgaSavePath(int code)
{
    return IsVgaModel(code);
}

QString CurrentSavePath(int code)
{
    const MainWindowAccess* main = GetMainWindowAccess();
    if (!main)
        return {};
    return UsesVgaSavePath(code) ? main->GetSavePathVGA() : main->GetSavePathHD();
}

void StoreSavePath(int code, const QString& folder)
{
    const bool vga = UsesVgaSavePath(code);
    if (MainWindowAccess* main = GetMainWindowAccess()) {
        if (vga)
            main->SetSavePathVGA(folder);
        else
            main->SetSavePathHD(folder);
    }
    // Written even when there is no main window.
    RegSetString(QString::fromLatin1(kPlayerRegistryKey),
                 vga ? QStringLiteral("SaveFilePathVGA") : QStringLiteral("SaveFilePathHD"), folder);
}
