/*
 * Derives what the main window and the configuration sheet draw from an editor: class colours and
 * label texts, each key's face, the matrix colour, and the summary lines grouped into pages.
 * shownEditor applies the refresh rules to a copy and leaves the caller's editor untouched.
 * programmedChecksum starts from that copy, then packs the key masks and sums the image as a
 * programming run would. summaryPages runs summarize's output through a fixed page table.
 */
#include "config_view.h"

#include "number_text.h"
#include "parameter_rules.h"
#include "presets.h"

#include <algorithm>
#include <array>

namespace morvi {

namespace {

// A page's title and the summary line names it shows, in panel order.
struct PageOfLines {
    const char *title;
    std::vector<const char *> names;
};

// The summary lines by the page and panel order of the window.
const std::array<PageOfLines, 3> &pages()
{
    // Built once, on the first call. Each name must equal a SummaryLine::name exactly, because
    // summaryPages matches by string and quietly drops any name it cannot find.
    static const std::array<PageOfLines, 3> table{{
        {"Haupt-Parameter",
         {"codelength", "BlitzTime", "minAnz", "maxAnz", "TastMess", "press", "CBclear", "minTasten", "maxTasten",
          "TastenTimeout", "CBvorwahl", "CBziffernmode", "Grundadresse"}},
        {"Zusatzeinstellungen",
         {"CBzyk", "Intervall", "CBchecksumme", "checkanz", "CBself", "timerself", "SelfTaste", "CBbatt",
          "Battschwelle"}},
        {"Sender - Systemparameter",
         {"CBnoref", "CBpraeambel", "BitLength", "PrAnzahl", "StringPause", "PrLength", "CBpostambel", "PostP",
          "PostL"}},
    }};
    return table;
}

// Shown only for the Parallel type (Parallelpanel, Pzusatzparallel).
bool parallelOnly(const std::string &name)
{
    return name == "Grundadresse" || name == "CBself" || name == "timerself" || name == "SelfTaste";
}

} // namespace

std::optional<Rgb> classColour(KeyClass keyClass)
{
    switch (keyClass) {
    case KeyClass::FixedFunction: return 0x80FF80;
    case KeyClass::Digit: return 0xFEC876;
    case KeyClass::GroupFunction: return 0x80FFFF;
    case KeyClass::GroupSelect: return 0xFFFF80;
    case KeyClass::Disabled: break;
    }
    return std::nullopt;
}

const char *classLabelText(KeyClass keyClass)
{
    switch (keyClass) {
    case KeyClass::FixedFunction: return " FestAdr.";
    case KeyClass::Digit: return "Zifferntaste";
    case KeyClass::GroupFunction: return " Funktion";
    case KeyClass::GroupSelect: return " Gruppe";
    case KeyClass::Disabled: break;
    }
    return "";
}

std::optional<Rgb> matrixColour(int transmitterType)
{
    // The type arrives as a raw image byte, hence the casts. Any other value, such as an unknown
    // type in a read image, gets no colour.
    switch (transmitterType) {
    case static_cast<int>(TransmitterType::Normal): return 0xC9C9C9;
    case static_cast<int>(TransmitterType::NormalHighPower): return 0xFFFFD5;
    case static_cast<int>(TransmitterType::Parallel): return 0xFC94A9;
    default: return std::nullopt;
    }
}

KeyFace keyFace(const Editor &editor, int key)
{
    KeyFace face;
    // key is 1-based, so key 1 reads index 0; callers must pass 1..keyCount.
    face.keyClass = shownClass(editor.keyClassFlags[static_cast<std::size_t>(key - 1)]);
    face.label = classLabelText(face.keyClass);
    // The padded text is kept for the clear test below, because parseDecimal skips leading blanks
    // itself; only address gets the trimmed form.
    const std::string field = keyAddressText(editor, key);
    face.address = trimmed(field);
    // Example: a GroupSelect key showing "0" with CBclear set gets "! clear !"; the same key
    // showing "5", or with CBclear off, keeps an empty caption.
    if (face.keyClass == KeyClass::Disabled) face.caption = offCaption;
    // A yellow key whose shown value is 0 clears the group, when the transmitter is told so.
    if (face.keyClass == KeyClass::GroupSelect && flagOf(editor.image, FlagBox::CBclear) &&
        parseDecimal(field) == std::optional<std::int64_t>(0))
        face.caption = clearCaption;
    return face;
}

Editor shownEditor(const Editor &editor)
{
    Editor shown = editor;
    QuietReporter quiet;
    retireRs232Type(shown.image);
    // updateMaxAddress runs last, so maxAddress follows the image as these rules left it.
    applyDigitCountRule(shown.image, flagOf(shown.image, FlagBox::CBvorwahl), quiet);
    stampVersion(shown.image);
    shown.updateMaxAddress();
    return shown;
}

std::uint8_t programmedChecksum(const Editor &editor)
{
    Editor completed = shownEditor(editor);
    QuietReporter quiet;
    // The send boxes are read from the copied image (cyclic flag, nonzero maximum), not from
    // editor.sendLimit. makeEDATA packs the masks and settles the maximum send count before
    // summing, so the checksum covers those bytes as they would be written.
    completed.makeEDATA({flagOf(completed.image, FlagBox::CBzyk), completed.image[offset::maxSendCount] != 0}, quiet);
    return completed.calculatechecksum(quiet);
}

std::vector<SummaryPage> summaryPages(const Editor &editor)
{
    const std::vector<SummaryLine> lines = summarize(editor);
    const bool parallel = editor.image[offset::transmitterType] == static_cast<int>(TransmitterType::Parallel);
    std::vector<SummaryPage> result;
    for (const PageOfLines &page : pages()) {
        SummaryPage shown{page.title, {}};
        for (const char *name : page.names) {
            // Parallel-only names are skipped before the lookup, so for other types they never
            // appear, even when summarize produced them.
            if (parallelOnly(name) && !parallel) continue;
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const SummaryLine &l) { return l.name == name; });
            if (line != lines.end()) shown.lines.push_back(*line);
        }
        // A page is kept even when none of its lines were found, so the result always has three
        // pages.
        result.push_back(std::move(shown));
    }
    return result;
}

} // namespace morvi
