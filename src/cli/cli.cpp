/*
 * Parses the morvi-cli command line and hands it to one function per command, each returning an
 * exit status. run answers --help or -h anywhere and a lone --version before parsing, then rejects
 * parse errors and --schnell without an adapter, then dispatches on the first positional argument.
 * File commands load an image through loadImage or loadConfiguration into an Editor. Transmitter
 * commands (read, program, restore, verify, and diff with port: or adapter sources) go through a
 * DeviceSession, whose connect must succeed before its read, program or restore call, and statusOf
 * turns its signal and declined state into the status.
 */
#include "cli.h"

#include "backups_command.h"
#include "check_command.h"
#include "config_file.h"
#include "config_sheet.h"
#include "design_fonts.h"
#include "config_findings.h"
#include "config_summary.h"
#include "console_reporter.h"
#include "device_session.h"
#include "ports_command.h"
#include "line_text.h"
#include "parameter_rules.h"
#include "programming_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <optional>
#include <unistd.h>

namespace morvi::cli {

namespace {

// Printed as it stands whenever --help or -h appears anywhere among the arguments, ahead of
// parsing and command checks.
const char *const helpText = R"(Aufruf: morvi-cli BEFEHL [ARGUMENTE] [OPTIONEN]

Befehle:
  read [--port COMn | --adapter] -o DATEI.txc
                        Sender auslesen und seinen Speicher unverändert als
                        Konfigurationsdatei speichern
  program DATEI.txc [--port COMn | --adapter] [--yes]
                        Konfiguration in den Sender programmieren, mit
                        Rücklese-Prüfung; fragt vorher, außer mit --yes
                        (ohne Terminal an der Eingabe nur mit --yes);
                        nennt vor der Frage, was im Sender womöglich nicht
                        wie gedacht arbeitet (mit --yes als Warnung)
  restore SICHERUNG.txc [--port COMn | --adapter] [--yes]
                        eine Sicherung genau so zurückschreiben, wie sie
                        gespeichert ist (Bytes 0 bis 125 mit ihrer
                        Prüfsumme), mit Rücklese-Prüfung; fragt wie program
  verify DATEI.txc [--port COMn | --adapter]
                        Sender auslesen und mit der Datei vergleichen;
                        ändert nichts; "stimmt überein", wenn gleich
  diff A B [--json]     die Unterschiede zweier Konfigurationen, als Felder
                        und Tasten; A und B sind je eine .txc-Datei oder ein
                        Sender (port:COM1 ... port:COM4, adapter);
                        "stimmt überein", wenn sie gleich sind
  show DATEI.txc [--json]
                        die ganze Konfiguration als Text: jedes Feld mit
                        seinem Wert, jede Taste mit Klasse und Adresse,
                        dazu die Befunde der Prüfung vor dem Programmieren
  sheet DATEI.txc -o BLATT.pdf
                        das Konfigurationsblatt als PDF: eine A4-Seite mit
                        der Tastenmatrix wie im Fenster, jedem Parameter und
                        Feldern zum Ausfüllen von Hand
  ports [--json]        COM1 bis COM4 mit ihren Geräten, und ob der
                        USB-Adapter gefunden wird
  check [--json]        Verbindung prüfen: je Befund eine Zeile mit OK,
                        Hinweis oder Fehler und der Abhilfe (Ports, Rechte,
                        USB-Adapter, ModemManager, brltty, udev-Regel)
  backups [--json]      die Sicherungen vor jedem Programmieren, neueste
                        zuerst: Datum, Verbindung, programmierte Datei und
                        Ergebnis laut Programmierprotokoll
  --help                diese Hilfe
  --version             die Version von morvi-cli

Optionen:
  --port COMn           der Sender an COM1 bis COM4 (Vorgabe: COM1)
  --adapter             der Sender am USB-Programmieradapter
  --library PFAD        die Bibliothek des USB-Adapters (sonst gesucht)
  --schnell             schnelle USB-Übertragung: jeder Block folgt, sobald
                        die Antworten des vorigen da sind, statt nach den
                        festen Wartezeiten (nur mit --adapter)
  --yes                 ohne Rückfrage programmieren
  --json                Ausgabe für Skripte (diff, show, ports, check,
                        backups)

COM1 bis COM4 stehen für serielle Geräte des Systems; morvi-ports.ini im
aktuellen Ordner legt sie fest (eine Zeile je Port, z.B. COM1=/dev/ttyUSB0),
wie beim Fenster.

Vor jedem Programmieren wird der bisherige Sendespeicher gesichert, und jeder
Programmierlauf wird protokolliert, beides in ~/.local/share/morvi/backups.
Bricht ein Lauf nach dem ersten Schreiben ab, nennt morvi-cli die Sicherung
und den Befehl (restore), der sie zurückschreibt.

Strg+C (oder SIGTERM, SIGHUP), sobald ein Port oder der Adapter offen ist,
beendet die Rückfrage oder die Übertragung sauber: Port bzw. Adapter werden
geschlossen, das Protokoll vermerkt "abgebrochen". Dasselbe Signal noch
einmal beendet sofort, ein anderes erst 2 Sekunden nach dem ersten.

Rückgabewerte:
  0  erfolgreich (diff, verify: keine Unterschiede)
  1  diff: Unterschiede gefunden
  2  Aufruffehler
  3  Dateifehler (nicht lesbar, keine gültige Konfiguration, nicht
     schreibbar, Sicherung nicht möglich, Standardausgabe nicht schreibbar)
  4  Verbindungsfehler (Port nicht verfügbar, keine Antwort, Adapter
     verloren, Adapter nicht gefunden; check: ein Befund "Fehler")
  5  Firmware des Senders passt nicht zu dieser Software
  6  Prüfung ergab Unterschiede (verify, Rücklese-Prüfung, Prüfsumme;
     read speichert einen Speicher mit falscher Prüfsumme trotzdem)
  7  vom Anwender abgebrochen (Rückfrage vor dem Programmieren verneint)
  130  durch Strg+C abgebrochen (128 + Nummer des Signals; SIGTERM: 143)
)";

// What parse gathers from the arguments; each command function reads only the fields it needs and
// checks its own count of positional arguments.
struct Arguments {
    // Every non-option argument in order: the command name first, then its operands, so show
    // expects two entries and diff three.
    QStringList positional;
    bool json = false;
    bool yes = false;
    // Port name, adapter flag, fast flag and adapter library, handed as they stand to
    // readTransmitter and DeviceSession.
    DeviceTarget target;
    // Set only by --port, so run can refuse --schnell with an explicit port even when --adapter is
    // also given.
    bool portGiven = false;
    // The -o value; empty when -o was absent, which read and sheet treat as a usage error.
    QString output;
    // The parse error message; any non-empty text makes run print it and return usageError before
    // a command runs.
    QString error;
};

// Options may stand anywhere, before or after the command; a repeated option overwrites the
// earlier value, and --port upper-cases its value, so "--port com2" gives portName "COM2".
Arguments parse(const QStringList &arguments)
{
    Arguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Takes the next argument as the option's value by advancing the loop index, so that value
        // is never seen as positional; with none left it overwrites error and yields an empty
        // string.
        const auto value = [&]() -> QString {
            if (i + 1 < arguments.size()) return arguments[++i];
            parsed.error = QStringLiteral("Option \"%1\" braucht einen Wert.").arg(a);
            return {};
        };
        if (a == QLatin1String("--json")) {
            parsed.json = true;
        } else if (a == QLatin1String("--yes")) {
            parsed.yes = true;
        } else if (a == QLatin1String("--adapter")) {
            parsed.target.adapter = true;
        } else if (a == QLatin1String("--port")) {
            parsed.target.portName = value().toUpper();
            parsed.portGiven = true;
        } else if (a == QLatin1String("--schnell")) {
            parsed.target.fast = true;
        } else if (a == QLatin1String("--library")) {
            parsed.target.adapterLibrary = value();
        } else if (a == QLatin1String("-o")) {
            parsed.output = value();
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            if (parsed.error.isEmpty())
                parsed.error = QStringLiteral("Unbekannte Option \"%1\" (morvi-cli --help zeigt die Befehle).").arg(a);
        } else {
            parsed.positional << a;
        }
    }
    return parsed;
}

