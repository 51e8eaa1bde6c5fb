// What the Workbench draws itself: the backdrop, the header, the recipe column and preview card of
// PLAY and KILN, the LIBRARY page, the status line and the toast.
#include "app/Workbench.h"

#include "app/SoundLookups.h"
#include "app/StatusLine.h"
#include "engine/SoundDisplayName.h"
#include "library/AudioPreview.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"
#include "visual/Wordmark.h"

namespace tonekiln
{
namespace
{
const juce::Colour toastFill{0xF0151718};
const juce::Colour toastText{0xFFF1F0EC};
const juce::Colour readyDot{0xFF76AD97};

bool isSourceOperation (const juce::String& op)
{
    return op == "variation" || op == "inpaint" || op == "continue";
}
} // namespace

void Workbench::showStatus (const juce::String& text)
{
    statusText = text;
    statusUntilMs = juce::Time::getMillisecondCounterHiRes() + 4000.0;
    repaint();
}

bool Workbench::isToastShowing() const
{
    return statusText.isNotEmpty() && juce::Time::getMillisecondCounterHiRes() <= statusUntilMs;
}

void Workbench::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    if (visual::isDarkAppearance())
        g.fillAll (p.paper);
    else
    {
        g.setGradientFill (juce::ColourGradient (p.backdropCentre, 0.5f * (float) getWidth(),
                                                 0.42f * (float) getHeight(), p.backdropEdge, 0.0f, (float) getHeight(),
                                                 true));
        g.fillAll();
    }

    paintHeader (g);
    if (mode == mode::library)
        paintLibraryPage (g);
    else if (mode != mode::lab)
        paintRecipePanel (g);
    if (mode != mode::lab)
        paintStatusLine (g);
}

void Workbench::paintHeader (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto W = (float) getWidth();
    const auto sx = geometry.scaleX, sy = geometry.scaleY;
    const auto library = mode == mode::library, lab = mode == mode::lab;

    const auto inset = (library || lab ? 88.0f : 102.0f) * sx;
    g.setColour (p.hair);
    g.drawHorizontalLine ((int) ((lab ? 80.0f : library ? 91.0f : 117.0f) * sy), inset, W - inset);

    const auto& shapes = visual::wordmarkPaths();
    const auto shapeBounds = shapes.letters.getBounds().getUnion (shapes.accent.getBounds());
    const auto e = library ? 22.0f : 27.0f;
    const auto markWidth = shapeBounds.getHeight() > 0.0f ? e * shapeBounds.getWidth() / shapeBounds.getHeight() : 0.0f;
    const auto t = lab ? 14.0f : library ? 27.0f : 43.0f;
    const juce::Rectangle<float> mark (W / 2.0f - markWidth / 2.0f, (48.0f - e) / 2.0f + t * sy, markWidth, e);
    visual::drawWordmark (g, mark, p.wordmark);

    const auto ruleY = (int) (t * sy + 24.0f);
    const auto length = juce::jmin (0.115f * W, 205.0f);
    g.setColour (p.rule);
    g.drawHorizontalLine (ruleY, mark.getX() - 34.0f - length, mark.getX() - 34.0f);
    const auto chipLeft = (float) engineChip.getX();
    if (chipLeft > mark.getRight() + 42.0f)
    {
        const auto start = mark.getRight() + 34.0f;
        g.drawHorizontalLine (ruleY, start, juce::jmin (chipLeft - 12.0f, start + length));
    }

    const auto E = lab ? 22.0f : library ? 30.0f : 50.0f;
    g.setColour (p.hair);
    g.drawVerticalLine (openButton.getRight() + 56, E * sy + 5.0f, E * sy + 26.0f);

    g.setColour (session.ready ? readyDot : session.connected ? p.yellow : p.muted);
    g.fillEllipse ((float) engineChip.getX() + 1.0f, (float) engineChip.getY() + 13.0f, 5.0f, 5.0f);

    const auto strip = geometry.modeTabStrip;
    g.setColour (p.hair);
    const auto centre = (int) strip.getCentreY();
    g.drawHorizontalLine (centre, 110.0f * sx, strip.getX() - 46.0f);
    g.drawHorizontalLine (centre, strip.getRight() + 46.0f, W - 110.0f * sx);
    g.setColour (p.band);
    g.fillRoundedRectangle (strip, 13.0f);
    g.setColour (juce::Colour (visual::isDarkAppearance() ? 0xFF333639 : 0xFFDBD7D1));
    g.drawRoundedRectangle (strip, 13.0f, 1.0f);
}

