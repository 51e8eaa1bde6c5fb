// The LIBRARY screen as the program runs it: fifty kept sounds in the reference engine's store,
// searched, filtered, sorted and paged through real events, their thumbnails, the audition on the
// JACK dummy device, dragging out, the clipboard, the export and damaged cached audio.
#include "app/StatusLine.h"
#include "app/Workbench.h"
#include "app/WorkbenchMode.h"
#include "base/Sha256OfFile.h"
#include "engine/SoundDisplayName.h"
#include "lab/workspace/LabWorkspace.h"
#include "library/AudioPreview.h"
#include "refengine/engine/ArtifactRecord.h"
#include "support/ForeignDropTarget.h"
#include "support/ViewHarness.h"
#include "visual/Appearance.h"
#include "visual/FileClipboard.h"
#include "visual/FileClipboardPayload.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
// At 18 tiles per page, fifty sounds make three pages of 18, 18 and 14. The tests below have these
// numbers, and indices that follow from them, written in, so a change here means changing them
// too.
constexpr int seededCount = 50;

/** Fifty sounds of four classes: "Deep 1" to "Deep 50" (the texture sounds are "Rain n", their
    class nowhere in their names), an hour apart, the newest first and 4 s long; two are 40 days
    old and one has no time (it sorts last as text). */
std::vector<tktest::SeededSound> fiftySounds()
{
    const char* classes[] = {"kick", "snare", "texture", "bass"};
    // Read once, so that all ages are measured from the same instant and stay exactly an hour
    // apart.
    const auto now = juce::Time::currentTimeMillis();
    std::vector<tktest::SeededSound> sounds;
    for (int i = 0; i < seededCount; ++i)
    {
        tktest::SeededSound sound;
        // The classes repeat every four sounds. Indices 0 to 49 give 13 kicks, 13 snares, 12
        // textures and 12 basses, which are the counts the search and the filter are checked
        // against.
        sound.sampleClass = classes[i % 4];
        sound.name = sound.sampleClass == "texture"
                         ? "rain_" + juce::String (i + 1) + "_{id6}.wav"
                         : sound.sampleClass + "_deep_" + juce::String (i + 1) + "_{id6}.wav";
        // Indices 47 and 48 are 40 days old and 49 has no time. Forty days are 3,456,000,000 ms,
        // more than a 32-bit int can hold, so the product has to be computed in 64 bits.
        sound.createdAt = i == 49   ? juce::String()
                          : i >= 47 ? tonekiln::refengine::utcTimestamp (now - 40LL * 86400000)
                                    : tonekiln::refengine::utcTimestamp (now - (juce::int64) i * 3600000);
        // Apart from the first sound the lengths rise from 0.31 s at index 1 to 0.79 s at index
        // 49. All fifty differ, so sorting by duration has one correct order, with index 0 last.
        sound.seconds = i == 0 ? 4.0 : 0.3 + 0.01 * i;
        sound.channels = i % 3 == 0 ? 1 : 2;
        // A different pitch for each sound makes the files differ in content, and with it their
        // SHA-256, which the tests below compare with the ids.
        sound.frequency = 200.0 + 10.0 * i;
        sounds.push_back (sound);
    }
    return sounds;
}

/** Counts the device's callbacks beside the players; adds nothing to the output. */
struct CallbackCounter : juce::AudioIODeviceCallback
{
    // Atomic because the audio thread counts while the test reads on the message thread.
    std::atomic<int> calls{0};
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int outputChannels,
                                           int frames, const juce::AudioIODeviceCallbackContext&) override
    {
        // The device manager sums the output of its callbacks, so a buffer left as it was could
        // add stray samples to the sound. Channel pointers may be null for unused channels.
        for (int ch = 0; ch < outputChannels; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], frames);
        ++calls;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};

