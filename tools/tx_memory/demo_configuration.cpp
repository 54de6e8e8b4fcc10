#include "demo_configuration.h"

#include "editor.h"
#include "number_text.h"
#include "presets.h"

#include <array>

namespace morvi::tools {

namespace {

struct DemoKey {
    KeyClass keyClass;
    std::int64_t address;
};

// Row by row from the top left: gate and light functions, group functions,
// the digits 1 to 4, three groups and a spare key.
constexpr std::array<DemoKey, keyCount> demoKeys{{
    {KeyClass::FixedFunction, 4711001},
    {KeyClass::FixedFunction, 4711002},
    {KeyClass::FixedFunction, 4711003},
    {KeyClass::FixedFunction, 4711004},
    {KeyClass::GroupFunction, 100},
    {KeyClass::GroupFunction, 200},
    {KeyClass::GroupFunction, 300},
    {KeyClass::GroupFunction, 400},
    {KeyClass::Digit, 1},
    {KeyClass::Digit, 2},
    {KeyClass::Digit, 3},
    {KeyClass::Digit, 4},
    {KeyClass::GroupSelect, 0},
    {KeyClass::GroupSelect, 1000},
    {KeyClass::GroupSelect, 2000},
    {KeyClass::Disabled, 0},
}};

} // namespace

ConfigImage demoConfiguration()
{
    Editor editor;
    editor.resetImage();
    applyPreset(editor.image, TransmitterType::Normal);
    editor.image[offset::codeBits] = 24;
    editor.image.setBit(offset::modeFlags, modebit::clearOnGroupZero, true);
    for (int key = 1; key <= keyCount; ++key) {
        const DemoKey &demo = demoKeys[static_cast<std::size_t>(key - 1)];
        setOnlyClass(editor.keyClassFlags[static_cast<std::size_t>(key - 1)], demo.keyClass);
        split64(editor.image, demo.address, keyAddressOffset(key));
    }
    QuietReporter quiet;
    editor.makeEDATA(SendBoxes{}, quiet);
    // What every refresh of the window stamps, so a save gives these bytes back.
    editor.image[offset::softwareMajor] = softwareVersionMajor;
    editor.image[offset::softwareMinor] = softwareVersionMinor;
    editor.image[offset::imageChecksum] = editor.calculatechecksum(quiet);
    return editor.image;
}

} // namespace morvi::tools
