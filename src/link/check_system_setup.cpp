/*
 * Checks the Linux setup a USB serial adapter depends on, appending findings for ModemManager,
 * brltty, the program's own udev rule and dialout membership. Processes, rules, files, groups and
 * USB devices all come through SystemView. checkSystemSetup reads its own rule first, because
 * whether that rule contains ID_MM_DEVICE_IGNORE changes both the ModemManager advice and the
 * rule's own finding.
 */
#include "connection_check.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace morvi::link {

namespace {

using Mark = Finding::Mark;

// "0403:6001" for every USB device a rules file names, by sysfs attributes
// or by the kernel's PRODUCT string (hex without leading zeros). Lines
// commented out do not count.
QSet<QString> namedDevices(const QString &rulesFile)
{
    // The kernel writes PRODUCT without leading zeros, so "403/6015/..." must still yield
    // "0403:6015"; the id lambda pads it.
    static const QRegularExpression product(QStringLiteral("ENV\\{PRODUCT\\}==\"([0-9a-fA-F]+)/([0-9a-fA-F]+)/"));
    static const QRegularExpression vendorAttr(QStringLiteral("ATTRS?\\{idVendor\\}==\"([0-9a-fA-F]{4})\""));
    static const QRegularExpression productAttr(QStringLiteral("ATTRS?\\{idProduct\\}==\"([0-9a-fA-F]{4})\""));
    QSet<QString> named;
    QFile file(rulesFile);
    // A missing or unreadable file yields an empty set, so brltty is then taken to claim nothing
    // through it.
    if (!file.open(QIODevice::ReadOnly)) return named;
    // Lowercased and padded to four digits, so sysfs and PRODUCT notations give the same key.
    auto id = [](const QString &hex) { return hex.toLower().rightJustified(4, QLatin1Char('0')); };
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Lines are trimmed before this test, so indented comment lines are skipped too.
        if (line.startsWith(QLatin1Char('#'))) continue;
        if (const auto m = product.match(line); m.hasMatch()) named << id(m.captured(1)) + ':' + id(m.captured(2));
        const auto v = vendorAttr.match(line);
        const auto p = productAttr.match(line);
        // The attribute form counts only when vendor and product match on the same line.
        if (v.hasMatch() && p.hasMatch()) named << id(v.captured(1)) + ':' + id(p.captured(1));
    }
    return named;
}

void checkModemManager(const SystemView &view, bool ruleMarksAdapter, std::vector<Finding> &out)
{
    const QString subject = QStringLiteral("ModemManager");
    // The command must equal "ModemManager" exactly. The first match adds one hint and returns, so
    // several instances still give one finding.
    for (const ProcessRef &p : view.processes()) {
        if (p.command != subject) continue;
        out.push_back(
            {Mark::hint, subject,
             QStringLiteral("läuft (PID %1) und prüft neu angesteckte USB-Seriell-Wandler einige Sekunden lang "
                            "mit AT-Befehlen")
                 .arg(p.pid),
             ruleMarksAdapter ? QStringLiteral("FTDI-Geräte hält die udev-Regel von Morvi fern; für andere Wandler "
                                               "\"sudo systemctl stop ModemManager\".")
                              : QStringLiteral("die udev-Regel von Morvi installieren, oder \"sudo systemctl stop "
                                               "ModemManager\".")});
        return;
    }
    out.push_back({Mark::ok, subject, QStringLiteral("läuft nicht"), {}});
}

