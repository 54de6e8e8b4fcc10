/*
 * Gathers what the one-page configuration sheet shows and then draws it. configSheet reads
 * everything from one shown copy of the editor: type and firmware from the summary lines, the
 * checksum, the key faces, the matrix colour, the summary pages, and the programming log's last
 * line for this file and checksum. drawConfigSheet lays the data out in millimetres: header lines,
 * the matrix with the main parameters on the left, further tables, notes and legend on the right,
 * then the last run and the hand-written fields at the foot. writeConfigSheetPdf and
 * suggestedPdfName serve the PDF export.
 */
#include "config_sheet.h"

#include "config_file_actions.h"
#include "parameter_rules.h"
#include "pdf_output.h"
#include "programming_record.h"

#include <QDir>
#include <QFileInfo>
#include <QPagedPaintDevice>

#include <algorithm>

namespace morvi::sheet {

namespace {

// Three rows of two fields each.
constexpr qreal fillInHeight = 3 * fillInRowHeight;

// First line with that internal name; a name not present gives an empty string, and the header
// then shows that value blank.
QString valueOf(const std::vector<SummaryLine> &lines, const char *name)
{
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const SummaryLine &l) { return l.name == name; });
    return line == lines.end() ? QString() : QString::fromStdString(line->value);
}

// The transmitter marker is not a path, so it stands as it is; a real path is cut down to its file
// name.
QString sourceText(const QString &configName)
{
    if (configName.isEmpty()) return QStringLiteral("neue Konfiguration (nicht gespeichert)");
    if (configName == files::readFromTransmitterName) return configName;
    return QFileInfo(configName).fileName();
}

// Exact title match, first one wins; null when the summary has no such page.
const SummaryPage *pageTitled(const ConfigSheet &sheet, const char *title)
{
    for (const SummaryPage &page : sheet.pages)
        if (page.title == title) return &page;
    return nullptr;
}

// Returns the height drawn, or 0 for a missing page, so the caller's running position just skips
// it.
qreal drawPage(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width, const ConfigSheet &sheet,
               const char *title)
{
    const SummaryPage *page = pageTitled(sheet, title);
    if (page == nullptr) return 0;
    return drawParameterTable(painter, paper, x, y, width, QString::fromStdString(page->title), tableRows(page->lines));
}

} // namespace

ConfigSheet configSheet(const Editor &editor, const QString &configName, const QDateTime &printed,
                        const QString &logFolder)
{
    // Every field below comes from this one copy, so the sheet's values agree with each other.
    const Editor shown = shownEditor(editor);
    const std::vector<SummaryLine> lines = summarize(shown);
    ConfigSheet sheet;
    sheet.source = sourceText(configName);
    sheet.printed = printed;
    sheet.typeName = valueOf(lines, "typ");
    sheet.software = QString::fromStdString(versionText());
    sheet.firmware = valueOf(lines, "firmware");
    // The checksum also selects the log line below: a run of the same file with another checksum
    // is not shown.
    sheet.checksum = programmedChecksum(shown);
    sheet.keys = matrixKeys(shown);
    sheet.matrixColour = matrixColour(shown.image[offset::transmitterType]);
    sheet.pages = summaryPages(shown);
    // The log names a configuration by its file name alone, as the recorder writes it.
    const QString logged = configName.isEmpty() ? QString() : QFileInfo(configName).fileName();
    // An unsaved configuration passes an empty name; without a found run lastRun stays empty and
    // the "Zuletzt programmiert" block is left out.
    if (const auto run = files::lastRunOf(logged, sheet.checksum, logFolder)) sheet.lastRun = files::logLineText(*run);
    return sheet;
}

QPageLayout sheetPageLayout()
{
    // Margins in millimetres on all four sides; pagePaper then fits pageWidth by pageHeight into
    // what remains.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(pageMargin, pageMargin, pageMargin, pageMargin),
                       QPageLayout::Millimeter);
}

