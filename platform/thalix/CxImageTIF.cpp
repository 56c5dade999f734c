/*
 * Writes TIFF files. Without append, the plain encoder writes the image. With append, the whole
 * file is read from its start, AppendTiff adds the image as a new page in memory, and the result
 * is written back from offset zero.
 */
#include "platform/thalix/CxImageTIF.h"

#include "platform/thalix/codecs/Codecs.h"

bool CxImageTIF::Encode(CxFile* file, bool append) {
    if (!append) {
        return CxImage::Encode(file, kFormatTif);
    }
    if (file == nullptr || !IsValid()) {
        return Fail("no image or no file to write");
    }
    codecs::Bytes bytes;
    const long size = file->Size();
    if (size < 0 || !file->Seek(0, SEEK_SET)) {
        return Fail("TIFF: cannot read the file to append to");
    }
    bytes.resize(static_cast<std::size_t>(size));
    // An empty file is not read; AppendTiff then gets no bytes.
    if (size > 0 && file->Read(bytes.data(), 1, bytes.size()) != bytes.size()) {
        return Fail("TIFF: cannot read the file to append to");
    }
    std::string error;
    if (!codecs::AppendTiff(*this, bytes, error)) {
        return Fail(error);
    }
    // The file only grows: rewriting it from the start leaves nothing stale.
    if (!file->Seek(0, SEEK_SET) || file->Write(bytes.data(), 1, bytes.size()) != bytes.size() ||
        !file->Flush()) {
        return Fail("TIFF: cannot write the file");
    }
    return true;
}
