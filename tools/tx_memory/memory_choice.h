#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace morvi::tools {

// What an emulated transmitter's memory holds at start, as both emulators
// take it from their command line: the demonstration configuration unless
// --empty or --memory FILE says otherwise; MAJOR MINOR, when given, replace
// the firmware version (bytes 126 and 127) of whichever it is.
struct MemoryChoice {
    enum class Source { demo, empty, file };
    Source source = Source::demo;
    std::string file; // a configuration file (.txc) as the program saves it
    std::optional<std::array<std::uint8_t, 2>> firmware;
};

// Takes argv[i] when it is one of the memory arguments (--demo, --empty,
// --memory FILE), with its value; returns whether it did.
bool takeMemoryArgument(int argc, char **argv, int &i, MemoryChoice &choice);

// The 128 bytes chosen. Throws std::runtime_error when the file cannot be
// read or is no configuration file.
std::array<std::uint8_t, 128> chosenMemory(const MemoryChoice &choice);

// The help text's lines for the memory arguments and MAJOR MINOR.
extern const char memoryHelp[];

} // namespace morvi::tools
