#pragma once
// A file read and written at explicit 64-bit positions (pread/pwrite), for the recording readers and
// the AVI repair. Every call reports short transfers and errors to the caller; nothing is retried
// behind its back except interrupted calls. Only a regular file opens: a folder, pipe or device is
// refused (EISDIR, EINVAL) without being waited on.

#include <QtCore/QString>

#include <sys/types.h>
#include <cstdint>

class RandomAccessFile {
public:
    enum OpenMode {
        ReadOnly,   // an existing file
        ReadWrite,  // an existing file, not truncated
        CreateNew,  // fails when the path exists
    };

    RandomAccessFile() = default;
    ~RandomAccessFile();
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    bool open(const QString& path, OpenMode mode);
    // name (one step, no '/') in the open folder: a link in its place is not followed (ELOOP), and
    // nothing on the way to the folder is looked up again.
    bool openIn(int folder, const QString& name, OpenMode mode);
    // A file the caller holds open as fd, through a descriptor of this object's own: the same file
    // whatever bears its name now or later. Read and written as fd allows.
    bool openDescriptor(int fd);
    // Closes the file; false when the system reports a deferred write error.
    bool close();
    bool isOpen() const { return m_fd >= 0; }
    // errno of the last failed open, read or write.
    int lastError() const { return m_errno; }
    // Forgets it: a new task on the object reports only its own failures.
    void clearError() { m_errno = 0; }

    // The current length, or -1.
    std::int64_t length() const;
    bool isRegularFile() const;
    // True when both objects are open on the same file (device and inode), whatever the paths.
    bool isSameFile(const RandomAccessFile& other) const;
    // Whether name in the open folder (a link there not followed) is this open file.
    bool isNamedIn(int folder, const QString& name) const;

    // Reads up to size bytes at pos; returns the bytes read (fewer only at the end of the file), or -1.
    std::int64_t readAt(std::int64_t pos, void* data, std::int64_t size);
    // Writes all size bytes at pos; false on any error or short write (disk full, device gone).
    bool writeAt(std::int64_t pos, const void* data, std::int64_t size);
    bool truncate(std::int64_t size);
    // Tells the system that the file is read front to back.
    void adviseSequential();

private:
    bool openAt(int folder, const QString& name, OpenMode mode, int flags);
    // Keeps the open descriptor when it is a regular file; closes it and notes why otherwise.
    bool keepRegularFile();

    int m_fd = -1;
    int m_errno = 0;
};
