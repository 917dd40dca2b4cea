#include "settings/SetupFile.h"

#include "common/DeviceIdentification.h"
#include "common/FileFunctions.h"
#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "platform/FolderBeneath.h"
#include "platform/PathResolver.h"
#include "platform/RegularFile.h"
#include "settings/SetupRecordTable.h"
#include "settings/StructSetup.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

SetupFileResult failure(const QString& path, const QString& text)
{
    SetupFileResult result;
    result.path = path;
    result.errorText = text;
    return result;
}

int writeAllAt(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

struct InPlaceWrite {
    bool done = false;  // the record is written; otherwise the whole file is to be replaced
    int error = 0;
};

// The record's own bytes written over the start of an existing file that is longer than the record:
// what lies behind it is neither read nor written (a settings file may be oversized, even sparse and
// huge). Those bytes are already on the disk, so the write needs no room; should it fail anyway, the
// record's old bytes go back. A file no longer than the record, or a link, is replaced whole.
InPlaceWrite writeRecordInPlace(const QString& path, const QByteArray& bytes)
{
    InPlaceWrite result;
    // Opened in its folder as found beneath the card, once: a link in the file's place, or a "Setup"
    // leading away, leaves the whole replacement to refuse it or replace the link itself.
    const int fd = openFileBeneath(path, cardOfSetupFile(path), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        result.error = errno == ELOOP ? 0 : errno;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if (st.st_size > bytes.size()) {
        QByteArray old(bytes.size(), Qt::Uninitialized);
        const ssize_t got = ::pread(fd, old.data(), size_t(old.size()), 0);
        int error = got == old.size() ? 0 : got < 0 ? errno : EIO;
        if (error == 0) {
            error = writeAllAt(fd, bytes);
            if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
                error = errno;
            if (error != 0) {
                writeAllAt(fd, old);
                ::fsync(fd);
            }
        }
        result.error = error;
        result.done = error == 0;
    }
    ::close(fd);
    return result;
}

}  // namespace

// The model table holds the file sizes; every record type must fill its model's file exactly.
static_assert(SetupRecordSizeOfModel(MODEL_VGA) == sizeof(SetupRecord101) &&
              SetupRecordSizeOfModel(MODEL_18G) == sizeof(SetupRecord101));
static_assert(SetupRecordSizeOfModel(MODEL_110HD) == sizeof(SetupRecord201));
static_assert(SetupRecordSizeOfModel(MODEL_110SP) == sizeof(SetupRecord202));
static_assert(SetupRecordSizeOfModel(MODEL_110SPW) == sizeof(SetupRecord203));
static_assert(SetupRecordSizeOfModel(MODEL_210HD) == sizeof(SetupRecord204));
static_assert(SetupRecordSizeOfModel(MODEL_210L) == sizeof(SetupRecord205));
static_assert(SetupRecordSizeOfModel(MODEL_260HD) == sizeof(SetupRecord206));
static_assert(SetupRecordSizeOfModel(MODEL_1300HD) == sizeof(SetupRecord207));
static_assert(SetupRecordSizeOfModel(MODEL_510HD) == sizeof(SetupRecord301));
// A 302 file is the first part of the memory record, up to the codes the 304 form keeps.
static_assert(SetupRecordSizeOfModel(MODEL_2300HD) == offsetof(SetupRecord302, protectedFilesCode));
static_assert(SetupRecordSizeOfModel(MODEL_3300HD) == sizeof(SetupRecord303));
static_assert(SetupRecordSizeOfModel(MODEL_7100FHD) == sizeof(SetupFile304));
static_assert(SetupRecordSizeOfModel(MODEL_5100FHD) == sizeof(SetupRecord305) &&
              SetupRecordSizeOfModel(MODEL_6100FHD) == sizeof(SetupRecord305));

int SetupFileSize(int code)
{
    return SetupRecordSizeOfModel(code);
}

int SetupRecordMemorySize(int code)
{
    return code == MODEL_2300HD || code == MODEL_7100FHD ? kSetupRecordSize302 : SetupFileSize(code);
}

QString SetupFileName(int code)
{
    return QLatin1String(code == MODEL_VGA || code == MODEL_18G ? kDvrSetupFileName : kSetupFileName);
}

QString SetupPathOf(int code)
{
    return IsVgaModel(code) ? g_DvrSetupPath : g_SetupPath;
}

BYTE* CurrentRecordOf(CStructSetup& store, int code)
{
    const SetupRecordRow* row = SetupRecordRowOf(code);
    return row ? row->current(store) : nullptr;
}

const BYTE* InitDefaultOf(const CStructSetup& store, int code)
{
    // The VGA pages have no Init; the 18G's default only makes a new file.
    if (IsVgaModel(code))
        return nullptr;
    // The 24 fps firmware of the 510HD (byte 0 of the current record 2) has a default of its own.
    if (code == MODEL_510HD && store.m_Current301.fwMajor == 2)
        return recordBytes(store.m_Default301B);
    const SetupRecordRow* row = SetupRecordRowOf(code);
    return row && row->factory ? row->factory(store) : nullptr;
}

SetupFileResult ReadSetupFile(const QString& path, int code, BYTE* record, const BYTE* template304)
{
    const int size = SetupFileSize(code);
    const QString existing = resolveExistingPath(path);
    QFile file(existing.isEmpty() ? path : existing);
    if (size == 0 || !record)
        return failure(file.fileName(), QStringLiteral("No settings record for model code %1.").arg(code));
    // A pipe or device in the settings file's place would hold the read for good.
    if (!existing.isEmpty() && !isRegularFile(existing))
        return failure(file.fileName(), qt_error_string(EINVAL));
    // Opened for reading and writing, as the device tools expect: a write-protected card refuses.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return failure(file.fileName(), file.errorString());
    if (code == MODEL_7100FHD) {
        CStructSetup::SerializeRecord304(template304, file, FALSE, record);
    } else if (file.read(reinterpret_cast<char*>(record), size) < 0) {
        return failure(file.fileName(), file.errorString());
    }
    if (file.error() != QFileDevice::NoError)
        return failure(file.fileName(), file.errorString());
    SetupFileResult result;
    result.ok = true;
    result.bytes = int(qMin<qint64>(file.size(), size));
    result.path = file.fileName();
    return result;
}

SetupFileResult WriteSetupBytes(const QString& path, const QByteArray& bytes)
{
    // A partial temporary file must never replace the card's file.
    // The settings file's folder stays on its card: a "Setup" that is a link leading away is refused.
    const AtomicFileResult written = writeFileAtomically(path, bytes, cardOfSetupFile(path));
    if (!written)
        return failure(path, qt_error_string(written.error));
    SetupFileResult result;
    result.ok = true;
    result.bytes = int(bytes.size());
    result.path = path;
    return result;
}

SetupFileResult WriteSetupFile(const QString& path, int code, BYTE* record, bool inPlace)
{
    const int size = SetupFileSize(code);
    const QString target = resolveCardPath(path);
    if (size == 0 || !record)
        return failure(target, QStringLiteral("No settings record for model code %1.").arg(code));

    QByteArray bytes;
    if (code == MODEL_7100FHD) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CStructSetup::SerializeRecord304(nullptr, buffer, TRUE, record);
    } else {
        bytes = QByteArray(reinterpret_cast<const char*>(record), size);
    }
    if (inPlace) {
        const InPlaceWrite written = writeRecordInPlace(target, bytes);
        if (written.error != 0)
            return failure(target, qt_error_string(written.error));
        if (written.done) {
            SetupFileResult result;
            result.ok = true;
            result.bytes = size;
            result.path = target;
            return result;
        }
    }

    SetupFileResult result = WriteSetupBytes(target, bytes);
    if (result.ok)
        result.bytes = size;
    return result;
}