juce::String Workbench::transportTimeText (bool withHundredths) const
{
    // The player's times while it holds the sound the card names; else that sound's own length (a
    // picked sound whose audio did not arrive must not show the length of the one before it).
    const auto* sel = findSelectedSound (session);
    const auto holdsNamed = previewingSource || sel == nullptr || previewKey == sel->artifactId;
    const auto length = holdsNamed ? previewView.durationSec : sel->durationSec;
    const auto position = holdsNamed ? juce::jmin (preview->positionSec(), previewView.durationSec) : 0.0;
    return formatMinutesSeconds (position, withHundredths) + " / " + formatMinutesSeconds (length, withHundredths);
}

void Workbench::paintStatusLine (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto line =
        statusLineFor (session, previewView.error.isNotEmpty() ? previewView.error : preview->getOutputProblem(), mode);
    if (line.text.isEmpty())
        return;
    g.setColour (line.isError ? p.error : p.muted);
    g.setFont (visual::monoFont (11.0f));
    g.drawFittedText (line.text, 40, getHeight() - 30, getWidth() - 80, 20, juce::Justification::centred, 1);
}

void Workbench::paintOverChildren (juce::Graphics& g)
{
    if (!isToastShowing())
        return;
    const auto font = visual::monoFont (11.0f);
    const auto width = juce::jmin (font.getStringWidthFloat (statusText) + 36.0f, (float) getWidth() - 40.0f);
    const juce::Rectangle<float> pill ((float) getWidth() / 2.0f - width / 2.0f, (float) getHeight() - 87.0f, width,
                                       34.0f);
    g.setColour (toastFill);
    g.fillRoundedRectangle (pill, 17.0f);
    g.setColour (toastText);
    g.setFont (font);
    g.drawFittedText (statusText, pill.toNearestInt(), juce::Justification::centred, 1);
}