// Maps how a transmitter run ended to an exit status; timeout, link errors, an abandoned run and
// any kind not listed fall through to linkError.
int exitFor(const ProgrammingOutcome &outcome)
{
    using Kind = ProgrammingOutcome::Kind;
    switch (outcome.kind) {
    case Kind::success: return success;
    case Kind::verifyDifferences:
    case Kind::checksumError: return verifyFailed;
    case Kind::firmwareRefused: return firmwareRefused;
    case Kind::backupFailed: return fileError;
    case Kind::timeout:
    case Kind::linkError:
    case Kind::abandoned: break;
    }
    return linkError;
}

// A run cut off by a signal ends the tool as the shell expects: 128 + the signal's number.
int statusOf(DeviceSession &session, const ProgrammingOutcome &outcome)
{
    // A signal outranks both a declined question and the outcome: SIGINT, number 2, gives 130.
    if (session.interruptedBy() != 0) return 128 + session.interruptedBy();
    return session.declined() ? declined : exitFor(outcome);
}

// The transmitter's configuration, read as "Auslesen" reads it into editor;
// memory, if given, receives the bytes as they came.
int readTransmitter(const DeviceTarget &target, Editor &editor, ConsoleReporter &reporter, QTextStream &err,
                    ConfigImage *memory = nullptr)
{
    // Cleared before the read, so editor starts from a reset image whatever it held before.
    editor.resetImage();
    DeviceSession session(editor, reporter, err, target, false);
    // Only the adapter can fail to connect here; the run is then never started and the status is
    // linkError.
    if (!session.connect()) return linkError;
    const ProgrammingOutcome outcome = session.read();
    // Copied whatever the outcome, so read and verify still get the bytes of a memory whose
    // checksum failed.
    if (memory != nullptr) *memory = session.memoryRead();
    return statusOf(session, outcome);
}