SetupFileResult ReadSetupRecord(CStructSetup& store, int code, const QString& path)
{
    return ReadSetupFile(path, code, CurrentRecordOf(store, code), recordBytes(store.m_Default304));
}

SetupFileResult SaveSetupRecord(CStructSetup& store, int code, const QString& path)
{
    if (code == MODEL_3300HD)
        std::memcpy(store.m_Current303.writerTag, "Q7PC", 4);
    const SetupFileResult result = WriteSetupFile(path, code, CurrentRecordOf(store, code), false);
    if (result.ok && code == MODEL_7100FHD && !g_TimeLapseMode)
        CopyFileMakeFolder(result.path, g_LocalSetupPath);
    return result;
}

BOOL ApplyInitDefaults(CStructSetup& store, int code)
{
    const BYTE* source = InitDefaultOf(store, code);
    BYTE* target = CurrentRecordOf(store, code);
    if (!source || !target)
        return FALSE;
    std::memmove(target, source, std::size_t(SetupRecordMemorySize(code)));
    switch (code) {
        case MODEL_110SPW:
            store.m_Current203.clientChanged = 1;
            store.m_Current203.hotspotChanged = 1;
            break;
        case MODEL_260HD:
            store.m_Current206.clientChanged = 1;
            store.m_Current206.hotspotChanged = 1;
            break;
        case MODEL_3300HD:
            std::memcpy(store.m_Current303.writerTag, "Q7PC", 4);
            break;
        case MODEL_6100FHD:
            if (g_IsQhdModel)
                store.m_Current306.modelId = 81;
            break;
        default:
            break;
    }
    return TRUE;
}
