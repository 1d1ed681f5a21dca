// The picture's layout, in pixels.  A main panel shows the domain 4 x 1 at
// 256 pixels a unit: a coarse cell is 2 x 2 pixels, a fine cell 1 x 1.
// Close-ups show 16 x 16 coarse cells at 12 pixels a cell, 6 a fine cell.
#pragma once

namespace regrid2x::layout {

inline constexpr int unit = 256;
inline constexpr int panel_width = 4 * unit, panel_height = unit;
inline constexpr int close_cells = 16, close_size = 192;
inline constexpr int margin = 24;
inline constexpr int z_labels = 40;  // left of a panel
inline constexpr int bar_gap = 12, bar_width = 16, bar_labels = 88;
inline constexpr int title_height = 64;
inline constexpr int header_height = 30;   // a field's name, min and max
inline constexpr int caption_height = 22;  // above a panel
inline constexpr int x_labels = 24;        // below a panel
inline constexpr int line_height = caption_height + panel_height + x_labels;
inline constexpr int field_gap = 18;
inline constexpr int field_height = header_height + 2 * line_height + field_gap;
inline constexpr int close_gap = 20;

// Left edges of the columns: the coarse and difference panels, then the
// fine panel and the close-ups.
inline constexpr int column1 = margin + z_labels;
inline constexpr int column2 = column1 + panel_width + bar_gap + bar_width + bar_labels + z_labels;
inline constexpr int image_width = column2 + panel_width + bar_gap + bar_width + bar_labels + margin;
inline constexpr int divergence_height = header_height + line_height + field_gap;
inline constexpr int image_height = title_height + 6 * field_height + divergence_height + margin;

inline constexpr double font_title = 26, font_header = 19, font_label = 14;

}  // namespace regrid2x::layout
