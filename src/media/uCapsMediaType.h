#pragma once
// Turns the caps of a demuxed, still compressed stream into a TMediaType
// with the format block the format naming reads.  The first structure of the
// caps is used; caps that name neither video nor audio give an empty type
// (all GUIDs null, no block).  Unfixed fields are read where they are fixed
// and otherwise left at zero.

#include "uMediaTypes.h"

#include <gst/gst.h>

namespace dd {

TMediaType MediaTypeFromCaps(const GstCaps *caps);

// Average time per frame in 100-ns units for a frame rate num/den; 0 for a
// variable or unknown rate (num <= 0 or den <= 0).
std::int64_t AvgTimePerFrameFromRate(int num, int den);

} // namespace dd
