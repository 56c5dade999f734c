#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace media {

// The J formats are the plain ones at full range; the scaler wants them
// named plainly with the range set apart. Sets fullRange for a J format.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange);

} // namespace media
