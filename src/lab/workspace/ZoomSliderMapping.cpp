/*
 * Converts between slider position and zoom: 0 gives 2, 0.5 gives 200, 1 gives 20000.
 */
#include "lab/workspace/ZoomSliderMapping.h"

#include <cmath>

namespace tonekiln::lab
{
double zoomForSliderPosition (double position)
{
    return 2.0 * std::pow (10000.0, position);
}

double sliderPositionForZoom (double pixelsPerSecond)
{
    return std::log (pixelsPerSecond / 2.0) / std::log (10000.0);
}
} // namespace tonekiln::lab
