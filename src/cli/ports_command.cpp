/*
 * Lists the four serial ports and the USB adapter for the ports command. findPorts probes each
 * with links whose reports go into a string that is thrown away, and gathers the results in one
 * JSON object. listPorts prints that object as JSON, or as one line per port plus an adapter line.
 * An Interruptions object lives across the probe, so a signal during it gives status 128 plus its
 * number instead of a listing.
 */
#include "ports_command.h"

#include "cli.h"
#include "console_reporter.h"
#include "interruptions.h"
#include "port_map.h"
#include "serial_link.h"
#include "usb_link.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace morvi::cli {

namespace {

QJsonObject findPorts(const QString &adapterLibrary)
{
    // What the links would say while searching is not part of the listing.
    QString quietText;
    QTextStream quietStream(&quietText);
    ConsoleReporter quiet(quietStream);
    link::SerialLink serial;
    serial.setReporter(&quiet);
    // Port names map to devices through the port map file in the current directory, not the
    // program's folder.
    serial.portMap()->setFile(QDir::current().filePath(QString::fromLatin1(link::portMapFileName)));
    serial.refreshPorts();
    serial.MKommunikationClick();
    QJsonArray list;
    for (int n = 1; n <= link::SerialLink::portCount; ++n) {
        const QString name = link::PortResolver::portName(n);
        const QString device = serial.port().device(name);
        // Scripts tell a missing device by null, not by a sentence.
        list.append(QJsonObject{{"port", name},
                                {"device", device.isEmpty() ? QJsonValue() : QJsonValue(device)},
                                {"available", serial.comok(name)}});
    }
    // An empty library name takes the unit's default constructor; otherwise the named library is
    // handed to it.
    link::UsbLink usb(quiet, adapterLibrary.isEmpty() ? std::make_unique<link::D2XXUnit>()
                                                      : std::make_unique<link::D2XXUnit>(adapterLibrary));
    usb.setAdapterprefix(QString(link::UsbLink::makerPrefix));
    // The search's timer handler is called once directly, and the timer is then stopped, so no
    // search is left scheduled after the listing.
    usb.timerUSBsearchTimer();
    usb.timerUSBsearch().stop();
    const QJsonObject adapter{{"found", usb.usbmode()}, {"name", usb.displayName()}};
    return {{"ports", list}, {"adapter", adapter}};
}

} // namespace

int listPorts(const QString &adapterLibrary, bool json, QTextStream &out)
{
    Interruptions interruptions;
    const QJsonObject found = findPorts(adapterLibrary);
    // Checked before anything is printed: SIGINT (2) during the probe gives status 130 and no
    // output at all.
    if (const int signalNumber = interruptions.signal(); signalNumber != 0) return 128 + signalNumber;
    if (json) {
        out << QJsonDocument(found).toJson(QJsonDocument::Indented);
        return success;
    }
    for (const QJsonValue &p : found.value("ports").toArray()) {
        const QJsonObject port = p.toObject();
        const QString device = port.value("device").toString();
        // A null device reads back as an empty string, so a missing device prints as "(kein
        // Gerät)".
        out << port.value("port").toString() << "  " << (device.isEmpty() ? QStringLiteral("(kein Gerät)") : device)
            << "  " << (port.value("available").toBool() ? "verfügbar" : "nicht verfügbar") << '\n';
    }
    const QJsonObject adapter = found.value("adapter").toObject();
    out << "USB-Adapter: "
        << (adapter.value("found").toBool() ? QStringLiteral("gefunden (%1)").arg(adapter.value("name").toString())
                                            : QStringLiteral("nicht gefunden"))
        << '\n';
    return success;
}

} // namespace morvi::cli
