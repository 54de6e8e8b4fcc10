#pragma once

#include "console_reporter.h"
#include "device_links.h"
#include "editor.h"
#include "file_programming_recorder.h"
#include "interruptions.h"
#include "terminal_host.h"

#include <QString>
#include <QTextStream>
#include <memory>

namespace morvi::cli {

// Which transmitter a command talks to: one of the serial ports, or the USB adapter.
struct DeviceTarget {
    QString portName = QStringLiteral("COM1");
    bool adapter = false;
    QString adapterLibrary; // empty: the system's adapter library
    bool fast = false;      // the adapter's fast exchange
};

// The transfers of the window, run from a terminal: the same link
// composition (DeviceLinks) with a TerminalHost, the programming record
// shared with the window, and Interruptions, which a signal ends the question
// or the run by. From the session's start to its end it may hold the port
// or the adapter, and the end releases them.
class DeviceSession {
public:
    DeviceSession(Editor &editor, ConsoleReporter &reporter, QTextStream &err, const DeviceTarget &target,
                  bool assumeYes);
    ~DeviceSession();

    // Finds the adapter when it is the target; false with one line when it is not there.
    bool connect();
    // "Auslesen" and "Programmieren", each run to its end; nothing starts
    // once a signal has come.
    ProgrammingOutcome read();
    ProgrammingOutcome program(const QString &configName);
    // Programs bytes 0..125 of backup back as they are stored (no completion,
    // the stored checksum), read phase, firmware check and verify as ever.
    ProgrammingOutcome restore(const QString &backupPath, const ConfigImage &backup);
    // The memory the last read received, as it came.
    ConfigImage memoryRead() const;
    // The signal (SIGINT, SIGTERM, SIGHUP) that cut the session off; 0 if none did.
    int interruptedBy() { return interruptions_.signal(); }
    // Whether the question before programming was answered no.
    bool declined() const { return host_.declined(); }

private:
    ProgrammingOutcome runUntilEnded();
    // Said once for the first signal: what was under way ends, the session goes on to release the device.
    void interrupted(int signalNumber);
    // What programs the backup back, as a command to paste.
    QString restoreCommand(const QString &backup) const;

    ConsoleReporter &reporter_;
    QTextStream &err_;
    DeviceTarget target_;
    QString configName_;
    bool runEnded_ = false;
    // Watches from before the links open a device until after they have closed it.
    Interruptions interruptions_;
    TerminalHost host_;
    // Outlives the links, whose transfer records a run cut off by the end;
    // it reads configName_.
    std::unique_ptr<files::FileProgrammingRecorder> recorder_;
    std::unique_ptr<link::DeviceLinks> links_;
};

} // namespace morvi::cli
