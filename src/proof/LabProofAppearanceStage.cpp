// The LAB proof script's appearance and palette checks: the appearance is a preference of the user
// interface only, its captures meet the contrast targets, the palettes keep their fixed colours, and
// the three main modes are pictured with the LAB tab.
#include "base/JsonReader.h"
#include "base/JsonWriter.h"
#include "base/RuntimeConfig.h"
#include "lab/model/ProjectFile.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/AppearanceProof.h"
#include "proof/LabProofScript.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "visual/Appearance.h"
#include "visual/AppearancePreference.h"

namespace tonekiln
{
namespace
{
/** The project without its save time, the playhead, the prompt, the mode, the selected sound and the revision. */
juce::String stateFingerprint (ProofHost& host)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    // A JSON document built from the project, so removing the save time below leaves the project
    // itself alone.
    auto document = lab::projectToJson (project);
    if (auto* object = document.getDynamicObject())
        object->removeProperty ("updatedAt");
    // Joined into one text so that a single comparison covers everything: a revision going from 12
    // to 13 is enough to make two fingerprints differ.
    return juce::StringArray{toJson (document),         juce::String (workspace.playheadFrame()),
                             host.promptText(),         juce::String ((int) host.mode()),
                             host.session().selectedId, juce::String (project.revision)}
        .joinIntoString ("|");
}

// Reads the file itself instead of asking the preference loader, so a check can tell what was
// really written. Text that does not parse, or has no such key, gives an empty string.
juce::String storedAppearance()
{
    juce::var parsed;
    if (parseJson (uiPreferencesFile().loadFileAsString(), parsed).failed())
        return {};
    return parsed.getProperty ("appearance", {}).toString();
}

/** The RAMPART insert added to the first track for the captures; empty when there is no track. */
juce::String addCaptureRampart (lab::LabWorkspace& workspace)
{
    const auto& project = workspace.getProject();
    if (project.tracks.empty())
        return {};
    // Copied, because the track is looked up again by this id after the effect has been added.
    const auto trackId = project.tracks.front().trackId;
    const auto count = project.tracks.front().inserts.size();
    workspace.getChannelCallbacks().addEffect (trackId, "rampart");
    const auto* track = project.findTrack (trackId);
    // Exactly one more insert than before proves that the effect was added, and only then is
    // back() taken to be the new one.
    if (track == nullptr || track->inserts.size() != count + 1)
        return {};
    const auto insertId = track->inserts.back().instanceId;
    // Closes the new insert's window, so the captures do not begin with it open.
    workspace.closeEffectWindow (insertId);
    return insertId;
}

/** No runtime file the program reads, beside the executable or in the state folder, holds the appearance. */
bool runtimeFilesCarryNoAppearance()
{
    // A missing file counts as carrying nothing. The search covers the whole text, so the word
    // fails the check whether it is a key or part of a value.
    for (const auto& file : {runtimeConfigFile(), clientStateDirectory().getChildFile ("tonekiln-runtime.json")})
        if (file.existsAsFile() && file.loadFileAsString().contains ("appearance"))
            return false;
    return true;
}

bool inkPairsMeet (const juce::Array<juce::var>& reports)
{
    // One report comes from the Light captures and one from the Dark; with either absent the
    // contrast cannot be judged for both appearances.
    if (reports.size() != 2)
        return false;
    for (const auto& report : reports)
    {
        const auto& pairs = report["pairs"];
        // Positions count from 1, so these are entries 0, 2 and 4. The size is tested first, so a
        // list of four pairs fails at position 5 instead of being read past its end.
        for (const auto position : {1, 3, 5})
            if (pairs.size() < position || !(bool) pairs[position - 1]["meets"])
                return false;
    }
    return true;
}

bool palettesKeepTheirColours()
{
    // Compares whole ARGB values, so a change of opacity fails too. The button colour, for
    // instance, has the same red, green and blue as stone but an alpha of 0xA6, 166 of 255 or
    // about 65 percent. Of the dark palette only the accent is compared.
    const auto light = visual::lightPalette(), dark = visual::darkPalette();
    const struct
    {
        juce::Colour colour;
        juce::uint32 argb;
    } expected[] = {
        {light.paper, 0xFFF5F3EF},  {light.ink, 0xFF151514},    {light.muted, 0xFF706D68},
        {light.accent, 0xFFF75624}, {light.yellow, 0xFFFFD325}, {light.cyan, 0xFFA7E1E4},
        {light.stone, 0xFFE3E1DD},  {light.button, 0xA6E3E1DD}, {dark.accent, 0xFFFF5925},
    };
    return std::all_of (std::begin (expected), std::end (expected),
                        [] (const auto& entry) { return entry.colour.getARGB() == entry.argb; });
}
} // namespace

