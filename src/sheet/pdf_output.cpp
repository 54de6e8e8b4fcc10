/*
 * Renders a drawing callback into a PDF through QSaveFile, so a file already at path changes only
 * once the whole PDF is written and committed.
 */
#include "pdf_output.h"

#include "config_sheet.h"
#include "parameter_rules.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace morvi::sheet {

bool writePdf(const QString &path, const QString &title, const std::function<void(QPainter &)> &draw)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    {
        // The inner scope ends painter and writer before commit, so the PDF is complete in the
        // save file first; cancelWriting leaves any existing file untouched.
        QPdfWriter writer(&file);
        writer.setPageLayout(sheetPageLayout());
        // 600 dpi; the drawing code scales from the device size, so it works in millimetres at any
        // resolution.
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Morvi ") + QString::fromStdString(versionText()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return false;
        }
        draw(painter);
        if (!painter.end()) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

} // namespace morvi::sheet