// The image a file holds, all 128 lines or nothing, with one line when there is none.
std::optional<ConfigImage> loadImage(const QString &path, QTextStream &err)
{
    // An unreadable file and readable content that is no valid image give two different messages;
    // both yield nullopt.
    const auto lines = files::readLinesFile(path);
    if (!lines) {
        err << QStringLiteral("Datei \"%1\" kann nicht gelesen werden.").arg(path) << '\n';
        return std::nullopt;
    }
    const auto image = files::imageFromLines(*lines);
    if (!image) err << QStringLiteral("Datei \"%1\" ist keine gültige Konfigurationsdatei.").arg(path) << '\n';
    return image;
}

// Whether a file can be written at path, asked before a transmitter is: the
// folder must exist and take a new file, or the file itself be writable.
bool writable(const QString &path)
{
    // With no existing folder the answer is false at once, e.g. "neu/x.txc" where neu is missing;
    // an existing file is tested itself, otherwise the folder for the right to add one.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) return false;
    const QByteArray name = QFile::encodeName(file.exists() ? file.absoluteFilePath() : folder.absoluteFilePath());
    // access checks the process's real user and group ids and returns 0 when write permission is
    // granted.
    return ::access(name.constData(), W_OK) == 0;
}

// A configuration file read as the window loads it: all 128 image lines or nothing.
std::optional<Editor> loadConfiguration(const QString &path, QTextStream &err)
{
    const auto image = loadImage(path, err);
    if (!image) return std::nullopt;
    // The image is set first, since readEDATA fills the editor's fields from those bytes.
    Editor editor;
    editor.image = *image;
    editor.readEDATA();
    return editor;
}

QString q(const std::string &text) { return QString::fromStdString(text); }

int show(const Arguments &args, QTextStream &out, QTextStream &err)
{
    if (args.positional.size() != 2) {
        err << "Aufruf: morvi-cli show DATEI.txc [--json]\n";
        return usageError;
    }
    const auto editor = loadConfiguration(args.positional[1], err);
    if (!editor) return fileError;
    const auto lines = summarize(*editor);
    // What programming would point out, after the fields: one line (entry) per finding.
    const auto findings = checkConfiguration(*editor, storedSendBoxes(editor->image));
    if (args.json) {
        QJsonArray array;
        for (const SummaryLine &l : lines)
            array.append(QJsonObject{{"name", q(l.name)}, {"label", q(l.label)}, {"value", q(l.value)}});
        for (const ConfigFinding &f : findings)
            array.append(QJsonObject{{"name", QStringLiteral("befund:") + QString::fromLatin1(findingName(f.kind))},
                                     {"label", QStringLiteral("Befund")},
                                     {"value", q(f.text)},
                                     {"fix", q(f.fix)}});
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        return success;
    }
    for (const SummaryLine &l : lines)
        out << (q(l.label) + QLatin1Char(':')).leftJustified(48) << ' ' << q(l.value) << '\n';
    for (const ConfigFinding &f : findings)
        out << QStringLiteral("Befund:").leftJustified(48) << ' ' << q(findingLine(f)) << '\n';
    return success;
}