class LibraryView : public ::testing::Test
{
protected:
    // The Library is filled before any window exists, so the first listing the program gets
    // already holds the fifty sounds.
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        ASSERT_TRUE (tktest::ViewEnvironment::engineBuilt()) << "build tk-launcher and tk-refengine first";
        visual::setAppearance (visual::lightAppearance);
        ids = env.seedLibrary (fiftySounds());
        ASSERT_EQ (ids.size(), seededCount);
        // An empty id would make lookups by id fail much later and less clearly, so it stops the
        // test here.
        ASSERT_FALSE (ids.contains ({}));
    }

    // The window goes first, and the short pump then handles messages its closing left behind. The
    // appearance is shared by the whole process, and one test switches it to dark, so it is put
    // back for the next.
    void TearDown() override
    {
        window.reset();
        tktest::pump (50);
        visual::setAppearance (visual::lightAppearance);
    }

    /** Opens the program, waits for the engine and shows the whole Library. */
    void openLibrary()
    {
        window = std::make_unique<tktest::ViewWindow> (std::make_unique<Workbench>(), 1440, 900);
        ASSERT_TRUE (tktest::pumpUntil ([&] { return session().ready; }, 30000)) << session().notice;
        tktest::click (button ("LIBRARY"));
        // A ready session does not yet mean a filled listing, so the test also waits until all the
        // sounds are shown.
        ASSERT_TRUE (tktest::pumpUntil ([&] { return wb().getShownSounds().size() == (size_t) seededCount; }, 10000))
            << wb().getShownSounds().size();
    }

    Workbench& wb() { return window->as<Workbench>(); }
    const SessionView& session() { return wb().getSession(); }

    juce::Button& button (const juce::String& textOrTitle)
    {
        auto* found = tktest::findButton (wb(), textOrTitle);
        if (found == nullptr)
            ADD_FAILURE() << "no showing button " << textOrTitle;
        // Stands in when nothing was found, so that the caller can go on after the recorded
        // failure. It is static because the function returns a reference.
        static juce::TextButton none;
        return found != nullptr ? *found : none;
    }

    /** The sort button: it reads "RECENT" like the facet, which has a tooltip. */
    juce::Button& sortButton()
    {
        auto* found = tktest::findShowing<juce::Button> (
            wb(),
            [] (juce::Button& b) {
                // The button's caption is the current sort key, so all three captions are
                // accepted. The missing tooltip is what tells it from the RECENT facet.
                return b.getTooltip().isEmpty() &&
                       juce::StringArray{"RECENT", "NAME", "DURATION"}.contains (b.getButtonText());
            });
        static juce::TextButton none;
        return found != nullptr ? *found : none;
    }

    // Gives null when the sound is on another page, filtered out or shown as a list row. The tests
    // use that both to see that a tile is absent and to wait for one to appear.
    SoundTile* tileOf (const juce::String& id)
    {
        return tktest::findShowing<SoundTile> (wb(), [&] (SoundTile& t) { return t.getSound().artifactId == id; });
    }

    // Looks at direct children of the Workbench only. Tiles placed inside another container would
    // count as zero.
    int showingTiles()
    {
        int count = 0;
        for (auto* child : wb().getChildren())
            if (auto* tile = dynamic_cast<SoundTile*> (child); tile != nullptr && tile->isShowing())
                ++count;
        return count;
    }

    juce::StringArray shownIds()
    {
        juce::StringArray shown;
        for (const auto& sound : wb().getShownSounds())
            shown.add (sound.artifactId);
        return shown;
    }

    // The cached file is named after the id, and the id is the SHA-256 of its audio. That is how
    // the tests tell a whole file from a damaged one.
    juce::File cacheFile (const juce::String& id) { return env.stateDir().getChildFile ("cache/" + id + ".wav"); }

    // The pointer leads into the session's current listing and is good only until that listing is
    // replaced. Look the sound up again, or copy it, before pumping messages.
    const LibrarySound* listed (const juce::String& id)
    {
        for (const auto& sound : session().library)
            if (sound.artifactId == id)
                return &sound;
        return nullptr;
    }

    // Only waits; it does not ask for the audio. Something before it must have done so, such as
    // showing the sound's page or starting a drag.
    bool waitLocal (const juce::String& id)
    {
        return tktest::pumpUntil (
            [&]
            {
                const auto* sound = listed (id);
                return sound != nullptr && sound->audioReady && sound->file.existsAsFile();
            },
            15000);
    }

    void search (const juce::String& text)
    {
        // Selects the old text and replaces it with nothing before typing, so each search starts
        // from an empty field. Moving the focus away afterwards keeps later key presses out of it.
        auto* field = tktest::findEditor (wb(), "Search retained sounds");
        ASSERT_NE (field, nullptr);
        field->grabKeyboardFocus();
        field->selectAll();
        field->insertTextAtCaret ({}); // as a delete key does
        tktest::typeInto (*field, text);
        wb().grabKeyboardFocus();
        tktest::pump (50);
    }

    /** Picks the sound on its tile and waits until the player holds it. */
    void pick (const juce::String& id)
    {
        // The sound must be on the page now shown in the gallery, otherwise there is no tile to
        // click.
        auto* tile = tileOf (id);
        ASSERT_NE (tile, nullptr);
        tktest::click (*tile);
        // The right file alone is not enough: a length above zero shows that its audio has been
        // opened too. The wait covers fetching it from the engine first.
        ASSERT_TRUE (tktest::pumpUntil (
            [&] { return wb().getPreviewView().file == cacheFile (id) && wb().getPreviewView().durationSec > 0.0; },
            15000))
            << session().notice;
    }

    /** Answers the open export dialog with a file; false when no dialog showed. */
    bool chooseInDialog (const juce::File& file)
    {
        juce::FileBrowserComponent* browser = nullptr;
        // The result of the wait is not needed, because a dialog that did not appear leaves the
        // pointer null and the check below handles it.
        tktest::pumpUntil (
            [&]
            {
                return (browser = tktest::findShowingOnDesktop<juce::FileBrowserComponent> (
                            [] (juce::FileBrowserComponent&) { return true; })) != nullptr;
            },
            5000);
        if (browser == nullptr)
            return false;
        auto* name = tktest::findShowing<juce::TextEditor> (*browser, [] (juce::TextEditor&) { return true; });
        auto* save = tktest::findButtonOnDesktop ("Save");
        if (name == nullptr || save == nullptr)
            return false;
        name->setText (file.getFullPathName(), true);
        tktest::click (*save);
        // The dialog counts as answered once its Save button is gone from the desktop.
        return tktest::pumpUntil ([] { return tktest::findButtonOnDesktop ("Save") == nullptr; }, 5000);
    }

    // Declared before the window, so it is created first and destroyed last: the program does not
    // outlive the folders and the engine it works with.
    tktest::ViewEnvironment env;
    std::unique_ptr<tktest::ViewWindow> window;
    juce::StringArray ids; // in seeding order: ids[0] is the newest sound
};
} // namespace

