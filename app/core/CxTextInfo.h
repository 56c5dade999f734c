#pragma once

// The text-drawing record belongs to the imaging library.
#include "platform/thalix/text/CxTextInfo.h"