int sheet(const Arguments &args, QTextStream &err)
{
    if (args.positional.size() != 2 || args.output.isEmpty()) {
        err << "Aufruf: morvi-cli sheet DATEI.txc -o BLATT.pdf\n";
        return usageError;
    }
    // Drawing needs the fonts of a graphical application; main makes one for this command.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) {
        err << "morvi-cli sheet kann hier keine Schriften laden.\n";
        return usageError;
    }
    // The file is loaded only after the font check, so a missing graphical application is reported
    // before any file error.
    const auto editor = loadConfiguration(args.positional[1], err);
    if (!editor) return fileError;
    // Fonts are installed only once the configuration has loaded, just before drawing.
    installDesignFonts();
    const sheet::ConfigSheet page =
        sheet::configSheet(*editor, args.positional[1], QDateTime::currentDateTime(), files::backupFolder());
    if (!sheet::writeConfigSheetPdf(args.output, page)) {
        err << QStringLiteral("Datei \"%1\" kann nicht geschrieben werden.").arg(args.output) << '\n';
        return fileError;
    }
    return success;
}

// A configuration named on the command line: a file, or a transmitter ("port:COM1", "adapter").
int configurationOf(const QString &source, const Arguments &args, Editor &editor, QTextStream &err)
{
    // Only the exact word "adapter" and names starting with "port:" mean a transmitter; anything
    // else, even "port", is taken as a file path.
    if (source == QLatin1String("adapter") || source.startsWith(QLatin1String("port:"))) {
        // The other options, such as --library and --schnell, carry over from the command line;
        // only the link choice is replaced.
        DeviceTarget target = args.target;
        target.adapter = source == QLatin1String("adapter");
        // "port:com3" becomes portName "COM3"; a port source clears the adapter flag even when
        // --adapter was given.
        if (!target.adapter) target.portName = source.mid(5).toUpper();
        ConsoleReporter reporter(err);
        // The read's status is passed back as it is, so a wrong checksum arrives as verifyFailed
        // with the fields already in editor.
        return readTransmitter(target, editor, reporter, err);
    }
    auto loaded = loadConfiguration(source, err);
    if (!loaded) return fileError;
    editor = *loaded;
    return success;
}