// One long walk in which page, sort key and query carry over from step to step. Moving a step
// therefore changes what the later ones start from, above all the page number.
TEST_F (LibraryView, searchFilterSortAndPagingOverFiftySounds)
{
    openLibrary();

    // RECENT order, 18 per page.
    EXPECT_EQ (shownIds()[0], ids[0]);
    // Indices 0 to 46 have strictly falling times. The two after them are 40 days old and share
    // one time, so their order is not checked.
    EXPECT_EQ (shownIds()[46], ids[46]) << "newest first";
    EXPECT_EQ (showingTiles(), 18);
    EXPECT_FALSE (button ("<").isEnabled());
    EXPECT_TRUE (button (">").isEnabled());
    EXPECT_TRUE (button ("3").isVisible()) << "the last-page button shows the page count";

    tktest::click (button (">"));
    EXPECT_EQ (wb().getLibraryPage(), 1);
    EXPECT_NE (tileOf (ids[18]), nullptr) << "the second page starts at the 19th sound";
    EXPECT_EQ (tileOf (ids[0]), nullptr);
    tktest::click (button ("3"));
    EXPECT_EQ (wb().getLibraryPage(), 2);
    // Fifty sounds less two full pages of 18.
    EXPECT_EQ (showingTiles(), 14);
    EXPECT_FALSE (button (">").isEnabled());
    EXPECT_TRUE (button ("<").isEnabled());
    int threes = 0;
    for (auto* child : wb().getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing() && b->getButtonText() == "3")
            ++threes;
    // On the last page the current-page button and the last-page button would both read 3, so one
    // of them has to be hidden.
    EXPECT_EQ (threes, 1) << "on the last page only the current page button reads 3";
    tktest::click (button ("<"));
    EXPECT_EQ (wb().getLibraryPage(), 1);

    // A new sort key keeps the page; NAME compares digit runs by value.
    tktest::click (sortButton());
    ASSERT_TRUE (tktest::clickMenuItem ("Name"));
    EXPECT_EQ (sortButton().getButtonText(), "NAME");
    EXPECT_EQ (wb().getLibraryPage(), 1);
    const auto names = [&]
    {
        juce::StringArray shown;
        for (const auto& sound : wb().getShownSounds())
            shown.add (soundDisplayName (sound));
        return shown;
    }();
    // Compared as plain text, "Deep 10" would come before "Deep 2", because the character 1 sorts
    // before 2.
    EXPECT_LT (names.indexOf ("Deep 2"), names.indexOf ("Deep 10"));
    EXPECT_LT (names.indexOf ("Deep 50"), names.indexOf ("Rain 3"));
    tktest::click (sortButton());
    ASSERT_TRUE (tktest::clickMenuItem ("Duration"));
    // Index 1 lasts 0.31 s and index 0 lasts 4 s, the two ends of the range.
    EXPECT_EQ (shownIds()[0], ids[1]) << "shortest first";
    EXPECT_EQ (shownIds()[49], ids[0]);

    // A query returns to page 0; one that only the class holds still finds the sound.
    search ("texture");
    EXPECT_EQ (wb().getLibraryPage(), 0);
    // The word is in no name, as these sounds are called rain; the twelve hits at indices 2, 6 and
    // so on up to 46 come from the class alone.
    ASSERT_EQ (wb().getShownSounds().size(), 12u);
    for (const auto& sound : wb().getShownSounds())
        EXPECT_EQ (sound.sampleClass, "texture");
    // The query has a space while the stored names have underscores, so it can match only the name
    // as displayed. It must also match in one piece: "Deep 14" does not contain "Deep 4".
    search ("DEEP 4");
    juce::StringArray found;
    for (const auto& sound : wb().getShownSounds())
        found.add (soundDisplayName (sound));
    // The hits still stand in order of duration. Sorting them makes the comparison depend on which
    // sounds were found, not on the sort key left over from above.
    found.sort (true);
    EXPECT_EQ (found.joinIntoString (","), "Deep 4,Deep 40,Deep 41,Deep 42,Deep 44,Deep 45,Deep 46,Deep 48,Deep 49")
        << "ignoring case; 43 and 47 are rain";
    search ("nothing like it");
    EXPECT_TRUE (wb().getShownSounds().empty());
    EXPECT_EQ (showingTiles(), 0);
    EXPECT_NE (tktest::findShowing<juce::Label> (wb(), [] (juce::Label& l)
                                                 { return l.getText().startsWith ("No matching sounds."); }),
               nullptr);
    search ({});
    EXPECT_EQ (wb().getShownSounds().size(), (size_t) seededCount);

    // The class filter lists each class once.
    tktest::click (button (">"));
    tktest::click (button ("FILTERS +"));
    ASSERT_TRUE (tktest::clickMenuItem ("snare"));
    // The click on the next-page button just before had left page 0, so being there again is the
    // filter's doing.
    EXPECT_EQ (wb().getLibraryPage(), 0);
    // The snares are at indices 1, 5 and so on up to 49.
    EXPECT_EQ (wb().getShownSounds().size(), 13u);
    tktest::click (button ("FILTERS +"));
    ASSERT_TRUE (tktest::clickMenuItem ("All classes"));
    EXPECT_EQ (wb().getShownSounds().size(), (size_t) seededCount);

    // RECENT: the last 30 days; an unreadable time never counts.
    tktest::click (button ("RECENT"));
    // Fifty less the two that are 40 days old and the one without a time.
    EXPECT_EQ (wb().getShownSounds().size(), 47u);
    EXPECT_FALSE (shownIds().contains (ids[49]));
    EXPECT_FALSE (shownIds().contains (ids[48]));
    tktest::click (button ("ALL SOUNDS"));
    EXPECT_EQ (wb().getShownSounds().size(), (size_t) seededCount);

    // The list shows the same page as rows; a row picks its sound.
    tktest::click (sortButton());
    ASSERT_TRUE (tktest::clickMenuItem ("Recent"));
    // Back in RECENT order a position in the list equals an index into ids, which the checks on
    // rows below rely on.
    tktest::click (button (">"));
    tktest::click (button ("List view"));
    auto* list = tktest::findShowing<juce::ListBox> (wb(), [] (juce::ListBox&) { return true; });
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (showingTiles(), 0);
    EXPECT_EQ (list->getModel()->getNumRows(), 18);
    juce::SparseSet<int> rows;
    // The range excludes its end, so this selects row 2 alone. On the second page that is the
    // sound at index 18 + 2 = 20.
    rows.addRange ({2, 3});
    EXPECT_EQ (list->getModel()->getDragSourceDescription (rows).toString(), "tk-artifact:" + ids[20])
        << "a row of the second page carries the sound at its row + 18";
    // Gives the new list time to be laid out before a row's position is asked for.
    tktest::pump (100);
    tktest::clickAt (*list, list->getRowPosition (2, true).getCentre());
    EXPECT_EQ (session().selectedId, ids[20]);
    tktest::click (button ("Gallery view"));
    EXPECT_EQ (showingTiles(), 18);
}

