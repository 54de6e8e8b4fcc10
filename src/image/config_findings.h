#pragma once

#include "editor.h"

#include <string>
#include <vector>

namespace morvi {

// Something in a configuration that will not work as the technician probably
// means it. A finding never stops anything: it is shown before programming
// (window and morvi-cli), listed by morvi-cli show, and may go on a sheet.
struct ConfigFinding {
    enum class Kind {
        cyclicWithoutLimit, // cyclic sending without a maximum send count
        sameAddress,        // two keys send the same code
        multiDigitValue,    // a digit key whose value has more than one digit
        blueWithoutYellow,  // group-dependent keys, but no key chooses a group
        notGreenOnParallel, // keys the Parallel type leaves without function
    };
    Kind kind;
    std::string text; // what will not work
    std::string fix;  // what to do about it
    friend bool operator==(const ConfigFinding &, const ConfigFinding &) = default;
};

// The findings of an editor whose key classes are current, in the order of
// the kinds above. boxes are CBzyk and maxBegrenzung as they stand (the
// window's, or storedSendBoxes of a file).
std::vector<ConfigFinding> checkConfiguration(const Editor &editor, const SendBoxes &boxes);

// A stable name of the kind for scripts ("zyklisch-ohne-max", ...).
const char *findingName(ConfigFinding::Kind kind);

// The finding as one line: its text, then ". Abhilfe: " and the fix.
std::string findingLine(const ConfigFinding &finding);

} // namespace morvi
