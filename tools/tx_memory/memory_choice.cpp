/*
 * Turns the memory arguments of an emulator's command line into the 128 bytes its transmitter
 * starts with. takeMemoryArgument is called at each argv position and fills a MemoryChoice;
 * chosenMemory then builds a ConfigImage from that choice: the demonstration configuration, a
 * fresh image with only firmware 2.20 set, or a saved file. The firmware override is applied last,
 * over whichever source was chosen.
 */
#include "memory_choice.h"

#include "config_file.h"
#include "demo_configuration.h"
#include "line_text.h"

#include <QString>
#include <stdexcept>

namespace morvi::tools {

const char memoryHelp[] =
    "Memory of the transmitter (128 bytes), one of:\n"
    "  --demo           a plausible configuration (the default): normal type, 24-bit\n"
    "                   code, keys 1-4 green, 5-8 blue, 9-12 orange (digits 1-4),\n"
    "                   13-15 yellow, 16 unused, firmware 2.20, correct checksum\n"
    "  --empty          all 128 bytes 0 but the firmware version (2.20)\n"
    "  --memory FILE    the 128 bytes of a configuration file (.txc) as Morvi saves it\n"
    "MAJOR MINOR        the firmware version the transmitter reports (bytes 126 and\n"
    "                   127), e.g. 2 20; Morvi accepts 2.02 to 2.59 (and 0.00)\n";

bool takeMemoryArgument(int argc, char **argv, int &i, MemoryChoice &choice)
{
    const std::string arg = argv[i];
    if (arg == "--demo")
        choice.source = MemoryChoice::Source::demo;
    else if (arg == "--empty")
        choice.source = MemoryChoice::Source::empty;
    else if (arg == "--memory" && i + 1 < argc) {
        choice.source = MemoryChoice::Source::file;
        // Pre-incrementing leaves i on the consumed file name.
        choice.file = argv[++i];
    } else
        return false;
    return true;
}

std::array<std::uint8_t, 128> chosenMemory(const MemoryChoice &choice)
{
    ConfigImage image;
    switch (choice.source) {
    case MemoryChoice::Source::demo: image = demoConfiguration(); break;
    case MemoryChoice::Source::empty:
        // Only the two firmware bytes are set on the freshly constructed image.
        image[offset::firmwareMajor] = 2;
        image[offset::firmwareMinor] = 20;
        break;
    case MemoryChoice::Source::file: {
        const auto lines = files::readLinesFile(QString::fromLocal8Bit(choice.file.c_str()));
        // Each failure becomes a runtime_error that names the file.
        if (!lines) throw std::runtime_error(choice.file + ": cannot be read");
        const auto read = files::imageFromLines(*lines);
        if (!read) throw std::runtime_error(choice.file + ": not a configuration file (128 numbers, one a line)");
        image = *read;
        break;
    }
    }
    // This override also replaces the version a loaded file or the demonstration configuration
    // carries.
    if (choice.firmware) {
        image[offset::firmwareMajor] = (*choice.firmware)[0];
        image[offset::firmwareMinor] = (*choice.firmware)[1];
    }
    return image.bytes();
}

} // namespace morvi::tools
