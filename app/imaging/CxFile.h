#pragma once

#include <cstddef>

// Byte stream the codecs read and write through: a C file or a memory block.
// Seek origins are the C ones (SEEK_SET, SEEK_CUR, SEEK_END).
class CxFile {
public:
    CxFile() = default;
    CxFile(const CxFile&) = default;
    CxFile& operator=(const CxFile&) = default;
    virtual ~CxFile() = default;

    virtual bool Close() = 0;
    virtual std::size_t Read(void* buffer, std::size_t size, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t size, std::size_t count) = 0;
    virtual bool Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;
    virtual long Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    virtual long Error() = 0;
    virtual bool PutC(unsigned char c) { return Write(&c, 1, 1) == 1; }
    virtual long GetC() = 0;
};
