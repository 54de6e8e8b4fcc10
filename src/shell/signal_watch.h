#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <initializer_list>
#include <memory>
#include <vector>

namespace morvi::shell {

// Hands termination signals to the event loop. The handler only writes the
// signal's number to a socket pair; the notifier on the other end emits
// caught() on the loop's thread, where the program may do what it likes.
// While the watch is started, the first signal is announced. The same kind
// again ends the process at once, as if no one had watched (a second Ctrl-C).
// Another kind within the grace after the first is left alone: systemd sends
// SIGTERM and SIGHUP together, a terminal closed after Ctrl-C sends SIGHUP,
// and the program is still busy ending cleanly on the first. Another kind
// after the grace ends the process, since by then the program had its time.
// Stopped (or destroyed), the signals have their previous dispositions back.
// One watch is started at a time.
class SignalWatch : public QObject {
    Q_OBJECT
public:
    // Ample for abandoning a run and closing a port or an adapter.
    static constexpr int defaultGraceMs = 2000;

    explicit SignalWatch(std::initializer_list<int> signalNumbers, int graceMs = defaultGraceMs,
                         QObject *parent = nullptr);
    ~SignalWatch() override;

    void start();
    // Gives the signals their previous dispositions back; a signal that came
    // in and was not yet announced is announced by the return value (0: none).
    int stop();
    bool started() const { return started_; }
    // Announces now a signal that came while the event loop was not running
    // (a blocking call); the notifier would announce it at the loop's next turn.
    void announcePending();

signals:
    void caught(int signalNumber);

private:
    std::vector<int> signals_;
    int graceMs_;
    bool started_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct Saved;
    std::vector<Saved> saved_;
};

} // namespace morvi::shell
