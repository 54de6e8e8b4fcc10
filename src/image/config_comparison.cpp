/*
 * Builds the side-by-side view of two editors. The rows come from compareRows over both summaries,
 * the key faces from keyFacts, and the per-key differ flags from the rows named by keyLineName.
 * The stored checksum byte is compared on its own.
 */
#include "config_comparison.h"

#include "config_image.h"

#include <string>

namespace morvi {

KeyFacts keyFacts(const Editor &editor)
{
    // The copy lets updateMaxAddress run without touching the caller's const editor.
    Editor shown = editor;
    shown.updateMaxAddress();
    KeyFacts facts{};
    for (int key = 1; key <= keyCount; ++key) facts[static_cast<std::size_t>(key - 1)] = keyFace(shown, key);
    return facts;
}

ConfigComparison compareConfigurations(const Editor &thisOne, const Editor &other)
{
    ConfigComparison comparison;
    comparison.rows = compareRows(summarize(thisOne), summarize(other));
    comparison.thisKeys = keyFacts(thisOne);
    comparison.otherKeys = keyFacts(other);
    for (const ComparisonRow &r : comparison.rows)
        for (int key = 1; key <= keyCount; ++key)
            if (r.name == keyLineName(key)) comparison.keyDiffers[static_cast<std::size_t>(key - 1)] = r.differs;
    const int thisSum = thisOne.image[offset::imageChecksum];
    const int otherSum = other.image[offset::imageChecksum];
    comparison.checksum = {"pruefsumme", "Prüfsumme", std::to_string(thisSum), std::to_string(otherSum),
                           thisSum != otherSum};
    return comparison;
}

} // namespace morvi