void Workbench::paintRecipePanel (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto& op = liveOptions.operation;

    if (mode == mode::kiln)
    {
        const auto bar = geometry.operationBar;
        g.setColour (p.hair);
        g.drawHorizontalLine ((int) bar.getY(), bar.getX(), bar.getRight());
        g.drawHorizontalLine ((int) bar.getBottom(), bar.getX(), bar.getRight());
        g.setColour (p.muted);
        g.setFont (visual::monoFont (10.5f, juce::Font::bold));
        g.drawText ("OPERATION", juce::Rectangle<float> (bar.getX(), bar.getY(), 76.0f, bar.getHeight()),
                    juce::Justification::centredLeft, true);
    }

    // Preview card.
    const auto card = geometry.previewCard;
    const auto cx = card.getX(), cy = card.getY(), cw = card.getWidth(), ch = card.getHeight();
    {
        juce::Path shape;
        shape.addRoundedRectangle (card, 24.0f);
        juce::DropShadow (juce::Colours::black.withAlpha (0.07f), 22, {0, 12}).drawForPath (g, shape);
    }
    if (visual::isDarkAppearance())
    {
        g.setColour (juce::Colour (0xFF0A0C0D));
        g.fillRoundedRectangle (card, 24.0f);
        g.setColour (p.hair);
        g.drawRoundedRectangle (card.reduced (0.5f), 24.0f, 1.0f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF202223), card.getCentre(), juce::Colour (0xFF0B0C0D),
                                                 card.getTopLeft(), true));
        g.fillRoundedRectangle (card, 24.0f);
    }

    const auto* sel = findSelectedSound (session);
    const auto hasSelection = sel != nullptr && sel->artifactId.isNotEmpty();
    int letter = -1;
    if (hasSelection && !previewingSource)
    {
        const auto recent = recentSounds (session);
        for (size_t i = 0; i < recent.size(); ++i)
            if (recent[i]->artifactId == sel->artifactId)
                letter = (int) i;
    }
    if (letter >= 0)
    {
        g.setColour (p.accent);
        g.setFont (visual::uiFont (28.0f, juce::Font::bold));
        g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + letter)),
                    juce::Rectangle<float> (cx + 35.0f, cy + 35.0f, 38.0f, 30.0f), juce::Justification::centredLeft,
                    false);
    }

    const auto tx = cx + 35.0f + (letter >= 0 ? 60.0f : 0.0f);
    const auto right = cx + 35.0f + juce::jmax (cw - 70.0f, 0.0f);
    juce::String title;
    if (previewingSource)
        title = "SOURCE / " + previewedSource.title;
    else if (isSourceOperation (op) && !session.source.valid)
        title = "CHOOSE A SOURCE WAV TO EDIT";
    else if (hasSelection)
        title = soundDisplayName (*sel).toUpperCase();
    else
        title = "DESCRIBE THE SOUND YOU WANT TO CREATE";
    g.setColour (juce::Colour (0xFFE6E5E3));
    g.setFont (visual::monoFont (12.0f));
    g.drawFittedText (
        title, juce::Rectangle<float> (tx, cy + 35.0f, juce::jmax (right - tx - 190.0f, 0.0f), 30.0f).toNearestInt(),
        juce::Justification::centredLeft, 1);

    if (hasSelection && !previewingSource)
    {
        g.setColour (juce::Colour (0xFFA8ADAE));
        g.setFont (visual::monoFont (10.5f));
        g.drawText (juce::String (sel->durationSec, 2) + " s / " + juce::String (sel->sampleRate / 1000.0, 1) +
                        " kHz / " + (sel->channels == 2 ? "STEREO" : "MONO"),
                    juce::Rectangle<float> (right - 220.0f, cy + 35.0f, 220.0f, 30.0f),
                    juce::Justification::centredRight, true);

        juce::String tempo;
        if (sel->requestedBpm > 0.0)
            tempo << juce::String (sel->requestedBpm, 1) << " BPM requested";
        if (sel->measuredBpm > 0.0)
            tempo << (tempo.isNotEmpty() ? " / " : "") << juce::String (sel->measuredBpm, 1) << " measured";
        if (tempo.isNotEmpty())
        {
            const auto left = juce::jmax (cw - 70.0f - 260.0f, 0.0f) + cx + 35.0f;
            g.setColour (p.muted);
            g.setFont (visual::monoFont (9.0f));
            g.drawText (tempo, juce::Rectangle<float> (left, cy + 54.0f, juce::jmax (0.0f, right - left), 14.0f),
                        juce::Justification::centredRight, true);
        }
    }

    const auto wh = juce::jmax (0.0f, juce::jmax (juce::jmax (ch - 76.0f, 0.0f) - 44.0f, 0.0f) - 49.0f);
    previewWaveArea = {cx + 38.0f, cy + 82.0f, juce::jmax (cw - 76.0f, 0.0f), wh};
    const auto wx = previewWaveArea.getX(), wy = previewWaveArea.getY(), ww = previewWaveArea.getWidth();
    g.setColour (juce::Colour (0xFF747B7B).withAlpha (0.25f));
    g.drawHorizontalLine ((int) (wy + wh * 0.5f), wx, wx + ww);

    if (!regionEditor.isVisible() && (previewingSource || previewKey == session.selectedId) &&
        !previewView.peaks.empty() && previewView.error.isEmpty())
    {
        const auto L = juce::jmax (previewLength(), 0.01);
        const auto audio = previewView.durationSec;
        // Every position is drawn within the card, whatever the times hold.
        const auto xOf = [&] (double t, double span)
        { return wx + ww * (float) juce::jlimit (0.0, 1.0, std::isfinite (t / span) ? t / span : 0.0); };
        visual::drawPeakBars (g, &previewView.peaks, {wx, wy, xOf (audio, L) - wx, wh}, juce::Colour (0xFFF6F5EF), 0);
        const auto px = xOf (preview->positionSec(), L);
        g.setColour (p.accent);
        g.drawVerticalLine ((int) px, wy, wy + wh);

        if (mode == mode::kiln && previewingSource && !previewingJobSource && (op == "inpaint" || op == "continue"))
        {
            const auto M = juce::jmax (liveOptions.endSec, audio, 0.01);
            const auto xs = xOf (op == "continue" ? session.source.durationSec : liveOptions.startSec, M);
            const auto xe = xOf (liveOptions.endSec, M);
            g.setColour (p.accent.withAlpha (0.15f));
            g.fillRect (xs, wy, juce::jmax (0.0f, xe - xs), wh);
            g.setColour (p.accent);
            g.drawVerticalLine ((int) xs, wy, wy + wh);
            g.drawVerticalLine ((int) xe, wy, wy + wh);
        }

        juce::Path triangle;
        triangle.addTriangle (px - 5.0f, wy - 3.0f, px + 5.0f, wy - 3.0f, px, wy + 6.0f);
        g.setColour (p.accent);
        g.fillPath (triangle);
    }

    g.setColour (juce::Colour (0xFFC4C5C2));
    g.setFont (visual::monoFont (10.5f));
    g.drawText (transportTimeText (true),
                juce::Rectangle<int> (stopButton.getRight() + 15, transportButton.getY(), 160, 36),
                juce::Justification::centredLeft, true);

    // Recipe frame.
    const auto frame = geometry.recipeFrame;
    g.setColour (p.hair);
    g.drawHorizontalLine ((int) frame.getY(), frame.getX(), frame.getRight());
    g.drawHorizontalLine ((int) frame.getBottom(), frame.getX(), frame.getRight());
    if (isSourceOperation (op))
    {
        g.setColour (p.label);
        g.setFont (visual::monoFont (10.5f, juce::Font::bold));
        g.drawText ("01 / GENERATION RECIPE", juce::Rectangle<float> (frame.getX(), frame.getY() + 5.0f, 300.0f, 24.0f),
                    juce::Justification::centredLeft, true);

        const char* variationLabels[] = {"SOURCE WAV", "VARIATION AMOUNT", "DURATION / SECONDS", "VARIANTS"};
        const char* inpaintLabels[] = {"SOURCE WAV", "START / SECONDS", "END / SECONDS", "VARIANTS"};
        const char* continueLabels[] = {"SOURCE WAV", "SOURCE END / SECONDS", "ADD / SECONDS", "VARIANTS"};
        const auto* labels = op == "variation" ? variationLabels : op == "inpaint" ? inpaintLabels : continueLabels;
        const auto d = frame.getWidth() * 0.25f;
        g.setColour (p.muted);
        g.setFont (visual::monoFont (9.5f));
        for (int i = 0; i < 4; ++i)
            g.drawText (labels[i],
                        juce::Rectangle<float> (i * d + frame.getX() + (i > 0 ? 12.0f : 0.0f), frame.getY() + 29.0f,
                                                d - 18.0f, 18.0f),
                        juce::Justification::centredLeft, true);
        g.setColour (p.hair);
        for (int i = 1; i < 4; ++i)
            g.drawVerticalLine ((int) (i * d + frame.getX() - 12.0f), frame.getY() + 37.0f, frame.getBottom() - 12.0f);
    }
}

