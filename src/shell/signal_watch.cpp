#include "signal_watch.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvi::shell {

namespace {
// Written by the handler, read by the notifier: [0] is read, [1] written.
int wakeFds[2] = {-1, -1};
// The handler's state. The watched signals are blocked while it runs, so it
// never interrupts itself; start() sets them while no handler is installed.
volatile std::sig_atomic_t pendingSignal = 0;
timespec firstAt{};
long graceNs = 0;

long nanosecondsSince(const timespec &then)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000000000L + (now.tv_nsec - then.tv_nsec);
}

extern "C" void onSignal(int signalNumber)
{
    const int saved = errno;
    if (pendingSignal == 0) {
        pendingSignal = signalNumber;
        ::clock_gettime(CLOCK_MONOTONIC, &firstAt);
        const char byte = static_cast<char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
    } else if (signalNumber == pendingSignal || nanosecondsSince(firstAt) >= graceNs) {
        // Asked again, or the program did not end in its time: the signal ends it as usual.
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
    errno = saved;
}

bool openWakePair()
{
    if (wakeFds[0] >= 0) return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0) return false;
    return true;
}
} // namespace

struct SignalWatch::Saved {
    int signalNumber;
    struct sigaction action;
};

SignalWatch::SignalWatch(std::initializer_list<int> signalNumbers, int graceMs, QObject *parent)
    : QObject(parent), signals_(signalNumbers), graceMs_(graceMs)
{
}

SignalWatch::~SignalWatch() { stop(); }

void SignalWatch::start()
{
    if (started_ || !openWakePair()) return;
    pendingSignal = 0;
    graceNs = static_cast<long>(graceMs_) * 1000000L;
    // Left over from an earlier watch that stopped before it could read them.
    char drained[16];
    while (::read(wakeFds[0], drained, sizeof drained) > 0) {
    }
    notifier_ = std::make_unique<QSocketNotifier>(wakeFds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SignalWatch::announcePending);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : signals_)
        sigaddset(&action.sa_mask, s);
    // Interrupted system calls go on: the loop hears of the signal through the socket.
    action.sa_flags = SA_RESTART;
    for (int s : signals_) {
        Saved old{s, {}};
        if (::sigaction(s, &action, &old.action) == 0) saved_.push_back(old);
    }
    started_ = true;
}

int SignalWatch::stop()
{
    if (!started_) return 0;
    for (const Saved &old : saved_)
        ::sigaction(old.signalNumber, &old.action, nullptr);
    saved_.clear();
    notifier_.reset();
    started_ = false;
    char byte = 0;
    int unannounced = 0;
    while (::read(wakeFds[0], &byte, 1) == 1)
        unannounced = static_cast<unsigned char>(byte);
    return unannounced;
}

void SignalWatch::announcePending()
{
    if (!started_) return;
    char byte = 0;
    while (::read(wakeFds[0], &byte, 1) == 1)
        emit caught(static_cast<unsigned char>(byte));
}

} // namespace morvi::shell
