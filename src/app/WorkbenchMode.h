#pragma once

// The four modes of the main window, in the order of their tabs.

namespace tonekiln::mode
{
constexpr int play = 0;
constexpr int kiln = 1;
constexpr int library = 2;
constexpr int lab = 3;
} // namespace tonekiln::mode
