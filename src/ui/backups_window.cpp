/*
 * A top-level list window of backups that only turns the user's choice into signals; it loads,
 * compares or restores nothing itself. setRows copies the rows into rows_ and fills the table from
 * them, so that chosenPath can map the table's current row back to a path. Table row r always
 * shows rows_[r], and the two must stay in step. The buttons that act on a backup read chosenPath
 * at click time and emit nothing while no row is current.
 */
#include "backups_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace morvi::ui {

TFSicherungen::TFSicherungen(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Fsicherungen"));
    setWindowTitle(QStringLiteral("Sicherungen"));
    resize(820, 380);

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("backups"));
    table_->setColumnCount(4);
    table_->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Verbindung"),
                                       QStringLiteral("Konfiguration"), QStringLiteral("Ergebnis")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);

    auto *buttons = new QHBoxLayout;
    // button creates, names and wires a push button and appends it to the bottom row; autoDefault
    // is off so that none of them becomes a default button that Enter would press.
    const auto button = [&](const QString &name, const QString &text, auto &&onClick) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, onClick);
        buttons->addWidget(b);
        return b;
    };
    // Each acts on the chosen backup; with none there is nothing to do.
    const auto onChosen = [this](void (TFSicherungen::*signal)(const QString &)) {
        return [this, signal] {
            if (const QString path = chosenPath(); !path.isEmpty()) emit(this->*signal)(path);
        };
    };
    button(QStringLiteral("Laden"), QStringLiteral("Laden"), onChosen(&TFSicherungen::loadRequested));
    button(QStringLiteral("Vergleichen"), QStringLiteral("Vergleichen"), onChosen(&TFSicherungen::compareRequested));
    button(QStringLiteral("Zurueckschreiben"), QStringLiteral("Zurückschreiben"),
           onChosen(&TFSicherungen::restoreRequested));
    button(QStringLiteral("OrdnerOeffnen"), QStringLiteral("Ordner öffnen"), [this] { emit folderRequested(); });
    // The stretch pushes the close button to the far right, apart from the actions.
    buttons->addStretch();
    button(QStringLiteral("Schliessen"), QStringLiteral("Schließen"), [this] { close(); });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
}

void TFSicherungen::setRows(const std::vector<BackupRow> &rows, const QString &path)
{
    // rows_ is replaced together with the table, so chosenPath reads the new rows at once;
    // setRowCount drops the surplus rows of a longer earlier list.
    rows_ = rows;
    table_->setRowCount(static_cast<int>(rows.size()));
    // chosen starts at 0, the first row; if several rows match path, the last wins. Example: rows
    // a/x.bak and b/y.bak with path c/y.bak select row 1, since only file names are compared.
    int chosen = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const BackupRow &row = rows[static_cast<std::size_t>(r)];
        const QString texts[] = {row.date, row.link, row.config, row.result};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setToolTip(row.path);
            table_->setItem(r, c, item);
        }
        // The same file, however its folder was written.
        if (!path.isEmpty() && QFileInfo(row.path).fileName() == QFileInfo(path).fileName()) chosen = r;
    }
    // With no rows nothing is selected, and chosenPath yields an empty string.
    if (!rows.empty()) {
        table_->selectRow(chosen);
        table_->scrollToItem(table_->item(chosen, 0));
    }
}

QString TFSicherungen::chosenPath() const
{
    const int r = table_->currentRow();
    // The bounds check covers -1 (no current row) and keeps an out-of-range row from indexing
    // rows_.
    return r >= 0 && r < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(r)].path : QString();
}

} // namespace morvi::ui
