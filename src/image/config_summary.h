#pragma once

#include "editor.h"

#include <array>
#include <string>
#include <vector>

namespace morvi {

// One line of a configuration as a technician reads it: a field by its
// caption with the value the window shows, or a key by its class and address.
struct SummaryLine {
    std::string name;  // stable name for scripts: the control's object name, or "taste1".."taste16"
    std::string label; // the window's caption
    std::string value; // as the window shows it, without padding
    friend bool operator==(const SummaryLine &, const SummaryLine &) = default;
};

// The configuration of an editor whose key classes were derived (readEDATA).
std::vector<SummaryLine> summarize(const Editor &editor);

// One line of two summaries side by side, matched by name.
struct ComparisonRow {
    std::string name;
    std::string label;      // this configuration's caption, the other's where this has no such line
    std::string thisValue;  // empty where this configuration has no such line
    std::string otherValue; // likewise for the other
    bool differs = false;
    friend bool operator==(const ComparisonRow &, const ComparisonRow &) = default;
};
// Every line of thisOne in its order, then the lines only other has. The one
// rule of what differs: a line missing on one side, or a different value.
std::vector<ComparisonRow> compareRows(const std::vector<SummaryLine> &thisOne, const std::vector<SummaryLine> &other);

// A line that differs between two summaries.
struct SummaryChange {
    std::string name;
    std::string label;
    std::string before;
    std::string after;
};
// The rows of compareRows that differ.
std::vector<SummaryChange> compareSummaries(const std::vector<SummaryLine> &before,
                                            const std::vector<SummaryLine> &after);

// The name scripts know a key's line by ("taste1".."taste16").
std::string keyLineName(int key);

// The legend's name of a key class ("Zifferntaste", "Taste deaktiviert", ...).
const char *classLegend(KeyClass keyClass);

} // namespace morvi
