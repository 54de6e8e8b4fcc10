#include "device_session.h"

#include "port_map.h"

#include <QDir>
#include <QEventLoop>

namespace morvi::cli {

DeviceSession::DeviceSession(Editor &editor, ConsoleReporter &reporter, QTextStream &err, const DeviceTarget &target,
                             bool assumeYes)
    : reporter_(reporter), err_(err), target_(target), host_(editor, err, assumeYes)
{
    recorder_ = std::make_unique<files::FileProgrammingRecorder>(reporter, [this] { return configName_; });
    links_ =
        std::make_unique<link::DeviceLinks>(editor, reporter, host_, nullptr, target.adapterLibrary, recorder_.get());
    host_.setTransfer(&links_->transfer());
    link::SerialLink &serial = links_->serial();
    // As in the window: the mapping file lies beside the settings file, in the start folder.
    serial.portMap()->setFile(QDir::current().filePath(QString::fromLatin1(link::portMapFileName)));
    reporter.setBeforeLine([this] { host_.endBar(); });
    serial.port().setName(target.portName);
    // The probe the window runs at start-up: which ports open, under the mapping just set.
    serial.refreshPorts();
    serial.MKommunikationClick();
    links_->usb().setAdapterprefix(QString(link::UsbLink::makerPrefix));
    links_->exchange().setFast(target.fast);
    recorder_->setRestoreHint([this](const QString &backup) {
        return QStringLiteral("Der Sender enthält jetzt womöglich eine unvollständige Konfiguration; die Sicherung "
                              "davor: %1\nZurückschreiben mit: %2")
            .arg(backup, restoreCommand(backup))
            .toStdString();
    });
    QObject::connect(&interruptions_, &Interruptions::interrupted, &links_->transfer(),
                     [this](int signalNumber) { interrupted(signalNumber); });
}

DeviceSession::~DeviceSession()
{
    reporter_.setBeforeLine({});
    // The links go first: a run they cut off is recorded while the recorder lives.
    links_.reset();
}

void DeviceSession::interrupted(int signalNumber)
{
    // Come as the run ended on its own, it only gives the tool its status.
    if (runEnded_) return;
    host_.endBar();
    host_.dropQuestion();
    err_ << (signalNumber == SIGINT ? QStringLiteral("Abgebrochen (Strg+C).")
                                    : QStringLiteral("Abgebrochen (Signal %1).").arg(signalNumber))
         << '\n';
    err_.flush();
    // As a new start would: both links stopped, the run logged as cut off.
    if (links_->transfer().busy()) links_->transfer().abandon();
}

bool DeviceSession::connect()
{
    if (!target_.adapter) return true;
    links_->usb().timerUSBsearchTimer();
    // The presence check runs on its own timer; a run in progress notices a pulled adapter through it.
    links_->usb().arm(links_->usb().usbmode());
    if (links_->usb().usbmode()) return true;
    err_ << "Kein USB-Adapter gefunden.\n";
    err_.flush();
    return false;
}

ProgrammingOutcome DeviceSession::read()
{
    // A signal during the search for the adapter or the port probe: nothing more starts.
    if (interruptions_.signal() == 0) links_->transfer().LeseButtonClick();
    return runUntilEnded();
}

ProgrammingOutcome DeviceSession::program(const QString &configName)
{
    configName_ = configName;
    if (interruptions_.signal() == 0) links_->transfer().ProgButtonClick();
    return runUntilEnded();
}

ProgrammingOutcome DeviceSession::restore(const QString &backupPath, const ConfigImage &backup)
{
    configName_ = backupPath;
    if (interruptions_.signal() == 0) links_->transfer().restoreBackup(backup);
    return runUntilEnded();
}

ConfigImage DeviceSession::memoryRead() const
{
    ConfigImage memory;
    memory.bytes() = links_->transfer().rxbuffer();
    return memory;
}

ProgrammingOutcome DeviceSession::runUntilEnded()
{
    // Only the transfer ends a run: its response time-out ends every stalled one, and a run whose answers
    // keep coming is left to finish, however long the transmitter takes.
    if (links_->transfer().busy()) {
        QEventLoop loop;
        QObject::connect(&links_->transfer(), &link::Transfer::ended, &loop, &QEventLoop::quit);
        loop.exec();
    }
    runEnded_ = true;
    return links_->transfer().lastOutcome();
}

QString DeviceSession::restoreCommand(const QString &backup) const
{
    // Single quotes keep every character but the quote itself, which is closed, escaped and reopened.
    const auto quoted = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
    };
    QString command = QStringLiteral("morvi-cli restore ") + quoted(backup);
    if (!target_.adapter)
        command += QStringLiteral(" --port ") + target_.portName;
    else if (target_.adapterLibrary.isEmpty())
        command += QStringLiteral(" --adapter");
    else
        command += QStringLiteral(" --adapter --library ") + quoted(target_.adapterLibrary);
    return command + QStringLiteral(" --yes");
}

} // namespace morvi::cli
