// Rectangles between the host's order (top, left, bottom, right) and cRect's (left, right, top,
// bottom).
#pragma once

#include "foundation/Rect.h"
#include "hostapi/Types.h"

hostapi::HostRect toHostRect(const cRect& rect);
cRect fromHostRect(const hostapi::HostRect& rect);