void runAppearanceStage (ProofHost& host, ProofChecks& checks)
{
    // The texts repeat, word for word and in the same order, those passed to checks.check below.
    // Change both places together.
    const PlannedChecks planned (
        checks, {"APPEARANCE: no preference file means LIGHT",
                 "APPEARANCE: Dark is applied live and saved in ui-preferences.json (UI-only, isolated state root)",
                 "APPEARANCE: switching changes no project, transport, prompt, page, selection or revision",
                 "APPEARANCE: text fields and menus take the dark palette",
                 "APPEARANCE: capturing every page in Dark changed no state",
                 "APPEARANCE: an unreadable preference falls back to LIGHT and is left as it was",
                 "APPEARANCE: back to Light, saved, nothing else changed",
                 "APPEARANCE: the engine runtime file carries no appearance",
                 "A4: primary text meets WCAG 4.5:1 on paper, surfaces and menus in both appearances (all pairs in "
                 "lab-proof.json)",
                 "A4: LIGHT changes only muted and orange; identity colours and DARK orange unchanged"});
    auto& workspace = *host.labWorkspace();
    const auto& folder = host.runners().lab.labFolder;
    workspace.closeChannelSettings();
    if (workspace.isReviewShelfShown())
        workspace.getReviewShelf().onDismiss();
    // Added before the fingerprint is taken and removed only after its last comparison, since the
    // insert is part of the project document and would make the two differ.
    const auto rampart = addCaptureRampart (workspace);

    juce::Array<juce::var> reports;
    host.applyAppearance (visual::lightAppearance, false);
    runAppearanceProof (host, "light", reports, rampart);
    // Taken after the Light captures, so it is the baseline for the switches and the Dark captures
    // that follow, not for the Light ones.
    const auto f0 = stateFingerprint (host);

    const auto preference = uiPreferencesFile();
    // Deleting the file first also means that a stored "dark" found below can only come from the
    // switch that follows.
    preference.deleteFile();
    checks.check (!visual::loadDarkAppearancePreference(), "APPEARANCE: no preference file means LIGHT");

    const auto savedDark = host.applyAppearance (visual::darkAppearance, true);
    // Looks at the switch from four sides: the live state, the reported save, the text in the file
    // and what the loader makes of that file.
    checks.check (visual::isDarkAppearance() && savedDark && storedAppearance() == "dark" &&
                      visual::loadDarkAppearancePreference(),
                  "APPEARANCE: Dark is applied live and saved in ui-preferences.json (UI-only, isolated state root)");
    checks.check (stateFingerprint (host) == f0,
                  "APPEARANCE: switching changes no project, transport, prompt, page, selection or revision");
    // Read after the switch, so the prompt and the menu background are compared with the palette
    // now in force.
    const auto& palette = visual::currentPalette();
    checks.check (host.promptTextColour() == palette.ink &&
                      workspace.getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId) == palette.popup,
                  "APPEARANCE: text fields and menus take the dark palette");

    // Appends the second report, which inkPairsMeet needs.
    runAppearanceProof (host, "dark", reports, rampart);
    checks.check (stateFingerprint (host) == f0, "APPEARANCE: capturing every page in Dark changed no state");

    const juce::String unreadable ("{ not json");
    preference.replaceWithText (unreadable, false, false, "\r\n");
    // The text is read back after the loader has run, which shows that the loader did not repair
    // or replace the file.
    checks.check (!visual::loadDarkAppearancePreference() && preference.loadFileAsString() == unreadable,
                  "APPEARANCE: an unreadable preference falls back to LIGHT and is left as it was");

    // Also replaces the unreadable text left by the previous check, so the stored value must now
    // be "light".
    const auto saved = host.applyAppearance (visual::lightAppearance, true);
    checks.check (!visual::isDarkAppearance() && saved && storedAppearance() == "light" &&
                      !visual::loadDarkAppearancePreference() &&
                      host.promptTextColour() == visual::currentPalette().ink && stateFingerprint (host) == f0,
                  "APPEARANCE: back to Light, saved, nothing else changed",
                  saved ? juce::String() : "the preference was not saved");

    checks.check (runtimeFilesCarryNoAppearance(), "APPEARANCE: the engine runtime file carries no appearance");

    // Nothing to remove when there was no track or the effect was not added; the id is empty then.
    if (rampart.isNotEmpty())
        workspace.getChannelCallbacks().removeEffect (rampart);

    auto& report = host.runners().lab.report;
    setProofKey (report, "contrast", reports);
    checks.check (inkPairsMeet (reports), "A4: primary text meets WCAG 4.5:1 on paper, surfaces and menus in both "
                                          "appearances (all pairs in lab-proof.json)");
    checks.check (palettesKeepTheirColours(),
                  "A4: LIGHT changes only muted and orange; identity colours and DARK orange unchanged");

    // Kept to the end because the mode is part of the fingerprint: switching earlier would break
    // the comparisons. The stage leaves the host in the library mode.
    for (const auto& [mode, word] : {std::pair{ProofMode::play, "play"}, std::pair{ProofMode::kiln, "kiln"},
                                     std::pair{ProofMode::library, "library"}})
    {
        host.switchMode (mode);
        host.layOutAt (1920, 1080);
        writeComponentPng (host.workbench(), folder.getChildFile (juce::String (word) + "-with-lab-tab-1920x1080.png"));
    }
}
} // namespace tonekiln
