/*
 * Turns an editor into an ordered list of lines, each with a stable name, a German label and a
 * display value, and compares such lists. summarize copies the editor and refreshes its max
 * address. It then emits the type, the firmware, one line per key and the parameters in a fixed
 * order. compareRows pairs two lists by name. compareSummaries keeps only the pairs that differ.
 */
#include "config_summary.h"

#include "number_text.h"
#include "parameter_rules.h"
#include "presets.h"

#include <algorithm>

namespace morvi {

namespace {

std::string onOff(bool on) { return on ? "ja" : "nein"; }

// Types 0 to 3 have names; any other value is shown with its number, for example "unbekannt (7)".
std::string typeName(int type)
{
    switch (type) {
    case 0: return "normal";
    case 1: return "normal (RS232)";
    case 2: return "Parallelbetrieb";
    case 3: return "normal mit HighPower-Sendemodul";
    default: return "unbekannt (" + std::to_string(type) + ")";
    }
}

} // namespace

// For example, key 3 gives "taste3". config_comparison matches rows by this name to set
// keyDiffers, so the two must stay in step.
std::string keyLineName(int key) { return "taste" + std::to_string(key); }

const char *classLegend(KeyClass keyClass)
{
    switch (keyClass) {
    case KeyClass::FixedFunction: return "Funktionstaste mit Festadresse";
    case KeyClass::Digit: return "Zifferntaste";
    case KeyClass::GroupFunction: return "Funktionstaste (gruppenabhängig)";
    case KeyClass::GroupSelect: return "Gruppen-Wahltaste";
    // Disabled breaks to the text after the switch, which also covers any value outside the enum.
    case KeyClass::Disabled: break;
    }
    return "Taste deaktiviert";
}

std::vector<SummaryLine> summarize(const Editor &editor)
{
    // Works on a copy so that updateMaxAddress can refresh the shown values without changing the
    // caller's editor.
    Editor shown = editor;
    shown.updateMaxAddress();
    const ConfigImage &image = shown.image;
    std::vector<SummaryLine> lines;
    // field trims the field's text and appends the unit; flag writes "ja" or "nein" from the image
    // bit.
    const auto field = [&](Field f, const char *label, const std::string &unit = {}) {
        lines.push_back({fieldName(f), label, trimmed(fieldText(shown, f)) + unit});
    };
    const auto flag = [&](FlagBox b, const char *label) {
        lines.push_back({flagBoxName(b), label, onOff(flagOf(image, b))});
    };

    lines.push_back({"typ", "Typ", typeName(image[offset::transmitterType])});
    lines.push_back(
        {"firmware", "Firmware",
         std::to_string(image[offset::firmwareMajor]) + "." + fillString(2, '0', image[offset::firmwareMinor])});
    for (int key = 1; key <= keyCount; ++key) {
        const KeyClass keyClass = shownClass(shown.keyClassFlags[static_cast<std::size_t>(key - 1)]);
        lines.push_back({keyLineName(key), "Taste " + std::to_string(key),
                         std::string(classLegend(keyClass)) + ", Adresse " + trimmed(keyAddressText(shown, key))});
    }
    field(Field::codelength, "Codierlänge", " Bit");
    field(Field::BlitzTime, "LED-Blitzdauer bei Gruppentaste", " ms");
    field(Field::minAnz, "min-TX-Anzahl", " x");
    // A stored count of 0 is shown as continuous sending allowed rather than as a number.
    lines.push_back({"maxAnz", "max-TX-Anz",
                     image[offset::maxSendCount] == 0 ? "(Dauersendung erlaubt)"
                                                      : trimmed(fieldText(shown, Field::maxAnz)) + " x"});
    field(Field::TastMess, "min-Drückdauer", " ms");
    flag(FlagBox::press, "gleichzeitiges Drücken (gelbe und blaue Taste)");
    flag(FlagBox::CBclear, "clear bei Gruppentaste \"0\"");
    field(Field::minTasten, "min-Tasten");
    // Only the label follows CBvorwahl; the row keeps the name of Field::maxTasten, so comparisons
    // still pair it.
    field(Field::maxTasten, flagOf(image, FlagBox::CBvorwahl) ? "Vorwahlstellen max" : "max-Tasten");
    // The timeout has no Field, so it is formatted straight from the image by timeoutText.
    lines.push_back({"TastenTimeout", "Tasten-Timeout", trimmed(timeoutText(image)) + " sec"});
    flag(FlagBox::CBvorwahl, "Ziffernvorwahl speichern");
    flag(FlagBox::CBziffernmode, "letzte Taste muss 'blaue' Funktionstaste sein");
    field(Field::Grundadresse, "Grundadresse (bei Parallelbetrieb)");
    flag(FlagBox::CBzyk, "zykl. Sendung");
    field(Field::Intervall, "Intervallpause", " x 0.1s");
    flag(FlagBox::CBchecksumme, "mit Checksumme");
    field(Field::checkanz, "Bitanzahl");
    flag(FlagBox::CBself, "Selbst-Haltezeit");
    field(Field::timerself, "für die Zeitdauer", " sec");
    field(Field::SelfTaste, "simulierte Taste Nr.");
    flag(FlagBox::CBbatt, "mit BatterieTest");
    field(Field::Battschwelle, "Schwellenwert");
    flag(FlagBox::CBnoref, "kein ReferenzBit");
    flag(FlagBox::CBpraeambel, "mit Präambel");
    field(Field::BitLength, "Bit-Length");
    field(Field::PrAnzahl, "Anzahl");
    field(Field::StringPause, "String-Pause");
    field(Field::PrLength, "Pulslänge (Präambel)");
    flag(FlagBox::CBpostambel, "mit Postambel");
    field(Field::PostP, "Abstand");
    field(Field::PostL, "Pulslänge (Postambel)");
    return lines;
}

// Rows follow the order of thisOne, and lines found only in other are appended after them. A side
// with no matching line stays empty and the row counts as differing. With duplicate names, the
// first match in other is used.
std::vector<ComparisonRow> compareRows(const std::vector<SummaryLine> &thisOne, const std::vector<SummaryLine> &other)
{
    const auto find = [](const std::vector<SummaryLine> &lines, const std::string &name) {
        return std::find_if(lines.begin(), lines.end(), [&](const SummaryLine &l) { return l.name == name; });
    };
    std::vector<ComparisonRow> rows;
    for (const SummaryLine &t : thisOne) {
        const auto o = find(other, t.name);
        if (o == other.end())
            rows.push_back({t.name, t.label, t.value, {}, true});
        else
            rows.push_back({t.name, t.label, t.value, o->value, o->value != t.value});
    }
    for (const SummaryLine &o : other)
        if (find(thisOne, o.name) == thisOne.end()) rows.push_back({o.name, o.label, {}, o.value, true});
    return rows;
}

// before fills thisValue and after fills otherValue, so each change reads from old to new.
std::vector<SummaryChange> compareSummaries(const std::vector<SummaryLine> &before,
                                            const std::vector<SummaryLine> &after)
{
    std::vector<SummaryChange> changes;
    for (const ComparisonRow &r : compareRows(before, after))
        if (r.differs) changes.push_back({r.name, r.label, r.thisValue, r.otherValue});
    return changes;
}

} // namespace morvi