void checkBrltty(const SystemView &view, const std::vector<std::pair<QString, QString>> &rules,
                 std::vector<Finding> &out)
{
    const QString subject = QStringLiteral("brltty");
    bool installed = false;
    bool claims = false;
    const auto devices = view.usbDevices();
    for (const auto &[name, path] : rules) {
        // A rule counts as brltty's when its file name contains "brltty" anywhere.
        if (!name.contains(subject)) continue;
        installed = true;
        const QSet<QString> named = namedDevices(view.file(path));
        // Adds one error per rule and attached device, so a device named by two brltty rules gets
        // two findings.
        for (const UsbDevice &d : devices) {
            const QString id = d.vendor + QLatin1Char(':') + d.product;
            if (!named.contains(id)) continue;
            claims = true;
            out.push_back({Mark::error, subject,
                           QStringLiteral("die Regel %1 nennt das angeschlossene Gerät %2 (USB %3); brltty "
                                          "beansprucht es, und sein /dev/ttyUSB* verschwindet")
                               .arg(path, id, d.name),
                           QStringLiteral("\"sudo apt remove brltty\", oder die Regel abschalten: \"sudo ln -s "
                                          "/dev/null /etc/udev/rules.d/%1\"; dann das Gerät neu anstecken.")
                               .arg(name)});
        }
    }
    // A single ok is added only when no device was claimed; its text tells installed rules from
    // none.
    if (!claims)
        out.push_back({Mark::ok,
                       subject,
                       installed ? QStringLiteral("keine seiner udev-Regeln nennt ein angeschlossenes Gerät")
                                 : QStringLiteral("keine udev-Regeln installiert"),
                       {}});
}

void checkDialout(const SystemView &view, const Identity &who, std::vector<Finding> &out)
{
    const QString group = QStringLiteral("dialout");
    const auto id = view.groupId(group);
    // Falls back to the numeric uid when the user name is unknown.
    const QString user = who.user.isEmpty() ? QString::number(who.uid) : who.user;
    // The order matters: root first, then a missing group, then this login's group ids, then the
    // group's member list. A user listed as a member whose session lacks the id is told to log in
    // again rather than to be added.
    if (who.uid == 0) {
        out.push_back({Mark::ok, group, QStringLiteral("Benutzer root darf jedes Gerät öffnen"), {}});
    } else if (!id) {
        out.push_back({Mark::ok, group, QStringLiteral("diese Gruppe gibt es hier nicht"), {}});
    } else if (who.groups.contains(*id)) {
        out.push_back({Mark::ok, group, QStringLiteral("Benutzer %1 ist Mitglied").arg(user), {}});
    } else if (view.groupMembers(group).contains(who.user)) {
        out.push_back(
            {Mark::hint, group,
             QStringLiteral("Benutzer %1 ist eingetragen, diese Anmeldung hat die Gruppe aber noch nicht").arg(user),
             QStringLiteral("ab- und wieder anmelden.")});
    } else {
        out.push_back({Mark::hint, group, QStringLiteral("Benutzer %1 ist kein Mitglied").arg(user),
                       QStringLiteral("\"sudo adduser $USER dialout\", dann ab- und wieder anmelden.")});
    }
}

} // namespace

void checkSystemSetup(const SystemView &view, const CheckInputs &inputs, std::vector<Finding> &out)
{
    const auto rules = view.udevRules();
    QString morviRule;
    // If the rule name appears twice, the last path wins.
    for (const auto &[name, path] : rules)
        if (name == QLatin1String(morviRuleName)) morviRule = path;
    QFile rule(view.file(morviRule));
    // The short-circuit means no file is opened when the rule was not found.
    const bool marks =
        !morviRule.isEmpty() && rule.open(QIODevice::ReadOnly) && rule.readAll().contains("ID_MM_DEVICE_IGNORE");
    checkModemManager(view, marks, out);
    checkBrltty(view, rules, out);
    const QString udev = QStringLiteral("udev-Regel");
    // Exactly one udev finding is added: not installed, installed without the ignore mark, or
    // installed.
    if (morviRule.isEmpty())
        out.push_back({Mark::hint, udev, QStringLiteral("%1 ist nicht installiert").arg(QLatin1String(morviRuleName)),
                       QStringLiteral("das Paket morvi installieren (oder \"sudo cmake --install build\") und den "
                                      "USB-Adapter neu anstecken.")});
    else if (!marks)
        out.push_back({Mark::hint, udev,
                       QStringLiteral("%1 hält ModemManager nicht fern (ältere Fassung)").arg(morviRule),
                       QStringLiteral("das Paket morvi neu installieren.")});
    else
        out.push_back({Mark::ok, udev, QStringLiteral("%1 installiert").arg(morviRule), {}});
    checkDialout(view, inputs.identity, out);
}

} // namespace morvi::link
