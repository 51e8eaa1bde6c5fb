/*
 * Lays out the editor from the top down: header, then plot and meters side by side, then tabs,
 * then the control grid. The grid's cells are assigned before the plot is sized, because the
 * number of rows decides how much height the plot may take. Only the selected section's controls
 * get cells when the kind has tabs. Sizes are limited step by step, so a small window shrinks the
 * header and plot instead of giving them negative sizes.
 */
#include "lab/mixer/logic/EffectEditorLayout.h"

#include "lab/mixer/logic/ParamControlMapping.h"

namespace tonekiln::lab
{
namespace
{
using Rect = juce::Rectangle<float>;

/** A header button of that width from the right of what is left, centred in it when it is too narrow. */
Rect takeHeaderButton (Rect& row, float width)
{
    return row.removeFromRight (width).withSizeKeepingCentre (width, 30.0f);
}

/** Grid cells (row, column, span) of the shown controls; -1 rows for hidden ones. */
struct Cell
{
    int row = -1, column = 0, span = 1;
};
} // namespace

bool isHeaderModeParameter (const EffectKindSpec& spec, int paramIndex)
{
    return juce::String (spec.kind) == "rampart" && paramIndex >= 0 && paramIndex < (int) spec.params.size() &&
           juce::String (spec.params[(size_t) paramIndex].key) == "mode";
}

bool hasSectionTabs (const EffectKindSpec& spec)
{
    return spec.sections.size() >= 2;
}

float EffectEditorLayout::headerButtonsLeft() const noexcept
{
    // The first mode button is the leftmost, since the layout places them from the last to the
    // first.
    return modeButtons.empty() ? removeButton.getX() : std::min (removeButton.getX(), modeButtons.front().getX());
}

EffectEditorLayout layoutEffectEditor (float width, float height, const EffectKindSpec* spec, int selectedSection,
                                       const std::vector<float>& modeButtonWidths, const std::vector<float>& tabWidths)
{
    EffectEditorLayout layout;
    const auto available = height < 21.0f ? 0.0f : height - 20.0f;
    const auto headerWidth = width < 29.0f ? 0.0f : width - 28.0f;
    layout.header = {14.0f, 10.0f, headerWidth, std::min (available, 40.0f)};
    // A low window loses the body first, then this gap, then header height: a height of 60 leaves
    // 40 for the header and nothing for the rest.
    const auto gap = std::min (8.0f, available - layout.header.getHeight());
    const auto bodyTop = layout.header.getBottom() + gap;
    const auto body = available - layout.header.getHeight() - gap;

    // A copy that is used up from the right, so layout.header keeps its full width.
    auto row = layout.header;
    layout.onButton = takeHeaderButton (row, 100.0f);
    row.removeFromRight (8.0f);
    layout.removeButton = takeHeaderButton (row, 86.0f);
    row.removeFromRight (12.0f);
    layout.modeButtons.resize (modeButtonWidths.size());
    // The test comes before the decrement takes effect, so the unsigned index stops at 0 without
    // wrapping into the loop body.
    for (auto i = modeButtonWidths.size(); i-- > 0;)
    {
        layout.modeButtons[i] = takeHeaderButton (row, modeButtonWidths[i]);
        row.removeFromRight (4.0f);
    }

    const auto tabs = spec != nullptr && hasSectionTabs (*spec);
    std::vector<Cell> cells;
    if (spec != nullptr)
    {
        // The selected section is limited to the list, so an index left over from another kind
        // still shows a section.
        const juce::String shown =
            tabs ? spec->sections[(size_t) juce::jlimit (0, (int) spec->sections.size() - 1, selectedSection)] : "";
        int gridRow = 0, column = 0;
        auto placed = false;
        for (size_t i = 0; i < spec->params.size(); ++i)
        {
            Cell cell;
            const auto& param = spec->params[i];
            if (!isHeaderModeParameter (*spec, (int) i) && (!tabs || shown == param.section))
            {
                cell.span = paramControlSpan (param);
                // Spans of 2, 1 and 2 put the third control on a new row, since 3 + 2 exceeds 4.
                // The test for column > 0 keeps an over-wide control from leaving an empty row
                // above it.
                if (column > 0 && column + cell.span > 4)
                {
                    ++gridRow;
                    column = 0;
                }
                cell.row = gridRow;
                cell.column = column;
                column += cell.span;
                placed = true;
            }
            // Hidden parameters get a cell too, so that the index in layout.controls stays the
            // parameter's index in the catalogue.
            cells.push_back (cell);
        }
        layout.rows = placed ? gridRow + 1 : 0;
    }

    const auto rows = (float) layout.rows;
    // The 48 is the 10 px above the grid plus 38 for the tab row, which is given back without
    // tabs. A body of 332 with tabs and two rows leaves 332 - 8 - 132 - 48 = 144. The plot keeps
    // at least 110 if the body has it, so many rows can run past the bottom.
    const auto plotHeight =
        std::min (body, std::max (110.0f, body + (tabs ? 0.0f : 38.0f) - 8.0f * (rows - 1.0f) - 66.0f * rows - 48.0f));
    const auto meterWidth =
        std::min (headerWidth, spec != nullptr && juce::String (spec->kind) == "rampart" ? 116.0f : 84.0f);
    layout.meters = {14.0f + headerWidth - meterWidth, bodyTop, meterWidth, plotHeight};
    layout.plot = {14.0f, bodyTop, std::max (0.0f, headerWidth - meterWidth - 10.0f), plotHeight};

    auto gridTop = layout.plot.getBottom() + 10.0f;
    if (tabs)
    {
        Rect tabRow{14.0f, gridTop, headerWidth, 30.0f};
        for (const auto w : tabWidths)
        {
            layout.tabs.push_back (tabRow.removeFromLeft (std::min (w, tabRow.getWidth())));
            tabRow.removeFromLeft (6.0f);
        }
        gridTop += 38.0f;
    }

    // The width less both 14 px margins and three 8 px gaps: 800 gives units of 187, and a control
    // spanning two is 382 wide.
    const auto unit = (width - 28.0f - 24.0f) / 4.0f;
    for (const auto& cell : cells)
    {
        if (cell.row < 0)
        {
            layout.controls.emplace_back();
            continue;
        }
        layout.controls.emplace_back (Rect{14.0f + (float) cell.column * (unit + 8.0f),
                                           gridTop + 74.0f * (float) cell.row,
                                           (float) cell.span * unit + (float) (cell.span - 1) * 8.0f, 66.0f});
    }
    return layout;
}
} // namespace tonekiln::lab
