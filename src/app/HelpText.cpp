/*
 * Composes the closing part of the help as one string and returns it; nothing is printed or read
 * from disk here. Tables go through Section, which lines up two columns and wraps the second,
 * while the closing paragraphs are appended with their line breaks already in place. Where a row
 * takes a file name or an exit code from a constant, the text follows a change of it; names
 * spelled as literals have to be kept in step by hand.
 */
#include "app/HelpText.h"

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "ads/AdsIds.h"
#include "app/DataDir.h"
#include "app/DataDirLock.h"
#include "app/ExitCodes.h"
#include "app/SandboxFiles.h"
#include "backends/sim/MediationSettings.h"
#include "backends/sim/SimRecord.h"
#include "backends/sim/SimSettings.h"
#include "backends/sqlite/SqlitePrefsStore.h"

namespace app {
namespace {

// One entry of a table. The name is printed whole, spaces included, while the meaning is split
// into words and wrapped again, so line breaks or double spaces in it are lost.
struct Row {
    std::string name;
    std::string meaning;
};

/// The width --help's lines keep to, where a word allows.
constexpr std::size_t kLineWidth = 100;

/// `rows` under `title`, the meanings lined up in one column and wrapped at kLineWidth.
std::string Section(const char* title, const std::vector<Row>& rows) {
    std::size_t width = 0;
    // The widest name has to be known before the first line is built, since the padding of every
    // row depends on it. Sizes are bytes, which match screen columns for ASCII names.
    for (const Row& row : rows) {
        width = std::max(width, row.name.size());
    }
    // Two spaces of indent, the widest name, two of gap: with names of 7 and 17 characters the
    // meanings start after 21. The shorter name gets 17 - 7 + 2 = 12 spaces, and 2 + 7 + 12 is 21
    // again.
    const std::size_t column = 2 + width + 2;
    std::string text = std::string(title) + "\n";
    for (const Row& row : rows) {
        // The subtraction is unsigned but cannot wrap, as width is the maximum of these sizes.
        std::string line = "  " + row.name + std::string(width - row.name.size() + 2, ' ');
        std::istringstream words(row.meaning);
        bool first = true;
        for (std::string word; words >> word;) {
            // The 1 is the joining space: a line of 95 takes a word of 4 (100) but not one of 5
            // (101). The first word of a line is placed whatever its length, so an overlong word
            // runs past the limit instead of leaving an empty line before it.
            if (!first && line.size() + 1 + word.size() > kLineWidth) {
                text += line + "\n";
                line = std::string(column, ' ');
                first = true;
            }
            // Reached after a wrap too, so the word that did not fit opens the new line, without a
            // space since the padding already ends at the column.
            line += (first ? "" : " ") + word;
            first = false;
        }
        // The loop writes a line out only when the next word overflows it, so the last one is
        // still pending here. A row with an empty meaning gets its name printed this way.
        text += line + "\n";
    }
    return text;
}

// Takes the codes in the order of kExitCodes, so an entry added there shows up in the help with no
// change here.
std::vector<Row> ExitCodeRows() {
    std::vector<Row> rows;
    for (const ExitCodeMeaning& exit : kExitCodes) {
        rows.push_back({std::to_string(exit.code), exit.meaning});
    }
    return rows;
}

std::string In(const std::string& folder, const char* file) {
    return folder + "/" + file;
}

}  // namespace

std::string HelpFooter() {
    const std::string remote = SandboxFiles::kRemoteFolder;
    const std::string devices = SandboxFiles::kDevicesFolder;
    std::string text = Section("Exit codes:", ExitCodeRows());
    // Section ends its text with a newline, so the extra one in front leaves a blank line between
    // blocks. The title is printed as given, without wrapping.
    text += "\n" +
            Section(
                "Files in the data folder (--data-dir D, else $XDG_DATA_HOME/webgrab or "
                "~/.local/share/webgrab):",
                {
                    {platform::SqlitePrefsStore::kFileName,
                     "read and written: the saved progress and settings"},
                    {platform::sim::SimRecord::kFileName,
                     "written, appended run after run: every call to the simulated SDKs and every "
                     "answer (the debug lines of the log); older lines in sim-record.1.jsonl and "
                     "sim-record.2.jsonl"},
                    {DataDirLock::kFileName,
                     "held while a copy plays: one data folder, one game: a copy started on a data "
                     "folder that another copy plays on does not start; it says so in one line and "
                     "exits with code " +
                         std::to_string(kDataFolderInUseExitCode) +
                         ". Give each copy its own --data-dir."},
                    {"webgrab-N.png", "written: the screenshots F12 takes in a window"},
                    {ads::AdsIds::kFileName,
                     "read when there: the ad account's SDK key and ad units (else the sandbox "
                     "network's test account)"},
                    {platform::sim::SimSettings::kFileName,
                     "read when there: what the simulated SDKs do"},
                    {platform::sim::MediationSettings::kFileName,
                     "read when there: what the sandbox ad network does"},
                    {SandboxFiles::kRemoteFileName,
                     "read when there: what remote configuration answers without --remote"},
                    {In(remote, "NAME.json"), "read when there: the variant --remote NAME answers"},
                });
    text += "\n" + Section("Other files:",
                           {
                               {"assets/",
                                "read: the game's assets (--assets, else $WEBGRAB_ASSETS, "
                                "else an assets folder next to the program or above it)"},
                               {In("sandbox/" + devices, "NAME.json"),
                                "read: the shipped device profiles of --device NAME"},
                               {In("sandbox/" + remote, "NAME.json"),
                                "read: the shipped remote-configuration variants"},
                               {"--device FILE.json", "read: a device profile of your own"},
                               {"--screenshot FILE", "written: a PNG of the last frame"},
                               {"--capture FILE",
                                "written at the run's end: everything the run depends on, for "
                                "--replay FILE (docs/replay.md)"},
                           });
    text +=
        "\n" + Section("Environment:",
                       {
                           {"WEBGRAB_ASSETS", "the assets folder when --assets is not given"},
                           {"XDG_DATA_HOME, HOME",
                            std::string("the data folder without --data-dir: $XDG_DATA_HOME/") +
                                kDataFolderName + ", else $HOME/.local/share/" + kDataFolderName},
                           {"DISPLAY, WAYLAND_DISPLAY",
                            "the display the window opens on; with neither, nor SDL_VIDEODRIVER, "
                            "the game plays headless"},
                           {"SDL_VIDEODRIVER",
                            "SDL's video driver (offscreen: draw a screenshot without a display)"},
                       });
    text +=
        "\nwebgrab check [options]: a headless run with these options that checks the ad "
        "layer's\ninvariants at every step and exits with code " +
        std::to_string(kInvariantsBrokenExitCode) +
        " when one is broken, printing each break\n(for a game maker's CI).\n";
    text +=
        "\nwebgrab --capture FILE [options]: the run (window or headless) writes to FILE what it "
        "depends on:\nits options, the data folder's files at its start, the device and "
        "remote-configuration\ndocuments, each frame's seconds, the pointer, the window's "
        "actions and a state hash per frame.\nwebgrab --replay FILE plays it again headless in a "
        "fresh data folder and says whether it ended\nin the same state, or at which frame it "
        "first went another way (exit code " +
        std::to_string(kReplayDivergedExitCode) + ").\n";
    // Section would split this into words and lose the indentation that sets the command apart
    // from its explanation.
    text +=
        "\nExample:\n"
        "  webgrab --headless --levels 10 --data-dir /tmp/try\n"
        "      The bot plays ten levels without a window on a data folder of its own: the run's\n"
        "      lines (level, ad break, session, summary, ads) on stdout, the log's information,\n"
        "      warnings and errors on stderr; -v adds every call to the simulated SDKs, -q keeps\n"
        "      warnings and errors only.\n";
    return text;
}

}  // namespace app