TEST_F (LibraryView, thumbnailsOfTheShownPageArriveAndRepaintInTilesAndRows)
{
    openLibrary();

    // Only the shown page is fetched and drawn.
    ASSERT_TRUE (tktest::pumpUntil (
        [&]
        {
            // The tile's tooltip is the signal used here: once the waveform is in, it reads as the
            // sound's plain name. A missing tile counts as not ready yet, so the wait goes on.
            for (int i = 0; i < 18; ++i)
                if (auto* tile = tileOf (ids[i]); tile == nullptr || tile->getTooltip() != tile->getSound().name)
                    return false;
            return true;
        },
        30000))
        << "every tile of the page gets its waveform";
    // This has to run before any paging, which would start fetching further sounds.
    for (int i = 18; i < seededCount; ++i)
        EXPECT_FALSE (listed (ids[i])->audioReady) << "sound " << i << " is on another page";

    // Counts pixels darker than a quarter of full brightness, at scale 1 so that one pixel is one
    // point of the component. This works because the light appearance set in SetUp draws dark bars
    // on a light disc.
    auto countBarPixels = [] (juce::Component& c, juce::Rectangle<int> area)
    {
        const auto image = c.createComponentSnapshot (area, true, 1.0f);
        int dark = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.25f)
                    ++dark;
        return dark;
    };
    auto& tile = *tileOf (ids[1]);
    // The area taken is the inner part of the disc, away from its edge. For a disc of 90 it starts
    // 30 left of the tile's middle and 31 from the top, and measures 60 by 45.
    const auto disc = SoundTile::discSize (tile.getHeight(), false);
    EXPECT_GT (countBarPixels (tile, {tile.getWidth() / 2 - disc / 3, 9 + disc / 4, disc * 2 / 3, disc / 2}), 20)
        << "the waveform bars are drawn on the disc";
    tktest::saveSnapshot (wb(), "library-tiles-light");

    // The next page asks for its own thumbnails when it is shown.
    tktest::click (button (">"));
    EXPECT_TRUE (waitLocal (ids[18]));
    // Index 35 is the last tile of the second page, 18 + 17.
    EXPECT_TRUE (tktest::pumpUntil ([&] { return tileOf (ids[35])->getTooltip() == listed (ids[35])->name; }, 30000));
    tktest::click (button ("<"));

    tktest::click (button ("List view"));
    tktest::pump (200);
    tktest::saveSnapshot (wb(), "library-list-light");

    tktest::click (*tktest::findButton (wb(), "Settings"));
    ASSERT_TRUE (tktest::clickMenuItem ("Appearance"));
    ASSERT_TRUE (tktest::clickMenuItem ("Dark"));
    ASSERT_TRUE (tktest::pumpUntil ([] { return visual::isDarkAppearance(); }, 3000));
    tktest::pump (300);
    tktest::saveSnapshot (wb(), "library-list-dark");
    tktest::click (button ("Gallery view"));
    tktest::click (*tileOf (ids[2]));
    tktest::pump (300);
    tktest::saveSnapshot (wb(), "library-tiles-dark");
}

