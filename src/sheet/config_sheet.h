#pragma once

// The configuration sheet ("Konfigurationsblatt"): one A4 page showing a
// configuration as the window does, for printing and for PDF. The window and
// morvi-cli draw it with the same code.
#include "config_view.h"
#include "sheet_paint.h"

#include <QDate>
#include <QDateTime>
#include <QPageLayout>
#include <QString>

#include <vector>

class QPagedPaintDevice;

namespace morvi::sheet {

// Everything one sheet shows.
struct ConfigSheet {
    QString source;  // the configuration's file name, or where it came from
    QDateTime printed;
    QString typeName;
    QString software;
    QString firmware;
    int checksum = 0; // as programming writes it
    MatrixKeys keys;
    std::optional<Rgb> matrixColour;
    std::vector<SummaryPage> pages;
    QString lastRun; // the programming log's last line for it; empty when there is none
};

// The sheet of the configuration in editor. configName is the file it was
// loaded from or saved as (a path), "vom Sender gelesen" after a read, or
// empty; the log in logFolder gives the last run of that file with the same
// checksum.
ConfigSheet configSheet(const Editor &editor, const QString &configName, const QDateTime &printed,
                        const QString &logFolder);

// A4 portrait with the sheet's margins.
QPageLayout sheetPageLayout();

// Draws the sheet on the painter's device, fitted into its page: A4 comes
// out at scale 1.
void drawConfigSheet(QPainter &painter, const ConfigSheet &sheet);

// Writes the sheet as a one-page PDF, replacing a file at path only once the
// PDF is complete. False, with nothing written, when it cannot be written.
bool writeConfigSheetPdf(const QString &path, const ConfigSheet &sheet);

// The name offered for the PDF: the configuration file's own name ending in
// .pdf, beside it; for a configuration not saved yet a name in the current folder.
QString suggestedPdfName(const QString &configName, const QDate &today);

} // namespace morvi::sheet
