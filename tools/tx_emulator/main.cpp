// Stand-alone transmitter on a pseudo-terminal, for trying the program
// without hardware: prints the terminal to map a port to, answers until a
// signal ends it (its input may be closed: scripts start it in the
// background), then prints the memory. See usage() for the arguments.
#include "memory_choice.h"
#include "tx_emulator.h"

#include <csignal>
#include <signal.h>
#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using morvi::tools::TxEmulator;

// usage prints this text, then memoryHelp, then optionsText.
const char usageText[] =
    "usage: morvi-tx-emulator [--demo | --empty | --memory FILE] [--lenient] [--baud N]\n"
    "                         [--delay MS] [--silent-after N] [--corrupt ADDRESS MASK]\n"
    "                         [--copies N] [--fade ADDRESS VALUE] [MAJOR MINOR]\n"
    "\n"
    "A transmitter answering Morvi's read and write requests on a pseudo-terminal.\n"
    "It prints the terminal's device (e.g. /dev/pts/3) on the first line: map a\n"
    "port to it in morvi-ports.ini (COM1=/dev/pts/3). It runs until it is ended\n"
    "by Ctrl-C, SIGTERM or SIGHUP, whether or not its input is open, and then\n"
    "prints its memory (\"address: value\" lines) and the number of requests.\n"
    "\n";

const char optionsText[] =
    "\n"
    "Pacing:\n"
    "  --baud N         each byte takes its time on a line at N baud in both\n"
    "                   directions (9600 is the transmitter's own speed); without\n"
    "                   it the terminal goes as fast as it can\n"
    "  --delay MS       every answer leaves MS milliseconds after its request\n"
    "  --lenient        any three zero bytes start a request; without it the\n"
    "                   lead-ins a transfer sends are checked (25 zeros before\n"
    "                   the first read, 100 after the last write)\n"
    "Faults (deterministic, for trying Morvi's error messages):\n"
    "  --silent-after N answer N more requests, then none (0: never answer)\n"
    "  --corrupt ADDRESS MASK  every answer for ADDRESS is XORed with MASK\n"
    "  --copies N       every answer is sent N times at once\n"
    "  --fade ADDRESS VALUE    ADDRESS echoes what is written, then holds VALUE\n"
    "  -h, --help       this text\n";

int usage(std::ostream &out, int status)
{
    out << usageText << morvi::tools::memoryHelp << optionsText;
    return status;
}

// Base 0 accepts decimal, 0x-prefixed hex and 0-prefixed octal, so 010 gives 8. The cast keeps the
// low 8 bits, so 0x1FF gives 255. Text that is not a number throws.
std::uint8_t byteArgument(const char *text) { return static_cast<std::uint8_t>(std::stoi(text, nullptr, 0)); }

} // namespace

int main(int argc, char **argv)
{
    // Numbers that stoi or stoul reject land in the catch at the end with status 1, not with the
    // usage text.
    try {
        morvi::tools::MemoryChoice memory;
        TxEmulator::Framing framing = TxEmulator::Framing::strict;
        int baud = 0;
        int delay = 0;
        // Faults are kept as closures because the emulator can only be built once memory and
        // framing are known. They run in command-line order, so a repeated option's later value is
        // applied last.
        std::vector<std::function<void(TxEmulator &)>> faults;
        std::vector<std::string> positional;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // one and two tell whether the option's values are present. An option missing them
            // falls through to the unknown-option case and prints usage with status 2.
            const bool one = i + 1 < argc;
            const bool two = i + 2 < argc;
            if (arg == "--help" || arg == "-h")
                return usage(std::cout, 0);
            else if (morvi::tools::takeMemoryArgument(argc, argv, i, memory))
                continue;
            else if (arg == "--lenient")
                framing = TxEmulator::Framing::lenient;
            else if (arg == "--baud" && one)
                baud = std::stoi(argv[++i]);
            else if (arg == "--delay" && one)
                delay = std::stoi(argv[++i]);
            else if (arg == "--silent-after" && one) {
                const auto n = std::size_t(std::stoul(argv[++i]));
                faults.push_back([n](TxEmulator &e) { e.setSilentAfter(n); });
            } else if (arg == "--copies" && one) {
                const int n = std::stoi(argv[++i]);
                faults.push_back([n](TxEmulator &e) { e.setAnswerCopies(n); });
            } else if (arg == "--corrupt" && two) {
                const auto address = byteArgument(argv[++i]), mask = byteArgument(argv[++i]);
                faults.push_back([=](TxEmulator &e) { e.corruptAnswer(address, mask); });
            } else if (arg == "--fade" && two) {
                const auto address = byteArgument(argv[++i]), value = byteArgument(argv[++i]);
                faults.push_back([=](TxEmulator &e) { e.setFadingCell(address, value); });
            } else if (arg.starts_with("-"))
                return usage(std::cerr, 2);
            else
                positional.push_back(arg);
        }
        // Exactly two positional arguments set the firmware version. One, or three or more, is a
        // usage error. None leaves the memory choice as set.
        if (positional.size() == 2)
            memory.firmware = {{byteArgument(positional[0].c_str()), byteArgument(positional[1].c_str())}};
        else if (!positional.empty())
            return usage(std::cerr, 2);

        // The signals that end it are taken by sigwait below, never by a
        // handler; blocked before the emulator's thread starts, which inherits that.
        sigset_t ending;
        sigemptyset(&ending);
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&ending, s);
        pthread_sigmask(SIG_BLOCK, &ending, nullptr);

        TxEmulator emulator(morvi::tools::chosenMemory(memory), framing);
        // Baud 0 and delay 0 are the unpaced defaults: the terminal goes as fast as it can and
        // answers leave at once.
        emulator.setBaudRate(baud);
        emulator.setAnswerDelay(delay);
        for (const auto &fault : faults)
            fault(emulator);
        // endl flushes, so a script reading the first line gets the terminal path while the
        // emulator keeps running in the background.
        std::cout << emulator.slavePath() << std::endl;
        int caught = 0;
        // Blocks until SIGINT, SIGTERM or SIGHUP is pending; caught receives which one came, but
        // it is not used.
        sigwait(&ending, &caught);

        // Read after the signal, the memory holds every write the emulator took while it ran.
        const auto stored = emulator.memory();
        // int{} prints each byte as a number, not as a character.
        for (std::size_t i = 0; i < stored.size(); ++i)
            std::cout << i << ": " << int{stored[i]} << '\n';
        // endl flushes this last line before main returns and the emulator is destroyed.
        std::cout << emulator.requests().size() << " requests, " << emulator.framingErrors() << " framing errors"
                  << std::endl;
    } catch (const std::exception &e) {
        // The program's name prefixes the message, because scripts may run several tools at once.
        std::cerr << "morvi-tx-emulator: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