void drawConfigSheet(QPainter &painter, const ConfigSheet &sheet)
{
    const Paper paper = pagePaper(*painter.device());
    // The right column starts at 118 mm, leaving 6 mm after the 112 mm left column.
    const qreal right = 118;
    const qreal rightWidth = pageWidth - right;

    drawTitle(painter, paper, QStringLiteral("Konfigurationsblatt"), sheet.printed);
    drawTextLine(painter, paper, 0, 8, pageWidth, QStringLiteral("Konfiguration: ") + sheet.source,
                 paper.font(sheetFont, 3.6, true));
    drawTextLine(painter, paper, 0, 13, pageWidth,
                 QStringLiteral("Sendertyp: %1     Software-Version: %2     Firmware: %3     Prüfsumme: %4")
                     .arg(sheet.typeName, sheet.software, sheet.firmware)
                     .arg(sheet.checksum),
                 paper.font(sheetFont, 3.2));
    painter.setPen(QPen(Qt::black, paper.px(0.3)));
    painter.drawLine(paper.point(0, 19), paper.point(pageWidth, 19));

    const qreal matrixWidth = 112;
    // drawKeyMatrix returns its height: at 112 mm wide that is 339 × 112 / 455 ≈ 83.4 mm, so the
    // left table starts near 109.4 mm.
    const qreal matrixBottom = 22 + drawKeyMatrix(painter, paper, 0, 22, matrixWidth, sheet.keys, sheet.matrixColour);
    const qreal leftBottom = matrixBottom + 4 + drawPage(painter, paper, 0, matrixBottom + 4, matrixWidth, sheet,
                                                         "Haupt-Parameter");

    // The right column stacks from 22 mm down, adding each returned height; the 4 mm gap after the
    // first table is added even when that page is missing.
    qreal top = 22 + drawPage(painter, paper, right, 22, rightWidth, sheet, "Zusatzeinstellungen") + 4;
    top += drawPage(painter, paper, right, top, rightWidth, sheet, "Sender - Systemparameter");
    // The system dialog's own notes on the units of its values.
    const QFont note = paper.font(sheetFont, 2.7);
    top += drawTextLine(painter, paper, right, top, rightWidth, QStringLiteral("Zeiteinheiten ca. Wert x 7,5 us"), note);
    top += drawTextLine(painter, paper, right, top, rightWidth, QStringLiteral("(Stringpause ca.  Wert x 500 us)"), note);
    top += 4;
    top += drawLegend(painter, paper, right, top, rightWidth);

    // The lower block starts 6 mm under whichever column reaches lower.
    qreal bottom = std::max(leftBottom, top) + 6;
    if (!sheet.lastRun.isEmpty()) {
        bottom += drawTextLine(painter, paper, 0, bottom, pageWidth, QStringLiteral("Zuletzt programmiert:"),
                               paper.font(sheetFont, 3, true));
        bottom += drawTextLine(painter, paper, 0, bottom, pageWidth, sheet.lastRun, paper.font(sheetFont, 3)) + 4;
    }
    // The fields to fill in by hand close the page, wherever the tables end.
    const QStringList fillIn{QStringLiteral("Anlage"), QStringLiteral("Sender-Nr."), QStringLiteral("Techniker"),
                             QStringLiteral("Datum"), QStringLiteral("Unterschrift")};
    // The five fields fill three rows, the last with one field, which is what fillInHeight
    // reserves; they sit at the page foot unless the content already reaches lower, then directly
    // beneath it.
    drawFillInFields(painter, paper, 0, std::max(bottom, pageHeight - fillInHeight), pageWidth, fillIn);
}

bool writeConfigSheetPdf(const QString &path, const ConfigSheet &sheet)
{
    return writePdf(path, QStringLiteral("Konfigurationsblatt ") + sheet.source,
                    [&sheet](QPainter &painter) { drawConfigSheet(painter, sheet); });
}

QString suggestedPdfName(const QString &configName, const QDate &today)
{
    // Both fixed names are relative, so they land in the current folder; otherwise
    // completeBaseName keeps all before the last dot, e.g. /a/x.v2.cfg gives /a/x.v2.pdf.
    if (configName.isEmpty()) return QStringLiteral("Konfiguration.pdf");
    if (configName == files::readFromTransmitterName)
        return QStringLiteral("Sender_%1.pdf").arg(today.toString(Qt::ISODate));
    const QFileInfo file(configName);
    return file.dir().filePath(file.completeBaseName() + QStringLiteral(".pdf"));
}

} // namespace morvi::sheet
