/*
 * Reorders the four edges between the two rectangle types, computing nothing.
 */
#include "kernel/HostRect.h"

hostapi::HostRect toHostRect(const cRect& r) {
    return hostapi::HostRect{r.top, r.left, r.bottom, r.right};
}

cRect fromHostRect(const hostapi::HostRect& r) {
    return cRect(r.left, r.right, r.top, r.bottom);
}
