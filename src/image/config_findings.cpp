/*
 * Checks an editor's configuration for settings that will likely not work as meant. Each finding
 * carries a problem text and a fix. Keys are grouped by their shown class: green fixed, blue
 * group-dependent, yellow group select and orange digit. Their addresses are read from the image,
 * and the checks run in the order of the Kind enum. findingName maps a kind to its script name,
 * and findingLine joins text and fix into one line.
 */
#include "config_findings.h"

#include "number_text.h"
#include "presets.h"

#include <map>

namespace morvi {

namespace {

// "Taste 7", "Tasten 2 und 5", "Tasten 2, 5 und 9".
std::string keysText(const std::vector<int> &keys)
{
    // For example, {2, 5, 9} gives ", " before 5 and " und " before the last key: "Tasten 2, 5 und
    // 9". Every caller here passes a non-empty list.
    if (keys.size() == 1) return "Taste " + std::to_string(keys.front());
    std::string text = "Tasten ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) text += i + 1 == keys.size() ? " und " : ", ";
        text += std::to_string(keys[i]);
    }
    return text;
}

// Keys come out in ascending order, and the finding texts list them in that order.
std::vector<int> keysOf(const Editor &editor, KeyClass keyClass)
{
    std::vector<int> keys;
    for (int key = 1; key <= keyCount; ++key)
        if (shownClass(editor.keyClassFlags[static_cast<std::size_t>(key - 1)]) == keyClass) keys.push_back(key);
    return keys;
}

std::int64_t addressOf(const Editor &editor, int key) { return readAddress(editor.image, keyAddressOffset(key)); }

const std::string ownAddressFix = "jeder dieser Tasten eine eigene Adresse geben";

// Keys of one class that share an address: one finding per address.
void sharedAddresses(const Editor &editor, const std::vector<int> &keys, const std::string &what,
                     std::vector<ConfigFinding> &out)
{
    // The map is ordered by address, so the findings for shared addresses come out in ascending
    // address order.
    std::map<std::int64_t, std::vector<int>> byAddress;
    for (int key : keys)
        byAddress[addressOf(editor, key)].push_back(key);
    for (const auto &[address, sharing] : byAddress)
        if (sharing.size() > 1)
            out.push_back({ConfigFinding::Kind::sameAddress,
                           keysText(sharing) + " " + what + " dieselbe Adresse " + std::to_string(address),
                           ownAddressFix});
}

} // namespace

std::vector<ConfigFinding> checkConfiguration(const Editor &editor, const SendBoxes &boxes)
{
    using Kind = ConfigFinding::Kind;
    std::vector<ConfigFinding> findings;
    if (cyclicWithoutLimit(boxes))
        findings.push_back({Kind::cyclicWithoutLimit,
                            "\"zykl. Sendung\" ohne \"max-TX-Anz\": eine festgehaltene Taste sendet ohne Ende",
                            "\"max-TX-Anz:\" auf der Seite \"Haupt-Parameter\" einschalten"});

    const std::vector<int> green = keysOf(editor, KeyClass::FixedFunction);
    const std::vector<int> blue = keysOf(editor, KeyClass::GroupFunction);
    const std::vector<int> yellow = keysOf(editor, KeyClass::GroupSelect);
    const std::vector<int> orange = keysOf(editor, KeyClass::Digit);

    // A green key sends its own address; a blue key its address plus the
    // group chosen last, so two blue keys with one address collide in every
    // group, and a blue key meets a green one in the group that bridges them.
    sharedAddresses(editor, green, "(Festadresse) senden", findings);
    sharedAddresses(editor, blue, "(gruppenabhängig) senden in jeder Gruppe", findings);
    // A green key g and a blue key b collide when b's address plus a yellow key y's address equals
    // g's. For example, b = 10 and y = 5 reach green 15.
    for (int g : green)
        for (int b : blue)
            for (int y : yellow)
                if (addressOf(editor, b) + addressOf(editor, y) == addressOf(editor, g)) {
                    findings.push_back({Kind::sameAddress,
                                        "Taste " + std::to_string(g) + " (Festadresse) und Taste " + std::to_string(b) +
                                            " (gruppenabhängig) senden nach Gruppen-Wahltaste " + std::to_string(y) +
                                            " dieselbe Adresse " + std::to_string(addressOf(editor, g)),
                                        "einer der beiden Tasten eine andere Adresse geben"});
                    // Only the first matching yellow key is reported, so each green/blue pair
                    // gives at most one finding.
                    break;
                }

    std::string multiDigit;
    // Every digit key above 9 goes into one shared finding, for example "Taste 4 (12), Taste 7
    // (20)".
    for (int key : orange)
        if (addressOf(editor, key) > 9)
            multiDigit += (multiDigit.empty() ? "" : ", ") + ("Taste " + std::to_string(key)) + " (" +
                          std::to_string(addressOf(editor, key)) + ")";
    if (!multiDigit.empty())
        findings.push_back({Kind::multiDigitValue,
                            "Zifferntasten mit mehrstelligem Wert: " + multiDigit +
                                "; eine Zifferntaste hängt genau eine Ziffer an",
                            "Werte von 0 bis 9 eingeben"});

    // With digit keys a blue key closes the digits entered; only without them does it need a group.
    if (!blue.empty() && yellow.empty() && orange.empty())
        findings.push_back({Kind::blueWithoutYellow,
                            keysText(blue) + " (gruppenabhängig) ohne Gruppen-Wahltaste: keine Taste wählt eine Gruppe",
                            "eine Taste als Gruppen-Wahltaste (gelb) einstellen oder die blauen Tasten als "
                            "Funktionstaste mit Festadresse (grün)"});

    // On the Parallel type, every key that is neither green nor disabled is listed, and the verb
    // agrees with the count ("bleibt" or "bleiben").
    if (editor.image[offset::transmitterType] == static_cast<int>(TransmitterType::Parallel)) {
        std::vector<int> idle;
        for (int key = 1; key <= keyCount; ++key) {
            const KeyClass shown = shownClass(editor.keyClassFlags[static_cast<std::size_t>(key - 1)]);
            if (shown != KeyClass::FixedFunction && shown != KeyClass::Disabled) idle.push_back(key);
        }
        if (!idle.empty())
            findings.push_back({Kind::notGreenOnParallel,
                                "Paralleltastenbetrieb: nur grüne Tasten sind aktiv, " + keysText(idle) +
                                    (idle.size() == 1 ? " bleibt" : " bleiben") + " ohne Funktion",
                                "als Funktionstaste mit Festadresse (grün) einstellen oder deaktivieren"});
    }
    return findings;
}

const char *findingName(ConfigFinding::Kind kind)
{
    switch (kind) {
    case ConfigFinding::Kind::cyclicWithoutLimit: return "zyklisch-ohne-max";
    case ConfigFinding::Kind::sameAddress: return "adresse-doppelt";
    case ConfigFinding::Kind::multiDigitValue: return "ziffer-mehrstellig";
    case ConfigFinding::Kind::blueWithoutYellow: return "blau-ohne-gelb";
    case ConfigFinding::Kind::notGreenOnParallel: return "parallel-nicht-gruen";
    }
    // Only reached by a value outside the enum, which gets an empty name.
    return "";
}

std::string findingLine(const ConfigFinding &finding) { return finding.text + ". Abhilfe: " + finding.fix; }

} // namespace morvi
