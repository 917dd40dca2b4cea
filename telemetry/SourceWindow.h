#pragma once
// A window over a file that is walked front to back: callers look at any stretch of up to
// maxView() bytes in memory. The file is read in aligned blocks around what is asked for, plus a
// read-ahead the caller sets: small where it looks only at headers spaced far apart, a page where
// they lie close together; a look a byte back reads nothing again. Bytes past the end of the file
// read as zero, so a cut-off file never shows stale data.

#include <cstdint>
#include <memory>

class RandomAccessFile;

class SourceWindow {
public:
    static constexpr std::int64_t kPage = 4096;
    static constexpr std::int64_t kAlign = 64;

    explicit SourceWindow(std::int64_t maxView);
    ~SourceWindow();

    // The file is taken to end at length, whatever it grows to meanwhile.
    void attach(RandomAccessFile* file, std::int64_t length);
    std::int64_t maxView() const { return m_maxView; }
    // How far a read goes beyond the start of what is asked for (a page at first), at most maxView().
    void setReadAhead(std::int64_t bytes);

    // Bytes [pos, pos + size) of the file; *available tells how many of them lie inside the file.
    // The pointer stays valid until the next call. Null on a read error or a size above maxView().
    const char* view(std::int64_t pos, std::int64_t size, std::int64_t* available = nullptr);
    bool readFailed() const { return m_readFailed; }
    // Bytes [pos, pos + size) of the file where the window holds them already, else null; reads
    // nothing and moves nothing.
    const char* held(std::int64_t pos, std::int64_t size) const
    {
        return m_file && pos >= m_start && pos + size <= m_start + m_valid ? m_data.get() + (pos - m_start)
                                                                           : nullptr;
    }

private:
    bool fill(std::int64_t pos, std::int64_t size);

    RandomAccessFile* m_file = nullptr;
    std::int64_t m_length = 0;
    std::int64_t m_maxView;
    std::int64_t m_capacity;
    std::int64_t m_readAhead = kPage;
    std::unique_ptr<char[]> m_data;
    std::int64_t m_start = 0;  // file position of m_data[0]
    std::int64_t m_valid = 0;  // bytes of m_data read from the file
    bool m_readFailed = false;
};