int diff(const Arguments &args, QTextStream &out, QTextStream &err)
{
    if (args.positional.size() != 3) {
        err << "Aufruf: morvi-cli diff A B [--json]\n";
        return usageError;
    }
    Editor a, b;
    // A transmitter whose checksum is wrong differs from any sound configuration; its fields are compared all the same.
    bool damaged = false;
    // A is read completely before B; each pair is a copy holding the source text and a pointer to
    // the editor it fills.
    for (auto [source, editor] : {std::pair{args.positional[1], &a}, std::pair{args.positional[2], &b}}) {
        const int status = configurationOf(source, args, *editor, err);
        // Any other failure of A ends the command before B is looked at.
        if (status != success && status != verifyFailed) return status;
        damaged = damaged || status == verifyFailed;
    }
    const auto changes = compareSummaries(summarize(a), summarize(b));
    if (args.json) {
        QJsonArray array;
        for (const SummaryChange &c : changes)
            array.append(
                QJsonObject{{"name", q(c.name)}, {"label", q(c.label)}, {"a", q(c.before)}, {"b", q(c.after)}});
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else {
        for (const SummaryChange &c : changes)
            out << q(c.label) << ": " << q(c.before) << " -> " << q(c.after) << '\n';
        // A damaged transmitter with no field differences prints nothing in text mode, yet still
        // ends with differencesFound.
        if (changes.empty() && !damaged) out << "stimmt überein\n";
    }
    // Example: A and B agree field by field but B's checksum was wrong, so the status is
    // differencesFound, not success.
    return changes.empty() && !damaged ? success : differencesFound;
}

int read(const Arguments &args, QTextStream &err)
{
    // Only the command itself is positional, since the transmitter is named by options; -o must
    // name the output file.
    if (args.positional.size() != 1 || args.output.isEmpty()) {
        err << "Aufruf: morvi-cli read [--port COMn | --adapter] -o DATEI.txc\n";
        return usageError;
    }
    // Said before the transmitter is asked anything, not after the whole read.
    if (!writable(args.output)) {
        err << QStringLiteral("Datei \"%1\" kann nicht geschrieben werden.").arg(args.output) << '\n';
        return fileError;
    }
    Editor editor;
    ConfigImage memory;
    ConsoleReporter reporter(err);
    // A memory with a wrong checksum is kept, as the window keeps it: after a cut run it is what needs archiving.
    const int status = readTransmitter(args.target, editor, reporter, err, &memory);
    // Link, firmware and other failures end here without writing anything; verifyFailed still goes
    // on to save the bytes.
    if (status != success && status != verifyFailed) return status;
    // The bytes as they came, not completed as for programming: restore writes them back as they were.
    const QStringList lines =
        files::fileLines(memory, {args.target.portName, QString::fromStdString(reporter.firmwareLabel())});
    if (!files::writeLinesFile(args.output, lines)) {
        err << QStringLiteral("Datei \"%1\" kann nicht geschrieben werden.").arg(args.output) << '\n';
        return fileError;
    }
    if (status == verifyFailed)
        err << QStringLiteral("Prüfsumme falsch: der Sendespeicher ist trotzdem in \"%1\" gespeichert.")
                   .arg(args.output)
            << '\n';
    // After a saved damaged memory this is verifyFailed, so scripts learn of the checksum even
    // though the file exists.
    return status;
}

// Nobody could answer the question (a cron job, a pipe): refused before any port is opened.
bool answerable(const Arguments &args, QTextStream &err)
{
    // isatty returns nonzero only when standard input is a terminal; --yes makes the terminal
    // unnecessary.
    if (args.yes || isatty(STDIN_FILENO) != 0) return true;
    err << "Ohne Terminal an der Standardeingabe programmiert morvi-cli nur mit --yes.\n";
    return false;
}

// The order matters: the answer check comes before the file is loaded and the file before any link
// is connected, so a usage or file error never touches the transmitter.
int program(const Arguments &args, QTextStream &err)
{
    if (args.positional.size() != 2) {
        err << "Aufruf: morvi-cli program DATEI.txc [--port COMn | --adapter] [--yes]\n";
        return usageError;
    }
    if (!answerable(args, err)) return usageError;
    auto editor = loadConfiguration(args.positional[1], err);
    if (!editor) return fileError;
    ConsoleReporter reporter(err);
    // As the window loads a file: its firmware bytes are checked and remembered.
    editor->checkfirmware(reporter);
    // args.yes is passed as assumeYes, so the session's question is skipped and answered yes.
    DeviceSession session(*editor, reporter, err, args.target, args.yes);
    if (!session.connect()) return linkError;
    // The file name is kept by the session and handed to its recorder as the configuration's name.
    const ProgrammingOutcome outcome = session.program(args.positional[1]);
    return statusOf(session, outcome);
}

int restore(const Arguments &args, QTextStream &err)
{
    if (args.positional.size() != 2) {
        err << "Aufruf: morvi-cli restore SICHERUNG.txc [--port COMn | --adapter] [--yes]\n";
        return usageError;
    }
    if (!answerable(args, err)) return usageError;
    // The backup is loaded as a bare image without readEDATA; its bytes are passed on as read
    // while the editor stays empty.
    const auto backup = loadImage(args.positional[1], err);
    if (!backup) return fileError;
    Editor editor;
    ConsoleReporter reporter(err);
    DeviceSession session(editor, reporter, err, args.target, args.yes);
    if (!session.connect()) return linkError;
    const ProgrammingOutcome outcome = session.restore(args.positional[1], *backup);
    return statusOf(session, outcome);
}

// The addresses whose bytes differ, leaving out those the transmitter keeps to itself.
QStringList differingAddresses(const ConfigImage &a, const ConfigImage &b)
{
    // Only addresses below programmedBytes are compared, as decimal strings in rising order,
    // skipping those keptByTransmitter names.
    QStringList differing;
    for (int i = 0; i < programmedBytes; ++i)
        if (!keptByTransmitter(i) && a[i] != b[i]) differing << QString::number(i);
    return differing;
}

int verify(const Arguments &args, QTextStream &out, QTextStream &err)
{
    if (args.positional.size() != 2) {
        err << "Aufruf: morvi-cli verify DATEI.txc [--port COMn | --adapter]\n";
        return usageError;
    }
    auto file = loadConfiguration(args.positional[1], err);
    if (!file) return fileError;
    // The file matches in either of the two forms a run writes: as stored
    // (restore, and what read saves) or completed as program completes it.
    const ConfigImage stored = file->image;
    ConsoleReporter quiet(err);
    // makeEDATA rewrites the image from the fields, and only then is the checksum computed over
    // the result and stored, giving the completed form.
    file->makeEDATA(storedSendBoxes(file->image), quiet);
    file->image[offset::imageChecksum] = file->calculatechecksum(quiet);
    Editor transmitter;
    ConfigImage memory;
    ConsoleReporter reporter(err);
    // A wrong checksum is a difference too; the others are listed all the same.
    const int status = readTransmitter(args.target, transmitter, reporter, err, &memory);
    if (status != success && status != verifyFailed) return status;
    // Compared against the completed form first; this list also stands in for the stored form when
    // the checksum failed.
    const QStringList completed = differingAddresses(file->image, memory);
    // A memory whose checksum is wrong matches no file: its differences are listed as program would see them.
    const QStringList asStored = status == success ? differingAddresses(stored, memory) : completed;
    // Either empty list means a match; e.g. stored differs at 2 addresses and completed at none,
    // which prints "stimmt überein".
    if (asStored.isEmpty() || completed.isEmpty()) {
        out << "stimmt überein\n";
        return success;
    }
    // The nearer form is the one the transmitter was meant to hold.
    if (asStored.size() < completed.size()) file->image = stored;
    // Field differences come from the file's chosen form against the transmitter's fields,
    // followed by the raw addresses of that same form.
    for (const SummaryChange &c : compareSummaries(summarize(*file), summarize(transmitter)))
        out << q(c.label) << ": " << q(c.before) << " -> " << q(c.after) << '\n';
    out << "Abweichende Adressen: "
        << (asStored.size() < completed.size() ? asStored : completed).join(QStringLiteral(", ")) << '\n';
    return verifyFailed;
}

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Help wins over everything, even over parse errors and unknown commands.
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        out << QString::fromUtf8(helpText);
        return success;
    }
    // --version counts only when it is the sole argument; beside anything else it reaches parse
    // and is an unknown option.
    if (arguments == QStringList{QStringLiteral("--version")}) {
        out << "morvi-cli " MORVI_VERSION "\n";
        return success;
    }
    const Arguments args = parse(arguments);
    if (!args.error.isEmpty()) {
        err << args.error << '\n';
        return usageError;
    }
    // With no positional argument this is empty, which leads to the "Kein Befehl angegeben"
    // message.
    const QString command = args.positional.value(0);
    // The fast exchange is the adapter's; on a serial port it would be silently ignored.
    const bool adapterNamed = args.target.adapter || args.positional.contains(QLatin1String("adapter"));
    if (args.target.fast && (args.portGiven || !adapterNamed)) {
        err << "--schnell gilt nur für den USB-Adapter (--adapter), nicht für einen seriellen Port.\n";
        return usageError;
    }
    if (command == QLatin1String("show")) return show(args, out, err);
    if (command == QLatin1String("diff")) return diff(args, out, err);
    if (command == QLatin1String("sheet")) return sheet(args, err);
    if (command == QLatin1String("read")) return read(args, err);
    if (command == QLatin1String("program")) return program(args, err);
    if (command == QLatin1String("restore")) return restore(args, err);
    if (command == QLatin1String("verify")) return verify(args, out, err);
    if (command == QLatin1String("ports")) {
        // ports and check take no operands; only --library and --json reach them.
        if (args.positional.size() == 1) return listPorts(args.target.adapterLibrary, args.json, out);
        err << "Aufruf: morvi-cli ports [--json]\n";
        return usageError;
    }
    if (command == QLatin1String("check")) {
        if (args.positional.size() == 1) return checkConnection(args.json, args.target.adapterLibrary, out);
        err << "Aufruf: morvi-cli check [--json]\n";
        return usageError;
    }
    if (command == QLatin1String("backups")) {
        if (args.positional.size() != 1) {
            err << "Aufruf: morvi-cli backups [--json]\n";
            return usageError;
        }
        // The same backup folder that check tests and sheet is given.
        return listBackups(files::backupFolder(), args.json, out);
    }
    err << (command.isEmpty() ? QStringLiteral("Kein Befehl angegeben")
                              : QStringLiteral("Unbekannter Befehl \"%1\"").arg(command))
        << " (morvi-cli --help zeigt die Befehle).\n";
    return usageError;
}

} // namespace morvi::cli
