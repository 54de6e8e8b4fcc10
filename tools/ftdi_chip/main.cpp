// Runs a program with the USB programming adapter emulated below libusb; see
// usageText. Ends with the command's exit status; the adapter goes with it.
#include "emulated_adapter.h"
#include "memory_choice.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Pid of the started command, read by forward. It is 0 before the fork and in the child, and -1 if
// fork failed.
pid_t command = 0;

// Ending the emulator ends the command first, so that the adapter can go cleanly after it.
void forward(int signalNumber)
{
    // The check keeps kill away from pid 0 and -1, which would signal the whole process group or
    // every process the user may signal.
    if (command > 0) ::kill(command, signalNumber);
}

const char usageText[] =
    "usage: morvi-adapter-emulator [--demo | --empty | --memory FILE] [--swapped-purge]\n"
    "                              [--delay MS] [MAJOR MINOR] -- COMMAND [ARG...]\n"
    "\n"
    "Runs COMMAND (e.g. build/src/shell/morvi) with Morvi's USB programming adapter\n"
    "emulated below libusb: COMMAND finds an FT232R with serial number QZK00001\n"
    "through Debian's libusb and libftdi1 (umockdev's preload library, set for it),\n"
    "with a transmitter behind it. The adapter goes when COMMAND ends; SIGTERM and\n"
    "SIGHUP are handed on to COMMAND, Ctrl-C is COMMAND's to handle. Exits with\n"
    "COMMAND's exit status.\n"
    "\n";

const char optionsText[] =
    "\n"
    "  --delay MS       every answer of the transmitter leaves MS milliseconds late\n"
    "  --swapped-purge  the chip takes the two purge requests the other way round\n"
    "                   (which FIFO each empties is read both ways)\n"
    "  -h, --help       this text\n";

// Returns status, so main can return usage(...) directly: 0 for help, 2 for a bad command line.
int usage(std::ostream &out, int status)
{
    out << usageText << morvi::tools::memoryHelp << optionsText;
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace morvi::tools;
    PurgeReading reading = PurgeReading::header;
    MemoryChoice choice;
    int delay = 0;
    std::vector<std::string> positional;
    int first = -1;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Everything after -- is the command and its arguments and is never parsed as options.
            if (arg == "--") {
                first = i + 1;
                break;
            }
            // takeMemoryArgument is tried before this program's own options. A --delay with no
            // value falls through to the unknown-option case.
            if (arg == "--help" || arg == "-h")
                return usage(std::cout, 0);
            else if (takeMemoryArgument(argc, argv, i, choice))
                continue;
            else if (arg == "--swapped-purge")
                reading = PurgeReading::swapped;
            else if (arg == "--delay" && i + 1 < argc)
                delay = std::stoi(argv[++i]);
            else if (arg.starts_with("-"))
                return usage(std::cerr, 2);
            else
                positional.push_back(arg);
        }
        // A missing --, nothing after it, or a positional count other than 0 or 2 is a usage
        // error.
        if (first < 0 || first >= argc || (positional.size() != 0 && positional.size() != 2))
            return usage(std::cerr, 2);
        // std::stoi throws on text that is not a number, which ends in the catch below with status
        // 1; each value is cut to its low 8 bits.
        if (positional.size() == 2)
            choice.firmware = {{static_cast<std::uint8_t>(std::stoi(positional[0])),
                                static_cast<std::uint8_t>(std::stoi(positional[1]))}};
        const TransmitterModel::Memory memory = chosenMemory(choice);

        // The adapter is made before the fork, so its test bed exists when the command starts.
        EmulatedAdapter adapter(reading);
        adapter.chip().attach(memory);
        // The transmitter's read-back after a write phase trails by one answer.
        adapter.chip().fault("lag", 0, 0xEE);
        adapter.chip().setAnswerDelay(std::chrono::milliseconds(delay));

        const pid_t child = fork();
        command = child;
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            // Only the child's environment gets the preload library, just before exec.
            EmulatedAdapter::preloadForChildren();
            execvp(argv[first], argv + first);
            std::perror(argv[first]);
            // _exit leaves at once, without returning through main. 127 is the status shells use
            // for a command that could not be run.
            _exit(127);
        }
        // Ctrl-C is the command's to handle; the adapter lives until it ends.
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, forward);
        std::signal(SIGHUP, forward);
        int status = 0;
        // A forwarded SIGTERM or SIGHUP interrupts waitpid with EINTR, and the loop waits again
        // until the child is reaped.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A command killed by a signal ends with 128 plus the signal's number, as shells report
        // it; for example, SIGTERM (15) gives 143.
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return WEXITSTATUS(status);
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
