#pragma once

#include "signal_watch.h"

#include <QObject>
#include <csignal>

namespace morvi::cli {

// What a termination signal does while morvi-cli holds a port or an adapter:
// from construction to destruction (so from before a device is opened until
// after it is closed) SIGINT, SIGTERM and SIGHUP are watched, and the first
// is announced once, for the holder to end what is under way and release the
// device. The same signal again, or another after SignalWatch's grace, ends
// the process at once.
class Interruptions : public QObject {
    Q_OBJECT
public:
    Interruptions();
    ~Interruptions() override;

    // The first signal that came, 0 if none. One that came while the event
    // loop was not running (a blocking call) is announced first.
    int signal();

signals:
    void interrupted(int signalNumber);

private:
    shell::SignalWatch watch_{SIGINT, SIGTERM, SIGHUP};
    int first_ = 0;
};

} // namespace morvi::cli