// The one sound of 4 s is taken through play, pause, seek, resume, stop and the natural end. Each
// step checks the position the step before it left, so their order matters.
TEST_F (LibraryView, anAuditionPlaysThroughTheDeviceSeeksPausesAndStops)
{
    openLibrary();
    auto& preview = wb().getPreview();
    auto& devices = preview.getDeviceManager();
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr) << "start a JACK server (JACK_DEFAULT_SERVER)";
    EXPECT_EQ (devices.getCurrentAudioDeviceType(), "JACK");
    CallbackCounter counter;
    // From here the audio thread uses the counter, which lives on the stack, so it has to be
    // removed again before the test returns.
    devices.addAudioCallback (&counter);

    pick (ids[0]);
    EXPECT_TRUE (preview.isPlaying()) << "a picked sound plays at once";
    EXPECT_NEAR (wb().getPreviewView().durationSec, 4.0, 1e-6);
    const auto calls = counter.calls.load();
    const auto start = preview.positionSec();
    tktest::pump (400);
    // More than 20 calls in 400 ms means a device period shorter than 20 ms. The position need
    // only move by half the time waited, which leaves room for a loaded machine.
    EXPECT_GT (counter.calls.load() - calls, 20) << "the device calls back in real time";
    EXPECT_GT (preview.positionSec() - start, 0.2);

    // Pause keeps the position; the seek bar lands where it is clicked.
    auto& transport = *tktest::findShowing<juce::Button> (wb(), [] (juce::Button& b)
                                                          { return b.getComponentID() == "transport-circle"; });
    tktest::click (transport);
    EXPECT_FALSE (preview.isPlaying());
    // The position is read after the pause and must then stay exactly the same, so a player that
    // went on by even one block would fail.
    const auto held = preview.positionSec();
    tktest::pump (300);
    EXPECT_DOUBLE_EQ (preview.positionSec(), held);
    auto& seekBar = *tktest::findShowing<SeekBar> (wb(), [] (SeekBar&) { return true; });
    // The bar's usable track is 5 pixels in from each side. With a width of 410 the click lands at
    // x = 305, which is 300 of 400 pixels or three quarters, and three quarters of 4 s is 3 s.
    tktest::clickAt (seekBar, {5 + (seekBar.getWidth() - 10) * 3 / 4, seekBar.getHeight() / 2});
    EXPECT_NEAR (preview.positionSec(), 3.0, 0.05);
    tktest::click (transport);
    tktest::pump (300);
    EXPECT_TRUE (preview.isPlaying());
    EXPECT_GT (preview.positionSec(), 3.1) << "playback goes on from the seek";

    // Stop rewinds; the end stops; a pick of the held sound plays it again from the start.
    tktest::click (button ("PLAY"));
    // The Stop button is used from the PLAY view, so the test goes there and returns to the
    // Library for the tiles.
    tktest::click (button ("Stop"));
    EXPECT_FALSE (preview.isPlaying());
    EXPECT_DOUBLE_EQ (preview.positionSec(), 0.0);
    tktest::click (button ("LIBRARY"));
    // Leaves 0.2 s to play, so the end comes well within the 3 s allowed.
    preview.seek (3.8);
    preview.play();
    EXPECT_TRUE (tktest::pumpUntil ([&] { return !preview.isPlaying(); }, 3000)) << "the end of the file stops";
    // This sound is already selected and loaded, so the click must replay it even though the
    // selection does not change.
    tktest::click (*tileOf (ids[0]));
    EXPECT_TRUE (preview.isPlaying());
    EXPECT_LT (preview.positionSec(), 0.2);
    devices.removeAudioCallback (&counter);
}

