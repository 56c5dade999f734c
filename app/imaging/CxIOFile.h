/*
 * Wraps a C stdio stream as a CxFile. Each call goes to the matching stdio function, and when no
 * stream is held it answers with a neutral value (0, -1, false or true). Ownership is decided per
 * handle by m_bCloseFile: Open always sets it, and Close and the destructor call fclose only when
 * it is set. Moves carry both the handle and the flag and null the source's handle, so the
 * source's Close and destructor then do nothing.
 */
#pragma once

#include "app/imaging/CxFile.h"

#include <cstdio>

// A CxFile on a C FILE. A file opened here is owned and closed by this object;
// a handle given by the caller is never closed. Move-only: two objects owning
// one handle would close it twice.
class CxIOFile : public CxFile {
public:
    // A null argument means no stream yet; a non-null one is the caller's, so the flag is false
    // and that handle is never passed to fclose.
    explicit CxIOFile(std::FILE* fp = nullptr) : m_fp(fp), m_bCloseFile(fp == nullptr) {}
    CxIOFile(const CxIOFile&) = delete;
    CxIOFile& operator=(const CxIOFile&) = delete;
    CxIOFile(CxIOFile&& other) noexcept : m_fp(other.m_fp), m_bCloseFile(other.m_bCloseFile) {
        other.m_fp = nullptr;
    }
    CxIOFile& operator=(CxIOFile&& other) noexcept {
        if (this != &other) {
            // The stream held now is closed first, if owned, so it is not lost when another one is
            // moved in.
            Close();
            m_fp = other.m_fp;
            m_bCloseFile = other.m_bCloseFile;
            other.m_fp = nullptr;
        }
        return *this;
    }
    ~CxIOFile() override { Close(); }

    bool Open(const char* filename, const char* mode) {
        // A held stream, owned or borrowed, is never replaced by Open.
        if (m_fp != nullptr || filename == nullptr || mode == nullptr) {
            return false;
        }
        m_fp = std::fopen(filename, mode);
        if (m_fp == nullptr) {
            return false;
        }
        m_bCloseFile = true;
        return true;
    }

    bool Close() override {
        // A borrowed handle is left open and the call still reports success.
        if (m_fp == nullptr || !m_bCloseFile) {
            return true;
        }
        const int rc = std::fclose(m_fp);
        m_fp = nullptr;
        return rc == 0;
    }

    std::size_t Read(void* buffer, std::size_t size, std::size_t count) override {
        return m_fp != nullptr ? std::fread(buffer, size, count, m_fp) : 0;
    }
    std::size_t Write(const void* buffer, std::size_t size, std::size_t count) override {
        return m_fp != nullptr ? std::fwrite(buffer, size, count, m_fp) : 0;
    }
    bool Seek(long offset, int origin) override {
        return m_fp != nullptr && std::fseek(m_fp, offset, origin) == 0;
    }
    long Tell() override { return m_fp != nullptr ? std::ftell(m_fp) : 0; }
    long Size() override {
        if (m_fp == nullptr) {
            return -1;
        }
        // The size is found by seeking to the end and back: at position 100 in a 5000-byte file it
        // gives 5000, and the stream returns to 100. A failing ftell or end seek gives -1.
        const long pos = std::ftell(m_fp);
        if (pos < 0 || std::fseek(m_fp, 0, SEEK_END) != 0) {
            return -1;
        }
        const long size = std::ftell(m_fp);
        std::fseek(m_fp, pos, SEEK_SET);
        return size;
    }
    bool Flush() override { return m_fp != nullptr && std::fflush(m_fp) == 0; }
    bool Eof() override { return m_fp == nullptr || std::feof(m_fp) != 0; }
    long Error() override { return m_fp != nullptr ? std::ferror(m_fp) : -1; }
    bool PutC(unsigned char c) override {
        // fputc returns the byte it wrote as an unsigned char value, so success means a match with
        // c; EOF never matches.
        return m_fp != nullptr && std::fputc(c, m_fp) == static_cast<int>(c);
    }
    long GetC() override { return m_fp != nullptr ? std::getc(m_fp) : -1; }

    std::FILE* GetHandle() const { return m_fp; }
    bool IsOwner() const { return m_bCloseFile; }

protected:
    std::FILE* m_fp = nullptr;
    bool m_bCloseFile = true;
};
