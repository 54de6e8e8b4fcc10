#pragma once

#include "config_image.h"
#include "key_class.h"
#include "reporter.h"

#include <cstdint>

namespace morvi {

struct FirmwareVersion {
    std::uint8_t major = 2;
    std::uint8_t minor = 20;
    friend bool operator==(const FirmwareVersion &, const FirmwareVersion &) = default;
};

// The states of the two main-window boxes that completion reads.
struct SendBoxes {
    bool cyclicSend = false; // CBzyk
    bool sendLimit = false;  // maxBegrenzung
};

// What the window must still do after readEDATA has derived the key classes.
struct DerivedState {
    bool sendLimitOn = false;  // check maxBegrenzung and show maxAnz
    bool normalPreset = false; // an unknown type got the Normal preset: caption and refresh
};

// What a configuration is in the editor: the image, the key classes and the
// state of the "max-TX-Anz" box, which completion reads (while it is off the
// maximum send count stays in the image but is saved and programmed as 0).
struct EditorState {
    ConfigImage image;
    KeyClassFlags keyClassFlags{};
    bool sendLimit = false;
};

// Whether two states would be saved and programmed alike. The bytes stamped by
// the refresh or a transfer (checksum, software and firmware versions) and the
// key masks (packed from the key classes only at completion) do not count;
// nor does the maximum send count while the limit is off in both.
bool sameConfiguration(const EditorState &a, const EditorState &b);

// The one configuration image with the editor state kept beside it.
class Editor {
public:
    ConfigImage image;
    KeyClassFlags keyClassFlags{};
    // Mirrors the window's "max-TX-Anz" box (maxBegrenzung).
    bool sendLimit = false;
    FirmwareVersion knownFirmware{};
    // Largest key address for the current code length; see updateMaxAddress.
    std::int64_t maxAddress = 0;

    void resetImage();
    void makeEDATA(const SendBoxes &boxes, Reporter &reporter);
    DerivedState readEDATA();
    std::uint8_t calculatechecksum(Reporter &reporter) const;
    bool checkfirmware(Reporter &reporter);

    // Recomputes maxAddress from the code length. A length above 40 bits can
    // only come from a read or loaded image; it is treated as 40, the most a
    // 5-byte address field holds.
    void updateMaxAddress();

    EditorState state() const { return {image, keyClassFlags, sendLimit}; }
    void restore(const EditorState &state);

    // Unsaved edits. The configuration counts as changed when it is not the
    // same (sameConfiguration) as the copy taken by markUnchanged (after a
    // load, save, read or programming).
    void markUnchanged();
    bool changed() const;

private:
    EditorState unchanged_;
};

// Cyclic sending without a maximum send count: a held key never stops sending.
constexpr bool cyclicWithoutLimit(const SendBoxes &boxes) { return boxes.cyclicSend && !boxes.sendLimit; }
// The boxes as an image stores them, where no window holds them (a file, morvi-cli).
SendBoxes storedSendBoxes(const ConfigImage &image);
// Warns when cyclic sending is on without a maximum send count.
void cyclicSendWarning(const SendBoxes &boxes, Reporter &reporter);

// The checks of an image just read from a transmitter, with their reports.
struct ReadImageCheck {
    bool checksumOk = false;
    bool firmwareOk = false;
};
ReadImageCheck checkReadImage(Editor &editor, Reporter &reporter);

} // namespace morvi