// Goes from a drag that stays inside the window to a real one that leaves it, then calls the drop
// hook directly for cases a pointer cannot easily reach, and ends with the clipboard. The file
// dragged out first is also the one put on the clipboard.
TEST_F (LibraryView, soundsLeaveAsCopiesInTheDragOutFolderAndOnTheClipboard)
{
    openLibrary();
    ASSERT_TRUE (waitLocal (ids[3]));
    const auto sound = *listed (ids[3]); // a copy: the listing is replaced while the test runs
    const auto dragOut = env.root().getChildFile ("Drag Out");
    // The copy carries the displayed name, "Deep 4.wav" for index 3, not the stored one.
    const auto copy = dragOut.getChildFile (soundDisplayName (sound) + ".wav");

    // A tile's drag starts after 8 pixels, carries the sound and never picks it.
    auto& tile = *tileOf (ids[3]);
    const auto centre = tile.getLocalBounds().getCentre();
    // Remembered so that the release can be shown to leave the selection alone, whichever sound
    // was selected before.
    const auto selected = session().selectedId;
    tktest::pressAt (tile, centre);
    tktest::dragTo (tile, centre + juce::Point<int> (7, 0));
    EXPECT_FALSE (wb().isDragAndDropActive()) << "7 pixels are not a drag";
    tktest::dragTo (tile, centre + juce::Point<int> (8, 0));
    EXPECT_TRUE (wb().isDragAndDropActive());
    EXPECT_EQ (wb().getCurrentDragDescription().toString(), "tk-artifact:" + ids[3]);
    EXPECT_TRUE (tile.isDragging());
    tktest::releaseAt (tile, centre + juce::Point<int> (8, 0));
    EXPECT_FALSE (tile.isDragging());
    EXPECT_EQ (session().selectedId, selected) << "releasing after a drag picks nothing";
    EXPECT_FALSE (dragOut.exists()) << "a drag inside the window copies nothing";

    // Out of the window with the display's pointer: the drop gets a copy, the same one each time.
    const auto from = tile.getScreenBounds().getCentre();
    const auto outside = juce::Point<int> (wb().getScreenBounds().getRight() + 200, from.y);
    // The framework notices the pointer leaving the window by polling it, so under load a quick
    // real drag can go unnoticed; it is tried again, more slowly, before the test gives up.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Reset for both passes. The second pass drags the same sound again to show that no second
        // file is made beside the first copy.
        bool dropped = false;
        for (int attempt = 1; attempt <= 3 && !dropped; ++attempt)
        {
            // The pause between steps grows from 150 to 300 and 450 ms, giving the framework's
            // polling more chances to see the pointer outside.
            ASSERT_TRUE (tktest::realPointerDrag (
                {from, from + juce::Point<int> (20, 0), outside, outside + juce::Point<int> (10, 0)}, 150 * attempt))
                << "needs xdotool";
            dropped = tktest::pumpUntil ([&] { return copy.existsAsFile(); }, 5000);
        }
        ASSERT_TRUE (dropped) << wb().getToastText();
        EXPECT_EQ (wb().getToastText(), "Dropped as " + copy.getFileName() + " (a copy; your Library is unchanged).");
    }
    EXPECT_EQ (dragOut.getNumberOfChildFiles (juce::File::findFiles), 1) << "the identical copy is reused";
    EXPECT_TRUE (copy.hasIdenticalContentTo (sound.file));
    EXPECT_EQ (sha256OfFile (sound.file), ids[3]) << "the Library's file is unchanged";

    // What the drag hands the system, for a sound not downloaded yet and one no longer listed.
    juce::StringArray files;
    // Starts as true, so that finding false later proves that the call set it.
    bool canMove = true;
    // Builds what a running drag would hand over, so the drop hook can be called without moving a
    // pointer.
    const auto details = [&] (const juce::String& id)
    { return juce::DragAndDropTarget::SourceDetails ("tk-artifact:" + id, &wb(), {}); };
    // Index 40 is on the third page, which has not been opened, so its audio has not been fetched.
    // The refused call below must be what starts the download.
    ASSERT_FALSE (listed (ids[40])->audioReady);
    EXPECT_FALSE (wb().shouldDropFilesWhenDraggedExternally (details (ids[40]), files, canMove));
    EXPECT_EQ (wb().getToastText(),
               "Fetching " + soundDisplayName (*listed (ids[40])) + " from the engine... drag it again in a moment.");
    ASSERT_TRUE (waitLocal (ids[40])) << "the refused drag asked for the audio";
    EXPECT_TRUE (wb().shouldDropFilesWhenDraggedExternally (details (ids[40]), files, canMove));
    ASSERT_EQ (files.size(), 1);
    const auto second = dragOut.getChildFile (soundDisplayName (*listed (ids[40])) + ".wav");
    EXPECT_EQ (files[0], fileUri (second)) << "a URI, so the framework passes it on unchanged";
    EXPECT_FALSE (canMove) << "the receiver must copy";
    ASSERT_FALSE (listed (ids[45])->audioReady);
    wb().dragOperationStarted (details (ids[45]));
    EXPECT_TRUE (waitLocal (ids[45])) << "a drag's start already asks for the audio";
    files.clear();
    EXPECT_FALSE (
        wb().shouldDropFilesWhenDraggedExternally (details (juce::String::repeatedString ("0", 64)), files, canMove));
    EXPECT_EQ (wb().getToastText(), "That sound is no longer listed.");
    // A description without the sound prefix is some other drag, and no files are offered for it.
    EXPECT_FALSE (wb().shouldDropFilesWhenDraggedExternally (
        juce::DragAndDropTarget::SourceDetails ("something else", &wb(), {}), files, canMove));

    // The program's clipboard owner offers the copy to other programs.
    ASSERT_NE (FileClipboard::current(), nullptr) << "the Workbench owns the clipboard";
    ASSERT_TRUE (putFileOnClipboard (copy));
    // Each clipboard target has its own framing: the URI list ends its line with CR LF, the file
    // manager format puts the word copy on a line before the URI, and plain text is the bare path.
    EXPECT_EQ (tktest::pasteFromClipboard ("text/uri-list"), fileUri (copy) + "\r\n");
    EXPECT_EQ (tktest::pasteFromClipboard ("x-special/gnome-copied-files"), "copy\n" + fileUri (copy));
    EXPECT_EQ (tktest::pasteFromClipboard ("UTF8_STRING"), copy.getFullPathName());
}

