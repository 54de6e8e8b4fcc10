#pragma once

#include "config_summary.h"
#include "editor.h"
#include "reporter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvi {

// What the main window shows of a configuration beyond the summary lines:
// the face of every key, the colours of the classes and of the matrix, the
// parameters by the page that shows them. The window and the configuration
// sheet both draw from here.

// The panel and legend colour of a class; none for Disabled, which takes the
// platform's button face.
std::optional<Rgb> classColour(KeyClass keyClass);
// The key label's text of a class (" FestAdr.", "Zifferntaste", ...).
const char *classLabelText(KeyClass keyClass);
// The key matrix's background for a transmitter type; none for a type the menu does not offer.
std::optional<Rgb> matrixColour(int transmitterType);

inline constexpr const char *offCaption = "- off -";
inline constexpr const char *clearCaption = "! clear !";

// One key as the matrix shows it.
struct KeyFace {
    KeyClass keyClass = KeyClass::Disabled;
    std::string label;   // the key label: the class's text
    std::string caption; // the panel caption: "- off -", "! clear !" or empty
    std::string address; // the address field's text, without padding
};
KeyFace keyFace(const Editor &editor, int key);

// The editor as the window shows it after a load or a read: the refresh's own
// rules applied (the retired type, the digit counts, the version stamp).
Editor shownEditor(const Editor &editor);

// The checksum a programming run would write for this configuration, the one
// the programming log records.
std::uint8_t programmedChecksum(const Editor &editor);

// A page of parameters ("Haupt-Parameter", "Zusatzeinstellungen", the system
// dialog) with the summary lines it shows for this configuration: the panels
// the window shows only for the Parallel type are left out for the others.
struct SummaryPage {
    std::string title;
    std::vector<SummaryLine> lines;
};
std::vector<SummaryPage> summaryPages(const Editor &editor);

} // namespace morvi
