/*
 * Draws the comparison of two configurations on paper: a title and rule, the two key matrices side
 * by side, then one table of rows holding both values, continued on new pages while rows remain.
 * shownRows copies the comparison's rows, adds the checksum row last and, with onlyDifferences,
 * keeps only the rows that differ. marked pairs each key face with its differs flag for
 * drawKeyMatrix. writeComparisonPdf hands drawComparisonSheet to writePdf, which sets up the A4
 * layout the drawing assumes.
 */
#include "comparison_sheet.h"

#include "config_sheet.h"
#include "pdf_output.h"
#include "sheet_paint.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace morvi::sheet {

namespace {

// A table row and the table's title and column heads, as drawParameterTable draws them.
constexpr qreal rowHeight = 5.0;
// The title bar is row + 0.6 = 5.6 mm, and with two column heads drawParameterTable adds one more
// row for them: 10.6 mm before the first data row.
constexpr qreal tableHead = 5.6 + rowHeight;


// The same differs array marks both matrices, so a key is marked on both sides or on neither.
MatrixKeys marked(const KeyFacts &faces, const std::array<bool, keyCount> &differs)
{
    MatrixKeys keys;
    for (std::size_t i = 0; i < keyCount; ++i) keys[i] = {faces[i], differs[i]};
    return keys;
}

// Works on a copy, so the checksum row can go last without touching the sheet; with
// onlyDifferences an equal checksum is dropped as well, and the list may come out empty.
std::vector<TableRow> shownRows(const ComparisonSheet &sheet)
{
    std::vector<ComparisonRow> rows = sheet.comparison.rows;
    rows.push_back(sheet.comparison.checksum);
    std::vector<TableRow> shown;
    for (const ComparisonRow &r : rows)
        if (r.differs || !sheet.onlyDifferences)
            shown.push_back({QString::fromStdString(r.label), QString::fromStdString(r.thisValue),
                             QString::fromStdString(r.otherValue), r.differs});
    return shown;
}

} // namespace

void drawComparisonSheet(QPainter &painter, const ComparisonSheet &sheet)
{
    const Paper paper = pagePaper(*painter.device());

    drawTitle(painter, paper, QStringLiteral("Vergleich"), sheet.printed);
    painter.setPen(QPen(Qt::black, paper.px(0.3)));
    painter.drawLine(paper.point(0, 9), paper.point(pageWidth, 9));

    // The two matrices side by side, each under the name of its source.
    const qreal half = (pageWidth - 6) / 2;
    const QFont head = paper.font(sheetFont, 3.4, true);
    drawTextLine(painter, paper, 0, 11, half, sheet.thisName, head);
    drawTextLine(painter, paper, half + 6, 11, half, sheet.otherName, head);
    const ConfigComparison &c = sheet.comparison;
    // Both matrices get the same width and so the same height; no background is passed, so each
    // takes drawKeyMatrix's default grey.
    const qreal matrices = std::max(drawKeyMatrix(painter, paper, 0, 17, half, marked(c.thisKeys, c.keyDiffers), {}),
                                    drawKeyMatrix(painter, paper, half + 6, 17, half,
                                                  marked(c.otherKeys, c.keyDiffers), {}));

    // The rows, continued on further pages where they do not fit.
    const std::vector<TableRow> rows = shownRows(sheet);
    const QStringList heads{sheet.thisName, sheet.otherName};
    // The table starts 5 mm below the matrices, which start 17 mm from the top.
    qreal top = 17 + matrices + 5;
    std::size_t next = 0;
    bool first = true;
    // first forces one pass even with no rows, so the table's title still appears on the first
    // page.
    while (first || next < rows.size()) {
        // At least one row per pass, so a page already too full still moves on. Example: with 40
        // mm left, (40 - 10.6) / 5 = 5.88, truncated to 5 rows.
        const auto fit = static_cast<std::size_t>(std::max(1.0, (pageHeight - top - tableHead) / rowHeight));
        const std::size_t end = std::min(rows.size(), next + fit);
        const std::vector<TableRow> part(rows.begin() + static_cast<std::ptrdiff_t>(next),
                                         rows.begin() + static_cast<std::ptrdiff_t>(end));
        drawParameterTable(painter, paper, 0, top, pageWidth,
                           first ? QStringLiteral("Parameter") : QStringLiteral("Parameter (Fortsetzung)"), part, heads);
        next = end;
        first = false;
        // A new page only while rows remain; on a device that is not paged no page is added and
        // the continuation is drawn from the top of the same surface.
        if (next < rows.size()) {
            if (auto *paged = dynamic_cast<QPagedPaintDevice *>(painter.device())) paged->newPage();
            top = 0;
        }
    }
}

bool writeComparisonPdf(const QString &path, const ComparisonSheet &sheet)
{
    return writePdf(path, QStringLiteral("Vergleich ") + sheet.thisName + QStringLiteral(" / ") + sheet.otherName,
                    [&sheet](QPainter &painter) { drawComparisonSheet(painter, sheet); });
}

QString suggestedComparisonPdfName(const QDate &today)
{
    // A relative name with the date as yyyy-MM-dd.
    return QStringLiteral("Vergleich_%1.pdf").arg(today.toString(Qt::ISODate));
}

} // namespace morvi::sheet