// A second window plays the program that accepts the drag but does not complete it. A late drop
// would go to whatever is clicked next, so a click on an empty part of the page follows each drag
// and must change nothing.
TEST_F (LibraryView, aDragOutThatTheOtherProgramNeverFinishesEndsAtTheReleaseAndNoLaterClickDropsIt)
{
    openLibrary();
    ASSERT_TRUE (waitLocal (ids[3]));
    const auto window = wb().getTopLevelComponent()->getScreenBounds();
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    // The other window takes the gap less 10 pixels on each side, so a gap of 120 leaves it 100
    // wide.
    ASSERT_GE (display.getRight() - window.getRight(), 120) << "room for the other program's window";
    tktest::ForeignDropTarget other (window.getRight() + 10, window.getY(), display.getRight() - window.getRight() - 20,
                                     300);
    ASSERT_TRUE (other.isOpen());
    // Halfway across the gap, and so in the middle of the other window, and halfway down its
    // height of 300.
    const auto over = juce::Point<int> ((window.getRight() + display.getRight()) / 2, window.getY() + 150);
    const auto blank = wb().localPointToGlobal (juce::Point<int> (30, wb().getHeight() / 2));

    // The same sound from its tile, then from its row of the list.
    for (const auto fromList : {false, true})
    {
        juce::Point<int> from;
        if (fromList)
        {
            tktest::click (button ("List view"));
            auto* list = tktest::findShowing<juce::ListBox> (wb(), [] (juce::ListBox&) { return true; });
            ASSERT_NE (list, nullptr);
            ASSERT_EQ (wb().getShownSounds()[3].artifactId, ids[3]);
            from = list->localPointToGlobal (list->getRowPosition (3, true).getCentre());
        }
        else
            from = tileOf (ids[3])->getScreenBounds().getCentre();

        // The counter runs on through both rounds, so each round compares with its own starting
        // value.
        const auto before = other.dropCount();
        bool dropped = false;
        for (int attempt = 1; attempt <= 3 && !dropped; ++attempt)
        {
            ASSERT_TRUE (tktest::realPointerDrag (
                {from, from + juce::Point<int> (20, 0), over, over + juce::Point<int> (10, 0)}, 150 * attempt))
                << "needs xdotool";
            dropped = tktest::pumpUntil ([&] { return other.dropCount() > before; }, 3000);
        }
        ASSERT_TRUE (dropped) << wb().getToastText();
        EXPECT_TRUE (wb().getToastText().startsWith ("Dropped as ")) << wb().getToastText();

        // The user goes on in the program: a click on the page drops nothing into it.
        ASSERT_TRUE (tktest::realPointerDrag ({blank}, 100));
        // Waits long enough for a delayed drop to arrive before looking for its effects.
        tktest::pump (500);
        // A file dropped into the program would switch it to KILN and become the source, so the
        // unchanged mode and the missing source together show that nothing arrived.
        ASSERT_EQ (wb().getMode(), mode::library) << (fromList ? "row" : "tile");
        EXPECT_FALSE (session().source.valid) << (fromList ? "row" : "tile");
    }
}

TEST_F (LibraryView, exportRefusesAnExistingFileAndOtherwiseWritesAnIdenticalCopy)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop file dialog (zenity or kdialog) is installed; the test answers the built-in one";
    openLibrary();
    pick (ids[5]);
    const auto cached = cacheFile (ids[5]);
    // The button is an icon, so it is found by its component id instead of a caption.
    auto& exportButton =
        *tktest::findShowing<juce::Button> (wb(), [] (juce::Button& b) { return b.getComponentID() == "icon:export"; });
    ASSERT_TRUE (tktest::pumpUntil ([&] { return exportButton.isEnabled(); }, 5000));

    const auto existing = env.root().getChildFile ("exports/kept.wav");
    // The contents are plain text, so even a partial overwrite would show when the file is read
    // back.
    tktest::writeText (existing, "someone's file");
    tktest::click (exportButton);
    ASSERT_TRUE (chooseInDialog (existing));
    ASSERT_TRUE (tktest::pumpUntil (
        [&] { return session().notice == "Choose a new export filename; existing files are preserved."; }, 10000))
        << session().notice;
    EXPECT_EQ (existing.loadFileAsString(), "someone's file");

    tktest::click (exportButton);
    ASSERT_TRUE (chooseInDialog (env.root().getChildFile ("exports/Take one.aiff")));
    // The name given ended in .aiff. The export writes WAV, and the extension is replaced to match
    // instead of being added to.
    const auto written = env.root().getChildFile ("exports/Take one.wav");
    ASSERT_TRUE (tktest::pumpUntil ([&] { return session().status == "Exported WAV"; }, 10000)) << session().notice;
    EXPECT_EQ (session().lastExport, written);
    EXPECT_TRUE (written.hasIdenticalContentTo (cached));
    EXPECT_EQ (env.root().getChildFile ("exports").getNumberOfChildFiles (juce::File::findFiles), 2)
        << "no temporary is left";
}

TEST_F (LibraryView, aSoundWhoseCachedAudioWasDamagedIsFetchedAgainNeverPlayed)
{
    openLibrary();
    pick (ids[6]);
    // Picking another sound makes the player let go of the first, so the later click has to load
    // that file again from the cache.
    pick (ids[7]);
    const auto damaged = cacheFile (ids[6]);
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (damaged.loadFileAsData (bytes));
        // Only the second half is overwritten, so the size and the start of the file stay as they
        // were. A check of the size or the header would not notice; a check of the hash does.
        for (size_t i = bytes.getSize() / 2; i < bytes.getSize(); ++i)
            bytes[i] = (char) 0x7f; // loud, and no longer the sound its name claims
        ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));
    }
    // Without a status the engine still answers these requests properly. The fault serves as a
    // counter, going down by one with each request for audio.
    ASSERT_TRUE (env.injectFault (R"({"route":"artifacts.audio","count":100})"));

    auto* tile = tileOf (ids[6]);
    ASSERT_NE (tile, nullptr);
    tktest::click (*tile);
    bool heardDamaged = false;
    ASSERT_TRUE (tktest::pumpUntil (
        [&]
        {
            // The hash is taken at each poll in which the player holds the file, so damaged audio
            // that was loaded briefly and then replaced can still be noticed.
            const auto& view = wb().getPreviewView();
            const auto holds = view.file == damaged && view.durationSec > 0.0;
            if (holds && sha256OfFile (damaged) != ids[6])
                heardDamaged = true;
            return holds;
        },
        15000))
        << session().notice;
    EXPECT_FALSE (heardDamaged) << "the player only ever got the verified audio";
    EXPECT_EQ (sha256OfFile (damaged), ids[6]) << "the cache holds the engine's sound again";
    // One request used up out of 100: the damaged file was fetched again, and just once.
    EXPECT_EQ (env.pendingFaultCount ("artifacts.audio"), 99) << "fetched once more from the engine";
}

