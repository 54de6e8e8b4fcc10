#pragma once

#include "comparison_sheet.h"
#include "config_sheet.h"
#include "editor.h"
#include "file_dialogs.h"
#include "reporter.h"

#include <QString>

#include <functional>

class QPainter;
class QWidget;

namespace morvi::shell {

// The configuration sheet of the editor's configuration, from the window's
// file menu: printed through a preview and the system's print dialog, or
// saved as PDF through the save dialog.
class SheetCommands {
public:
    // configName names the configuration in the editor as the file commands
    // keep it; boxes gives the window's boxes that completion reads.
    SheetCommands(QWidget &window, const Editor &editor, Reporter &reporter, files::FileDialogs &dialogs,
                  std::function<QString()> configName, std::function<SendBoxes()> boxes);

    void print();
    // Whether a PDF was written.
    bool savePdf();
    // The same for a comparison, from the comparison window.
    void printComparison(const sheet::ComparisonSheet &comparison);
    bool saveComparisonPdf(const sheet::ComparisonSheet &comparison);

private:
    sheet::ConfigSheet current() const;
    void preview(const QString &docName, const std::function<void(QPainter &)> &draw);
    // The save dialog offering initialName, then write; reports as saving a file does.
    bool savePdfAs(const QString &initialName, const std::string &what,
                   const std::function<bool(const QString &)> &write);

    QWidget &window_;
    const Editor &editor_;
    Reporter &reporter_;
    files::FileDialogs &dialogs_;
    std::function<QString()> configName_;
    std::function<SendBoxes()> boxes_;
};

} // namespace morvi::shell
