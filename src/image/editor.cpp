/*
 * Holds the configuration image with the key classes beside it and converts between them.
 * makeEDATA packs the classes into mask bytes and settles the send-count bytes; readEDATA unpacks
 * the masks into classes. calculatechecksum, checkfirmware and checkReadImage vet an image read
 * from a transmitter. sameConfiguration, together with the unchanged_ snapshot, decides whether
 * there are unsaved edits.
 */
#include "editor.h"

#include "number_text.h"
#include "presets.h"

#include <algorithm>

namespace morvi {

namespace {
// Versions are compared as major*256+minor, so 2.02 is 514 and 2.59 is 571.
constexpr int firstCompatibleFirmware = 2 * 256 + 2; // 2.02
constexpr int lastCompatibleFirmware = 2 * 256 + 59; // 2.59
} // namespace

void Editor::resetImage()
{
    image.clear();
    image[offset::codeBits] = 40;
    image[offset::minSendCount] = 2;
    image[offset::ledFlashTime] = 60;
    image[offset::minPressTime] = 40;
    image[offset::minDigits] = 1;
    image[offset::maxDigits] = 4;
    image[offset::modeFlags] = modebit::digitsNeedBlue;
    image[offset::digitTimeout] = 25;
}

SendBoxes storedSendBoxes(const ConfigImage &image)
{
    return {image.bit(offset::modeFlags, modebit::cyclicSend), image[offset::maxSendCount] != 0};
}

void cyclicSendWarning(const SendBoxes &boxes, Reporter &reporter)
{
    if (!cyclicWithoutLimit(boxes)) return;
    reporter.showinfo(
        "ACHTUNG!!!: wenn \"zykl. Sendung\" aktiviert ist, dann muss auch \"max-TX-Anz\" eingestellt sein!\"",
        colour::red, option::block);
    reporter.beep();
}

void Editor::makeEDATA(const SendBoxes &boxes, Reporter &reporter)
{
    cyclicSendWarning(boxes, reporter);
    // Both mask bytes of every class are zeroed first, because the packing loop below only ORs
    // bits in. Without this, a key moved out of a class would keep its old bit.
    for (const KeyMask &mask : keyMasks)
        image[mask.offset] = image[mask.offset + 1] = 0;

    // With the limit box off, the maximum is written as 0, which readEDATA later reads back as
    // limit off.
    if (!boxes.sendLimit) {
        image[offset::maxSendCount] = 0;
    } else {
        // This keeps the maximum at least the minimum plus 2. Example: minimum 5, maximum 6 gives
        // 6 > 5, so the maximum becomes 7; a stored maximum of 9 gives 6 <= 8 and stays.
        const int minimum = image[offset::minSendCount] + 1;
        const int maximum = image[offset::maxSendCount] - 1;
        // A loaded minimum of 255 or 256 sendings cannot be matched in one byte; 255 is the nearest.
        if (minimum > maximum)
            image[offset::maxSendCount] = static_cast<std::uint8_t>(std::min(image[offset::minSendCount] + 2, 255));
    }

    for (const KeyMask &mask : keyMasks)
        for (int key = 1; key <= keyCount; ++key)
            if (keyClassFlags[key - 1].has(mask.keyClass)) image[mask.offset + maskByteOf(key)] |= maskWeightOf(key);

    // These are the last version checkfirmware accepted, or the default 2.20 when none has been
    // accepted.
    image[offset::firmwareMajor] = knownFirmware.major;
    image[offset::firmwareMinor] = knownFirmware.minor;
}

DerivedState Editor::readEDATA()
{
    // The classes are rebuilt from scratch, so only bits in the current masks survive. A key set
    // in several masks gets several flags.
    keyClassFlags = {};
    for (const KeyMask &mask : keyMasks)
        for (int key = 1; key <= keyCount; ++key)
            if (image[mask.offset + maskByteOf(key)] & maskWeightOf(key))
                keyClassFlags[key - 1].set(mask.keyClass, true);

    DerivedState derived;
    derived.sendLimitOn = image[offset::maxSendCount] != 0;
    // A type above NormalHighPower is replaced by the Normal preset, and normalPreset tells the
    // window to refresh.
    if (image[offset::transmitterType] > static_cast<int>(TransmitterType::NormalHighPower)) {
        applyPreset(image, TransmitterType::Normal);
        derived.normalPreset = true;
    }
    return derived;
}

std::uint8_t Editor::calculatechecksum(Reporter &reporter) const
{
    // Sums in unsigned and keeps the low byte. The stored checksum is skipped, so it never counts
    // itself. The firmware bytes are skipped too, so stamping them leaves the checksum unchanged.
    unsigned sum = 0;
    for (int i = 0; i < imageSize; ++i) {
        const bool uncounted = i == offset::reserved114 || (i >= offset::reserved117 && i <= offset::imageChecksum) ||
                               i == offset::firmwareMajor || i == offset::firmwareMinor;
        if (!uncounted) sum += image[i];
    }
    const auto checksum = static_cast<std::uint8_t>(sum & 0xFF);
    reporter.trace(TraceList::mem1, "checksumme: " + std::to_string(checksum));
    return checksum;
}

bool Editor::checkfirmware(Reporter &reporter)
{
    const int major = image[offset::firmwareMajor];
    const int minor = image[offset::firmwareMinor];
    const int v = major * 256 + minor;
    // 0.00 also passes. Example: 2.20 is 532, inside 514..571, so it is accepted; 3.00 is 768 and
    // refused.
    const bool compatible = v <= lastCompatibleFirmware && (v >= firstCompatibleFirmware || v == 0);

    const Rgb shown = compatible ? colour::blue : colour::red;
    reporter.showFirmware(std::to_string(major) + "." + fillString(2, '0', minor), shown);
    // Only an accepted version replaces knownFirmware, so after a refused read makeEDATA keeps
    // writing the earlier one.
    if (compatible) knownFirmware = {static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor)};

