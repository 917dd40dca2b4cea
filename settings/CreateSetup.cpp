#include "settings/CreateSetup.h"

#include "common/DeviceIdentification.h"
#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "platform/PathResolver.h"
#include "platform/Registry.h"
#include "settings/SetupRecordTable.h"
#include "settings/StructSetup.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

constexpr UINT kButtonQhd = 1187;

const CreateSetupButton kButtons[] = {
    {158, MODEL_VGA, "VGA"},          {160, MODEL_VGA, "VGA"},          {161, MODEL_VGA, "VGA"},
    {162, MODEL_VGA, "VGA"},          {163, MODEL_18G, "18G"},          {150, MODEL_110HD, "110HD"},
    {151, MODEL_110SP, "110SP"},      {152, MODEL_110SPW, "110SPW"},    {154, MODEL_210HD, "210HD"},
    {155, MODEL_210L, "210L"},        {156, MODEL_260HD, "260HD"},      {149, MODEL_1300HD, "1300HD"},
    {159, MODEL_510HD, "510HD"},      {1000, MODEL_510HD, "510HD"},     {153, MODEL_2300HD, "2300HD"},
    {157, MODEL_3300HD, "3300HD"},    {1021, MODEL_7100FHD, "7100FHD"}, {1191, MODEL_5100FHD, "5100FHD"},
    {1190, MODEL_6100FHD, "6100FHD"}, {1187, MODEL_6100FHD, "6100FHD"}, {1188, MODEL_5100FHD, "5100FHD"},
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
    // The buttons that make another file than their model's factory default: one per VGA device, the
    // 24 fps firmware of the 510HD, the 7100FHD's file form and the QHD variant of the 6100FHD.
    switch (buttonId) {
        case 158:
            return bytesOf(store.m_Default101[0], MODEL_VGA);
        case 160:
            return bytesOf(store.m_Default101[1], MODEL_VGA);
        case 161:
            return bytesOf(store.m_Default101[2], MODEL_VGA);
        case 162:
            return bytesOf(store.m_Default101[3], MODEL_VGA);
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
    const SetupRecordRow* row = SetupRecordRowOf(button->modelCode);
    if (!row || !row->factory)
        return {};
    return QByteArray(reinterpret_cast<const char*>(row->factory(store)), SetupFileSize(button->modelCode));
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
