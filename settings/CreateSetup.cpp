#include "settings/CreateSetup.h"

#include "common/DeviceIdentification.h"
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
    {158, 101, "VGA"},      {160, 101, "VGA"},      {161, 101, "VGA"},      {162, 101, "VGA"},
    {163, 102, "18G"},      {150, 201, "110HD"},    {151, 202, "110SP"},    {152, 203, "110SPW"},
    {154, 204, "210HD"},    {155, 205, "210L"},     {156, 206, "260HD"},    {149, 207, "1300HD"},
    {159, 301, "510HD"},    {1000, 301, "510HD"},   {153, 302, "2300HD"},   {157, 303, "3300HD"},
    {1021, 304, "7100FHD"}, {1191, 305, "5100FHD"}, {1190, 306, "6100FHD"}, {1187, 306, "6100FHD"},
    {1188, 305, "5100FHD"},
};

// The file form of a record: the first bytes of the record, as many as the model's file holds.
template <typename Record>
QByteArray bytesOf(const Record& record, int modelCode)
{
    return QByteArray(reinterpret_cast<const char*>(recordBytes(record)), SetupFileSize(modelCode));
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
            return bytesOf(store.m_Default101[0], MODEL_VGA);
        case 160:
            return bytesOf(store.m_Default101[1], MODEL_VGA);
        case 161:
            return bytesOf(store.m_Default101[2], MODEL_VGA);
        case 162:
            return bytesOf(store.m_Default101[3], MODEL_VGA);
        case 159:
            return bytesOf(store.m_Default301, MODEL_510HD);
        case 1000:
            return bytesOf(store.m_Default301B, MODEL_510HD);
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
            return bytesOf(record, MODEL_6100FHD);
        }
        default:
            break;
    }
    switch (button->modelCode) {
        case 102:
            return bytesOf(store.m_Default102, MODEL_18G);
        case 201:
            return bytesOf(store.m_Default201, MODEL_110HD);
        case 202:
            return bytesOf(store.m_Default202, MODEL_110SP);
        case 203:
            return bytesOf(store.m_Default203, MODEL_110SPW);
        case 204:
            return bytesOf(store.m_Default204, MODEL_210HD);
        case 205:
            return bytesOf(store.m_Default205, MODEL_210L);
        case 206:
            return bytesOf(store.m_Default206, MODEL_260HD);
        case 207:
            return bytesOf(store.m_Default207, MODEL_1300HD);
        case 302:
            return bytesOf(store.m_Default302, MODEL_2300HD);
        case 303:
            return bytesOf(store.m_Default303, MODEL_3300HD);
        case 305:
            return bytesOf(store.m_Default305, MODEL_5100FHD);
        case 306:
            return bytesOf(store.m_Default306, MODEL_6100FHD);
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

    const QString target = SettingsFilePath(root, SetupFileName(button->modelCode));
    const QString folder = QFileInfo(target).path();
    // A folder that cannot be made shows up as the file that cannot be created.
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);

    const SetupFileResult result = WriteSetupBytes(target, bytes);
    if (!result.ok)
        return result;

    RegSetString(QString::fromLatin1(kPlayerRegistryKey), QStringLiteral("Type"),
                 QString::fromLatin1(button->type));
    TakeCreatedSetup(root, button->modelCode, buttonId == kButtonQhd);
    return result;
}
