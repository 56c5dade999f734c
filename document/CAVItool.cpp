/*
 * Writes an AVI file through media::AviWriter. Open turns the codec text into a four-character
 * code; code 0 opens the file for raw rows, and at the first AddFrame the user picks a code
 * through one dialog shared by all instances, after which the writer is reopened under that code.
 * AddFrame reads and checks the DIB header fields itself, finds where the pixels start, and counts
 * the frames written. Close finishes the file and is called again by Open and by the destructor.
 * Errors after Open are appended to m_error rather than replacing it.
 */
#include "document/CAVItool.h"

#include "app/core/MessageBox.h"
#include "app/imaging/ByteOrder.h"

#include <cctype>
#include <cstdio>

namespace {
// One dialog for every CAVItool; until SetCompressorDialog installs one, the empty function makes
// the first-frame choice fail.
CAVItool::CompressorDialog& Dialog() {
    static CAVItool::CompressorDialog dialog;
    return dialog;
}

// Unpacks the code lowest byte first, the order FourCCOf packs it, so the code of "MJPG" prints as
// "MJPG".
std::string Chars(std::uint32_t code) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += char(code >> (8 * i));
    return s;
}
} // namespace

void CAVItool::SetCompressorDialog(CompressorDialog dialog) {
    Dialog() = std::move(dialog);
}

std::uint32_t CAVItool::FourCCOf(const std::string& codec) {
    // The three letters keep the case they were typed in, with a blank added; any other
    // three-letter text gives 0.
    if (codec.size() == 3 && std::tolower(static_cast<unsigned char>(codec[0])) == 'd' &&
        std::tolower(static_cast<unsigned char>(codec[1])) == 'i' &&
        std::tolower(static_cast<unsigned char>(codec[2])) == 'b')
        return media::FourCC(codec[0], codec[1], codec[2], ' ');
    if (codec.size() == 4)
        return media::FourCC(codec[0], codec[1], codec[2], codec[3]);
    return 0;
}

// Only fccHandler comes from code; every other field is printed as 0. snprintf cuts the text at
// the 1024-byte buffer.
std::string CAVItool::DumpOptions(std::uint32_t code) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "Dump of AVICOMPRESSOPTIONS\n"
                  "DWORD  fccType = streamtype(%s)\n"
                  "DWORD  fccHandler = %s\n"
                  "DWORD  dwKeyFrameEvery = %d\n"
                  "DWORD  dwQuality = %d\n"
                  "DWORD  dwBytesPerSecond = %d\n"
                  "DWORD  dwFlags = Unknown(%d)\n"
                  "LPVOID lpFormat = %d\n"
                  "DWORD  cbFormat = %d\n"
                  "LPVOID lpParms = %d\n"
                  "DWORD  cbParms = %d\n"
                  "DWORD  dwInterleaveEvery = %d\n",
                  "vids", Chars(code).c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    return text;
}

bool CAVItool::Open(const std::string& path, const std::string& codec, int fps) {
    // Finishes any file already open before the fields are replaced, and the count and error text
    // start over.
    Close();
    m_path = path;
    m_codec = codec;
    m_fps = fps;
    m_frames = 0;
    m_error.clear();
    m_code = FourCCOf(codec);
    // Code 0 is chosen in the dialog at the first frame: never refused here.
    if (m_code != 0 && !media::CanWriteFourCC(m_code)) {
        m_error = " A suitable compressor cannot be found.\n";
        return false;
    }
    // A code to be chosen later opens as raw rows; the choice replaces it.
    std::string why;
    if (!m_writer.Open(path, m_code != 0 ? m_code : media::FourCC('D', 'I', 'B', ' '), fps, &why)) {
        m_error = why;
        return false;
    }
    return true;
}

bool CAVItool::AddFrame(const std::uint8_t* dib, std::size_t size) {
    // 40 bytes is the smallest header whose fields are read below.
    if (!m_writer.IsOpen() || dib == nullptr || size < 40) {
        m_error += "AVI_CreateStream failed\n";
        return false;
    }
    // Little-endian fields at their header offsets: header size at 0, width 4, height 8, bit count
    // 14, image size 20, colours used 32. A negative height is refused below.
    const std::uint32_t headerSize = LoadLE<std::uint32_t>(dib);
    const auto width = LoadLE<std::int32_t>(dib + 4);
    const auto height = LoadLE<std::int32_t>(dib + 8);
    const int bits = LoadLE<std::uint16_t>(dib + 14);
    std::uint32_t imageSize = LoadLE<std::uint32_t>(dib + 20);
    const std::uint32_t colours = LoadLE<std::uint32_t>(dib + 32);
    if (headerSize < 40 || width <= 0 || height <= 0 || bits != 24 || colours > 256) {
        m_error += "AVI Compressed Stream Format setting failed.\n";
        return false;
    }
    // Rows are padded to 4 bytes: width 10 gives 30 bytes, stored as 32.
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
    // Size 0 means the padded rows of the whole picture.
    if (imageSize == 0)
        imageSize = std::uint32_t(stride * std::size_t(height));
    const std::size_t offset = std::size_t(headerSize) + std::size_t(colours) * 4;
    // The colour table sits between header and pixels. With width 10 and height 5 the pixels need
    // 160 bytes, which must fit in size after the offset.
    if (offset > size || size - offset < imageSize || imageSize < stride * std::size_t(height)) {
        m_error += "AVI Compressed Stream Format setting failed.\n";
        return false;
    }
    // The writer is reopened under the chosen code before the first frame is written into it.
    if (m_frames == 0 && m_code == 0) {
        std::uint32_t chosen = 0;
        if (!Dialog() || !Dialog()(chosen)) {
            m_error += "AVI Compressed Stream creation failed.\n";
            return false;
        }
        ShowMessageBox(DumpOptions(chosen), MB_OK);
        std::string why;
        if (!media::CanWriteFourCC(chosen) || !m_writer.Open(m_path, chosen, m_fps, &why)) {
            m_error += "AVI Compressed Stream creation failed.\n";
            m_error += " A suitable compressor cannot be found.\n";
            return false;
        }
        m_code = chosen;
    }
    std::string why;
    if (!m_writer.AddFrame(dib + offset, width, height, imageSize, &why)) {
        // A first-frame failure is left in m_error for the caller; later ones are shown at once
        // with a fixed code of -1 and leave m_error as it was.
        if (m_frames == 0) {
            m_error += why;
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "Error: AVIStreamWrite, error %d", -1);
            ShowMessageBox(text, MB_OK);
        }
        return false;
    }
    ++m_frames;
    return true;
}

// Only a failed finish replaces m_error; with nothing open it just returns the count.
int CAVItool::Close() {
    std::string why;
    if (m_writer.IsOpen() && !m_writer.Close(&why)) {
        m_error = why;
        return -1;
    }
    return m_frames;
}
