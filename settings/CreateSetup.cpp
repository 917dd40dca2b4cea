#include "settings/CreateSetup.h"

#include "common/ProgramState.h"
#include "platform/PathResolver.h"
#include "platform/Registry.h"
#include "settings/StructSetup.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

constexpr UINT kButtonQhd = 1187;

const CreateSetupButton kButtons[] = {
    {158, 101, 48, "VGA"},      {160, 101, 48, "VGA"},      {161, 101, 48, "VGA"},
    {162, 101, 48, "VGA"},      {163, 102, 48, "18G"},      {150, 201, 30, "110HD"},
    {151, 202, 37, "110SP"},    {152, 203, 155, "110SPW"},  {154, 204, 38, "210HD"},
    {155, 205, 40, "210L"},     {156, 206, 146, "260HD"},   {149, 207, 42, "1300HD"},
    {159, 301, 44, "510HD"},    {1000, 301, 44, "510HD"},   {153, 302, 129, "2300HD"},
    {157, 303, 48, "3300HD"},   {1021, 304, 89, "7100FHD"}, {1191, 305, 88, "5100FHD"},
    {1190, 306, 88, "6100FHD"}, {1187, 306, 88, "6100FHD"}, {1188, 305, 88, "5100FHD"},
};

template <typename Record>
QByteArray bytesOf(const Record& record, int size)
{
    return QByteArray(reinterpret_cast<const char*>(recordBytes(record)), size);
}

}  // namespace

const CreateSetupButton* FindCreateSetupButton(UINT buttonId)
{
    for (const CreateSetupButton& button : kButtons) {
        if (button.id == buttonId)
            return &button;
    }
    return nullptr;
}

QByteArray CreateSetupBytes(const CStructSetup& store, UINT buttonId)
{
    const CreateSetupButton* button = FindCreateSetupButton(buttonId);
    if (!button)
        return {};
    switch (buttonId) {
        case 158:
            return bytesOf(store.m_Default101[0], 48);
        case 160:
            return bytesOf(store.m_Default101[1], 48);
        case 161:
            return bytesOf(store.m_Default101[2], 48);
        case 162:
            return bytesOf(store.m_Default101[3], 48);
        case 159:
            return bytesOf(store.m_Default301, 44);
        case 1000:
            return bytesOf(store.m_Default301B, 44);
        case 1021: {
            SetupRecord302 record = store.m_Default304;
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            CStructSetup::SerializeRecord304(nullptr, buffer, TRUE, recordBytes(record));
            return bytes;
        }
        case kButtonQhd: {
            SetupRecord305 record = store.m_Default306;
            record.modelId = 81;
            return bytesOf(record, 88);
        }
        default:
            break;
    }
    switch (button->modelCode) {
        case 102:
            return bytesOf(store.m_Default102, 48);
        case 201:
            return bytesOf(store.m_Default201, 30);
        case 202:
            return bytesOf(store.m_Default202, 37);
        case 203:
            return bytesOf(store.m_Default203, 155);
        case 204:
            return bytesOf(store.m_Default204, 38);
        case 205:
            return bytesOf(store.m_Default205, 40);
        case 206:
            return bytesOf(store.m_Default206, 146);
        case 207:
            return bytesOf(store.m_Default207, 42);
        case 302:
            return bytesOf(store.m_Default302, kSetupFileSize302);
        case 303:
            return bytesOf(store.m_Default303, 48);
        case 305:
            return bytesOf(store.m_Default305, 88);
        case 306:
            return bytesOf(store.m_Default306, 88);
        default:
            return {};
    }
}

SetupFileResult CreateSetupFile(const QString& root, UINT buttonId)
{
    const CreateSetupButton* button = FindCreateSetupButton(buttonId);
    if (!button)
        return {};

    // The dialog builds its store when it opens; building it here sees the same program state.
    const CStructSetup store;
    const QByteArray bytes = CreateSetupBytes(store, buttonId);

    const QString target = SetupFilePath(root, SetupFileName(button->modelCode));
    const QString folder = QFileInfo(target).path();
    // A folder that cannot be made shows up as the file that cannot be created.
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);

    const SetupFileResult result = WriteSetupBytes(target, bytes);
    if (!result.ok)
        return result;

    RegSetString(QString::fromLatin1(kPlayerRegistryKey), QStringLiteral("Type"),
                 QString::fromLatin1(button->type));
    g_ModelCode = button->modelCode;
    if (buttonId == kButtonQhd)
        g_IsQhdModel = TRUE;
    g_DvrSetupPath = SetupFilePath(root, SetupFileName(101));
    g_SetupPath = SetupFilePath(root, SetupFileName(201));
    return result;
}
