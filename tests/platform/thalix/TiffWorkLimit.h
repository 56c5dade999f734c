/*
 * Holds the TIFF reader's work-byte limit at a given value while the object lives and puts back
 * the earlier value on destruction; copying is deleted, so that value is put back only once.
 */
#pragma once

#include "platform/thalix/codecs/Codecs.h"

#include <cstdint>

// The TIFF reader's work limit for one test.
class WorkLimit {
public:
    explicit WorkLimit(std::uint64_t bytes) : m_old(codecs::TiffWorkBytes()) {
        codecs::SetTiffWorkBytes(bytes);
    }
    ~WorkLimit() { codecs::SetTiffWorkBytes(m_old); }
    WorkLimit(const WorkLimit&) = delete;
    WorkLimit& operator=(const WorkLimit&) = delete;

private:
    std::uint64_t m_old;
};