    reporter.trace(TraceList::mem1, "vor firmware: " + std::to_string(image[offset::softwareMinor]));
    reporter.trace(TraceList::mem1, "firmwareH: " + std::to_string(major));
    reporter.trace(TraceList::mem1, "firmwareL: " + std::to_string(minor));
    return compatible;
}

// Example: 24 code bits gives 2^24-1 = 16777215.
void Editor::updateMaxAddress() { maxAddress = exp2(std::min<int>(image[offset::codeBits], maxCodeBits)) - 1; }

ReadImageCheck checkReadImage(Editor &editor, Reporter &reporter)
{
    ReadImageCheck check;
    // Both checks run and report even when the checksum fails, and the result carries each
    // outcome.
    const std::uint8_t computed = editor.calculatechecksum(reporter);
    const std::uint8_t stored = editor.image[offset::imageChecksum];
    check.checksumOk = computed == stored;
    if (check.checksumOk) {
        reporter.showinfo("Daten erfolgreich gelesen", colour::green, option::block);
    } else {
        reporter.showinfo("EEPROM checksum Fehler -  ist:" + std::to_string(stored) +
                              "  soll:" + std::to_string(computed),
                          colour::red, option::block);
    }
    check.firmwareOk = editor.checkfirmware(reporter);
    if (!check.firmwareOk)
        reporter.showinfo("Geräte-Firmware und Software passen nicht zusammen!", colour::red, option::block);
    return check;
}

bool sameConfiguration(const EditorState &a, const EditorState &b)
{
    if (a.keyClassFlags != b.keyClassFlags || a.sendLimit != b.sendLimit) return false;
    for (int i = 0; i < imageSize; ++i) {
        // Every byte from softwareMajor onward counts as stamped and is ignored.
        const bool stamped = i == offset::imageChecksum || i >= offset::softwareMajor;
        const bool packed = std::any_of(keyMasks.begin(), keyMasks.end(),
                                        [i](const KeyMask &m) { return i == m.offset || i == m.offset + 1; });
        // This reads only a's sendLimit; by this point both sendLimit values are equal, since the
        // earlier check returned otherwise.
        const bool unlimited = i == offset::maxSendCount && !a.sendLimit;
        if (!stamped && !packed && !unlimited && a.image[i] != b.image[i]) return false;
    }
    return true;
}

void Editor::restore(const EditorState &state)
{
    image = state.image;
    keyClassFlags = state.keyClassFlags;
    sendLimit = state.sendLimit;
}

void Editor::markUnchanged() { unchanged_ = state(); }

bool Editor::changed() const { return !sameConfiguration(state(), unchanged_); }

} // namespace morvi