// Damages the same cached sound twice, once for a drag from its tile and once for a drag from the
// LAB, because each has its own drop hook. Both must refuse, say so and fetch the sound again.
TEST_F (LibraryView, aDamagedCachedCopyNeverLeavesByDragAndIsFetchedAgain)
{
    openLibrary();
    pick (ids[8]);
    const auto cached = cacheFile (ids[8]);
    const auto damage = [&]
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (cached.loadFileAsData (bytes));
        for (size_t i = bytes.getSize() - 64; i < bytes.getSize(); ++i)
            bytes[i] = (char) (bytes[i] ^ 0x55); // the same size, other samples
        // Flipping bits with a non-zero mask changes each of the last 64 bytes whatever it held,
        // so the hash is certain to differ while the size stays the same.
        ASSERT_TRUE (cached.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_NE (sha256OfFile (cached), ids[8]);
    };
    damage();
    const auto name = soundDisplayName (*listed (ids[8]));
    const auto dragOut = env.root().getChildFile ("Drag Out");
    const auto copy = dragOut.getChildFile (name + ".wav");
    const auto refused = "Audio cache is missing or its content hash changed. Fetching " + name +
                         " from the engine... drag it again in a moment.";

    // The tile's drag out of the window is refused, and the sound comes again from the engine.
    juce::StringArray files;
    bool canMove = true;
    const juce::DragAndDropTarget::SourceDetails tileDrag ("tk-artifact:" + ids[8], &wb(), {});
    EXPECT_FALSE (wb().shouldDropFilesWhenDraggedExternally (tileDrag, files, canMove));
    EXPECT_EQ (wb().getToastText(), refused);
    EXPECT_TRUE (files.isEmpty());
    EXPECT_FALSE (copy.exists()) << "nothing damaged lands in the Drag Out folder";
    ASSERT_TRUE (tktest::pumpUntil ([&] { return sha256OfFile (cached) == ids[8]; }, 15000)) << session().notice;
    // The same drag is tried again after the repair, and it succeeds without restarting anything.
    EXPECT_TRUE (wb().shouldDropFilesWhenDraggedExternally (tileDrag, files, canMove));
    EXPECT_EQ (sha256OfFile (copy), ids[8]);

    // The same sound dragged out of the LAB's source list.
    tktest::click (button ("LAB"));
    auto& lab = wb().getLabWorkspace();
    // The download repaired the file, so it must be damaged anew. The copy made from the repaired
    // file is deleted too, so that finding none later means the LAB made none.
    damage();
    ASSERT_TRUE (copy.deleteFile());
    // Puts the pointer 40 pixels beyond the window's corner, as it would be in a drag that has
    // left the window.
    juce::Desktop::setMousePosition (wb().getScreenBounds().getBottomRight() + juce::Point<int> (40, 40));
    files.clear();
    EXPECT_FALSE (lab.shouldDropFilesWhenDraggedExternally ({"lab-artifact:" + ids[8], &lab, {}}, files, canMove));
    EXPECT_TRUE (lab.getStatusText().startsWith ("Audio cache is missing or its content hash changed. Fetching "))
        << lab.getStatusText();
    EXPECT_FALSE (dragOut.getChildFile (name + ".wav").exists());
    EXPECT_TRUE (tktest::pumpUntil ([&] { return sha256OfFile (cached) == ids[8]; }, 15000)) << session().notice;
}

TEST_F (LibraryView, aPickWhoseAudioCannotArriveShowsItsOwnLengthNotThePreviousOnes)
{
    openLibrary();
    pick (ids[0]);
    // The first sound lasts 4 s and the one picked next 0.71 s, so a length left over from the
    // first would be easy to tell apart.
    EXPECT_TRUE (wb().transportTimeText (true).endsWith (" / 00:04.00")) << wb().transportTimeText (true);
    ASSERT_FALSE (listed (ids[41])->audioReady);
    // Status 500 makes the download fail, and a count of 100 leaves further failures for any
    // retries.
    ASSERT_TRUE (env.injectFault (R"({"route":"artifacts.audio","count":100,"status":500})"));
    auto* search = tktest::findEditor (wb(), "Search retained sounds");
    ASSERT_NE (search, nullptr);
    // The underscores match the stored name, which holds the number 42 between them, so the search
    // brings index 41 from the third page into view.
    tktest::typeInto (*search, "_deep_42_");
    ASSERT_TRUE (tktest::pumpUntil ([&] { return tileOf (ids[41]) != nullptr; }, 5000));

    tktest::click (*tileOf (ids[41]));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return session().notice.isNotEmpty(); }, 15000));
    EXPECT_EQ (session().selectedId, ids[41]);
    // The length comes from the listing, because no audio arrived that the player could have
    // measured.
    EXPECT_EQ (wb().transportTimeText (true),
               "00:00.00 / " + formatMinutesSeconds (listed (ids[41])->durationSec, true))
        << "the picked sound's own length, with " << session().notice;
}
