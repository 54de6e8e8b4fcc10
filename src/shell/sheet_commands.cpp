/*
 * Turns the editor's configuration, or a given comparison, into a printed page or a PDF file.
 * print and savePdf first build a sheet from a copy of the editor, completed with the window's
 * send boxes, so the editor itself is left unchanged; printComparison and saveComparisonPdf take
 * the comparison as given. Printing goes through preview, which hands the drawing to a preview
 * dialog whenever that dialog asks for pages. Saving goes through savePdfAs, which asks for a
 * path, calls the given writer and reports cancellation, failure or success.
 */
#include "sheet_commands.h"

#include "programming_record.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace morvi::shell {

SheetCommands::SheetCommands(QWidget &window, const Editor &editor, Reporter &reporter, files::FileDialogs &dialogs,
                             std::function<QString()> configName, std::function<SendBoxes()> boxes)
    : window_(window), editor_(editor), reporter_(reporter), dialogs_(dialogs), configName_(std::move(configName)),
      boxes_(std::move(boxes))
{
}

sheet::ConfigSheet SheetCommands::current() const
{
    // The configuration as saving or programming would complete it: the
    // window's send-limit box, not a byte it left behind, decides the maximum.
    Editor completed = editor_;
    // Completion reports to this quiet reporter, not to reporter_, so building the sheet puts
    // nothing into the window's report.
    QuietReporter quiet;
    completed.makeEDATA(boxes_(), quiet);
    // configName_ is asked afresh on each call, so the sheet carries the name as it stands now,
    // stamped with the current time.
    return sheet::configSheet(completed, configName_(), QDateTime::currentDateTime(), files::backupFolder());
}

void SheetCommands::preview(const QString &docName, const std::function<void(QPainter &)> &draw)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(sheet::sheetPageLayout());
    printer.setDocName(docName);
    // The preview's print button leads on to the system's print dialog.
    QPrintPreviewDialog dialog(&printer, &window_);
    dialog.setObjectName(QStringLiteral("Druckvorschau"));
    // draw is captured by reference, which holds only because exec() below blocks until the dialog
    // is closed. The dialog may ask for pages more than once, and each request paints the whole
    // document anew.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&draw](QPrinter *device) {
        QPainter painter(device);
        draw(painter);
    });
    dialog.exec();
}

void SheetCommands::print()
{
    const sheet::ConfigSheet page = current();
    // The sheet is built once, before the dialog opens, and every repaint draws that same copy.
    preview(QStringLiteral("Konfigurationsblatt"), [&page](QPainter &painter) { sheet::drawConfigSheet(painter, page); });
}

void SheetCommands::printComparison(const sheet::ComparisonSheet &comparison)
{
    preview(QStringLiteral("Vergleich"),
            [&comparison](QPainter &painter) { sheet::drawComparisonSheet(painter, comparison); });
}

bool SheetCommands::savePdf()
{
    const sheet::ConfigSheet page = current();
    // The suggested file name comes from the configuration's name and today's date;
    // "Konfigurationsblatt" heads the success message.
    return savePdfAs(sheet::suggestedPdfName(configName_(), QDate::currentDate()), "Konfigurationsblatt",
                     [&page](const QString &path) { return sheet::writeConfigSheetPdf(path, page); });
}

bool SheetCommands::saveComparisonPdf(const sheet::ComparisonSheet &comparison)
{
    return savePdfAs(sheet::suggestedComparisonPdfName(QDate::currentDate()), "Vergleich",
                     [&comparison](const QString &path) { return sheet::writeComparisonPdf(path, comparison); });
}

bool SheetCommands::savePdfAs(const QString &initialName, const std::string &what,
                              const std::function<bool(const QString &)> &write)
{
    files::FileDialogRequest request;
    request.kind = files::FileDialogRequest::Kind::Save;
    request.title = QStringLiteral("Als PDF speichern");
    request.filters = {QStringLiteral("PDF-Dokument (*.pdf)"), QStringLiteral("alle Dateien (*.*)")};
    request.defaultSuffix = QStringLiteral("pdf");
    request.initialName = initialName;
    request.confirmOverwrite = true;
    const auto path = dialogs_.choose(request);
    // No path means the dialog was left without a choice: it is reported in red and ends with
    // false before anything is written.
    if (!path) {
        reporter_.showinfo("\"Als PDF speichern\" abgebrochen", colour::red, option::block);
        return false;
    }
    // The writer signals its failure only by returning false; the beep and red message follow,
    // without the path.
    if (!write(*path)) {
        reporter_.beep();
        reporter_.showinfo(" Fehler bei \"Als PDF speichern!\"", colour::red, option::block);
        return false;
    }
    // Success takes two lines: what and the path with a time stamp, then the fixed tail followed
    // by a blank line.
    reporter_.showinfo(what + ": \"" + path->toStdString() + "\"", colour::green, option::timeStamp);
    reporter_.showinfo("als PDF gespeichert", colour::green, option::blankAfter);
    return true;
}

} // namespace morvi::shell
