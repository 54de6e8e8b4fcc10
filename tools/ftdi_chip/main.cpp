// Runs a program with the USB programming adapter emulated below libusb:
//   morvi-adapter-emulator [--swapped-purge] [--delay MS] [MAJOR MINOR] -- COMMAND [ARG...]
// The program sees an FT232R with serial number QZK00001 through the real
// libusb and libftdi1, and a transmitter behind it whose memory is empty but
// for the firmware version MAJOR.MINOR (2 20 when not given). --delay holds
// every answer back by MS milliseconds; --swapped-purge makes the chip read
// the purge request values the other way round. Ends with the command's exit
// status; the adapter goes with it.
#include "emulated_adapter.h"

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

pid_t command = 0;

// Ending the emulator ends the command first, so that the adapter can go cleanly after it.
void forward(int signalNumber)
{
    if (command > 0) ::kill(command, signalNumber);
}

int usage()
{
    std::cerr << "usage: morvi-adapter-emulator [--swapped-purge] [--delay MS] [MAJOR MINOR] -- COMMAND [ARG...]\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace morvi::tools;
    PurgeReading reading = PurgeReading::header;
    int delay = 0;
    std::vector<std::string> positional;
    int first = -1;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--") {
                first = i + 1;
                break;
            }
            if (arg == "--swapped-purge")
                reading = PurgeReading::swapped;
            else if (arg == "--delay" && i + 1 < argc)
                delay = std::stoi(argv[++i]);
            else if (arg == "--help" || arg == "-h")
                return usage(), 0;
            else
                positional.push_back(arg);
        }
        if (first < 0 || first >= argc || (positional.size() != 0 && positional.size() != 2)) return usage();
        TransmitterModel::Memory memory{};
        memory[126] = static_cast<std::uint8_t>(positional.empty() ? 2 : std::stoi(positional[0]));
        memory[127] = static_cast<std::uint8_t>(positional.empty() ? 20 : std::stoi(positional[1]));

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
            EmulatedAdapter::preloadForChildren();
            execvp(argv[first], argv + first);
            std::perror(argv[first]);
            _exit(127);
        }
        // Ctrl-C is the command's to handle; the adapter lives until it ends.
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, forward);
        std::signal(SIGHUP, forward);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return WEXITSTATUS(status);
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
