#pragma once

#include "config_summary.h"
#include "config_view.h"

#include <array>

namespace morvi {

// The keys of the matrix as the window draws them.
using KeyFacts = std::array<KeyFace, keyCount>;
KeyFacts keyFacts(const Editor &editor);

// Two configurations side by side, for the comparison window and anything
// that draws it: every parameter row, both key matrices with the keys that
// differ, and the stored checksum, which is no parameter (saving does not
// compute it) and so stands apart from the rows.
struct ConfigComparison {
    std::vector<ComparisonRow> rows;
    KeyFacts thisKeys{};
    KeyFacts otherKeys{};
    std::array<bool, keyCount> keyDiffers{}; // the key's row differs
    ComparisonRow checksum;
};
ConfigComparison compareConfigurations(const Editor &thisOne, const Editor &other);

} // namespace morvi
