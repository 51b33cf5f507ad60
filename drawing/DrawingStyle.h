// The look the preview picture and the map share, so the two cannot drift apart.
#pragma once

#include "DrawingCanvas.h"

inline constexpr double kLabelSize = 10.0;
// Marks and names only where a rectangle has room for them.
inline constexpr double kMarkRoom = 14.0;
inline constexpr double kNameRoomWidth = 56.0;
inline constexpr double kNameRoomHeight = 26.0;

inline constexpr Colour kBackground{255, 255, 255, 255};
inline constexpr Colour kFrameColour{96, 96, 96, 255};
inline constexpr Colour kGraticuleColour{200, 200, 200, 255};
inline constexpr Colour kLabelColour{90, 90, 90, 255};
inline constexpr Colour kOutlineColour{70, 70, 70, 255};
inline constexpr Colour kShade{66, 133, 244, 34};            // one layer per nesting level
inline constexpr Colour kHighlightColour{142, 36, 170, 200}; // apart from the limits' red
inline constexpr Colour kTypedColour{30, 30, 30, 255};
inline constexpr Colour kSnappedColour{198, 40, 40, 255};
