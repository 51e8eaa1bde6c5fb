#pragma once

// The LAB's zoom slider: positions 0..1 spread the timeline's 2..20000 pixels per second evenly on a log scale.

namespace tonekiln::lab
{
double zoomForSliderPosition (double position);
double sliderPositionForZoom (double pixelsPerSecond);
} // namespace tonekiln::lab