void Workbench::paintLibraryPage (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto sx = geometry.scaleX, sy = geometry.scaleY;
    const auto band = geometry.libraryHeaderBand;
    const auto n = (int) shownSounds.size();

    g.setColour (p.hair);
    g.drawHorizontalLine ((int) band.getY(), band.getX(), band.getRight());
    g.drawHorizontalLine ((int) band.getBottom(), band.getX(), band.getRight());

    const auto title = recentOnly                 ? juce::String ("RECENT")
                       : classFilter.isNotEmpty() ? classFilter.toUpperCase()
                                                  : juce::String ("ALL SOUNDS");
    const juce::Rectangle<float> titleRow (sx * 236.0f, sy * 280.0f, 150.0f, sy * 37.0f);
    g.setColour (p.ink);
    g.setFont (visual::uiFont (15.0f, juce::Font::bold));
    g.drawText (title, titleRow, juce::Justification::centredLeft, true);
    g.setColour (p.muted);
    g.setFont (visual::uiFont (11.0f));
    g.drawText ("/ YOUR SONIC COLLECTION",
                juce::Rectangle<float> (titleRow.getX() + 152.0f, titleRow.getY(),
                                        juce::jmax (0.0f, sx * 1448.0f - 152.0f), titleRow.getHeight()),
                juce::Justification::centredLeft, true);
    g.drawText (juce::String (n) + (n == 1 ? " SOUND" : " SOUNDS") + "   /   18 PER PAGE",
                juce::Rectangle<float> (sx * 236.0f, titleRow.getY(), sx * 1448.0f, titleRow.getHeight()),
                juce::Justification::centredRight, true);

    const auto first = n == 0 ? 0 : libraryPage * 18 + 1;
    const auto last = juce::jmin (libraryPage * 18 + 18, n);
    g.setFont (visual::uiFont (10.5f));
    g.drawText (juce::String (first) + "-" + juce::String (last) + " OF " + juce::String (n),
                juce::Rectangle<float> (geometry.galleryArea.getRight() - 170.0f, sy * 892.0f, 170.0f, 26.0f),
                juce::Justification::centredRight, true);

    g.setColour (p.hair);
    const auto previous = (float) previousPageButton.getX();
    g.drawHorizontalLine ((int) (sy * 892.0f + 13.0f), previous - 130.0f, previous - 30.0f);
    g.drawHorizontalLine ((int) geometry.transportBand.getY(), geometry.transportBand.getX(),
                          geometry.transportBand.getRight());

    const auto* sel = findSelectedSound (session);
    g.setColour (p.ink);
    g.setFont (visual::uiFont (12.0f, juce::Font::bold));
    g.drawFittedText (
        sel != nullptr && sel->artifactId.isNotEmpty() ? soundDisplayName (*sel) : juce::String ("Select a sound"),
        transportButton.getRight() + 16, transportButton.getY(), 170, 37, juce::Justification::centredLeft, 1);
    g.setColour (p.muted);
    g.setFont (visual::uiFont (10.5f));
    g.drawText (transportTimeText (false), volumeButton.getX() - 110, transportButton.getY(), 102, 37,
                juce::Justification::centredRight, true);
}
} // namespace tonekiln
