// The band of the check's picture below the divergence, drawn only for a
// fine state whose values differ from a fresh regrid: for each fine file
// that holds such a value, a close-up around its first one, the value a
// fresh regrid's text gives beside the value the file gives, the point
// outlined.
#pragma once

#include "check/result/result.h"
#include "drawing/canvas.h"
#include "drawing/layout.h"

namespace regrid2x::check {

inline constexpr int value_close_ups_height =
    layout::header_height + layout::caption_height + layout::close_size + 72 + layout::field_gap;

// Whether a fine file's field values differ from a fresh regrid's: the
// band is drawn.
bool values_differ(const CheckResult& r);

// The band, its top edge at top.
void draw_value_close_ups(Canvas& canvas, const CheckResult& r, int top);

}  // namespace regrid2x::check
