#pragma once

#include "config_sheet.h"
#include "editor.h"
#include "file_dialogs.h"
#include "reporter.h"

#include <QString>

#include <functional>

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

private:
    sheet::ConfigSheet current() const;

    QWidget &window_;
    const Editor &editor_;
    Reporter &reporter_;
    files::FileDialogs &dialogs_;
    std::function<QString()> configName_;
    std::function<SendBoxes()> boxes_;
};

} // namespace morvi::shell
