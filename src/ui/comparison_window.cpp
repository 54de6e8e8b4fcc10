/*
 * Builds a read-only window that sets two configurations side by side from a ConfigComparison it
 * keeps a copy of. The constructor draws both key matrices from the same keyDiffers flags and
 * fills a four-column table from the comparison's rows, with the checksum row appended last. The
 * first column holds the differs sign or nothing, and showRows relies on that: under "nur
 * Unterschiede" it hides a row exactly when that cell is empty. The window deletes itself when
 * closed, and it only asks for printing and PDF output through its signals.
 */
#include "comparison_window.h"

#include "class_style.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace morvi::ui {

namespace {

// The light red behind every cell of a differing table row.
const QColor differsColour(0xFF, 0xC0, 0xC0);

QString q(const std::string &text) { return QString::fromStdString(text); }

// A key matrix as the main window draws it, small: number, class colour,
// address, "! clear !"; a key that differs has a red frame and the sign.
QWidget *keyMatrix(const KeyFacts &keys, const std::array<bool, keyCount> &differs, const QString &name,
                   QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *grid = new QGridLayout(box);
    grid->setSpacing(3);
    grid->setContentsMargins(0, 0, 0, 0);
    // Keys are numbered from 1 and laid out four to a row: key 6 goes to row (6-1)/4 = 1, column
    // (6-1)%4 = 1.
    for (int key = 1; key <= keyCount; ++key) {
        const KeyFace &fact = keys[static_cast<std::size_t>(key - 1)];
        const bool differ = differs[static_cast<std::size_t>(key - 1)];
        const ClassStyle style = classStyle(fact.keyClass);
        // A key's caption, when it has one, replaces its address.
        const QString shown = fact.caption.empty() ? q(fact.address) : q(fact.caption);
        auto *panel = new QLabel((differ ? TFVergleich::differsSign + QLatin1Char(' ') : QString()) +
                                     QString::number(key) + QLatin1Char('\n') + shown,
                                 box);
        // Panels are named after their matrix and key number, for instance thisKey6, so each can
        // be found by name.
        panel->setObjectName(name + QString::number(key));
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumSize(82, 42);
        panel->setToolTip(style.legend + (differ ? QStringLiteral(" (unterschiedlich)") : QString()));
        // A differing key gets a 3px red frame; the others get a thin grey border.
        panel->setStyleSheet(QStringLiteral("QLabel { background: %1; border: %2; }")
                                 .arg(style.colour.name(), differ ? QStringLiteral("3px solid #FF0000")
                                                                  : QStringLiteral("1px solid #808080")));
        grid->addWidget(panel, (key - 1) / 4, (key - 1) % 4);
    }
    return box;
}

QTableWidgetItem *cell(const QString &text, bool differs)
{
    auto *item = new QTableWidgetItem(text);
    // Only enabled and selectable, without ItemIsEditable, so the cells cannot be edited whatever
    // the table's edit triggers.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (differs) item->setBackground(differsColour);
    return item;
}

} // namespace

TFVergleich::TFVergleich(const ConfigComparison &comparison, const QString &thisName, const QString &otherName,
                         QWidget *parent)
    : QWidget(parent, Qt::Window), comparison_(comparison), thisName_(thisName), otherName_(otherName)
{
    setObjectName(QStringLiteral("Fvergleich"));
    setWindowTitle(QStringLiteral("Vergleich"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 620);

    auto *thisHead = new QLabel(thisName, this);
    auto *otherHead = new QLabel(otherName, this);
    for (QLabel *head : {thisHead, otherHead}) {
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
    }
    thisHead->setObjectName(QStringLiteral("thisHead"));
    otherHead->setObjectName(QStringLiteral("otherHead"));
    auto *matrices = new QGridLayout;
    matrices->addWidget(thisHead, 0, 0);
    matrices->addWidget(otherHead, 0, 1);
    // Both matrices read the one keyDiffers array, so a differing key is framed on both sides at
    // once.
    matrices->addWidget(keyMatrix(comparison_.thisKeys, comparison_.keyDiffers, QStringLiteral("thisKey"), this), 1, 0);
    matrices->addWidget(keyMatrix(comparison_.otherKeys, comparison_.keyDiffers, QStringLiteral("otherKey"), this), 1,
                        1);

    onlyDifferences_ = new QCheckBox(QStringLiteral("nur Unterschiede"), this);
    onlyDifferences_->setObjectName(QStringLiteral("nurUnterschiede"));
    connect(onlyDifferences_, &QCheckBox::toggled, this, &TFVergleich::showRows);

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("rows"));
    table_->setColumnCount(4);
    table_->setHorizontalHeaderLabels({QString(), QStringLiteral("Parameter"), thisName, otherName});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A copy of the rows, so appending the checksum leaves comparison_.rows as it was; the
    // checksum is always the last table row.
    std::vector<ComparisonRow> rows = comparison_.rows;
    rows.push_back(comparison_.checksum);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ComparisonRow &row = rows[static_cast<std::size_t>(r)];
        // Column 0 carries the sign only for a differing row; showRows reads this cell to decide
        // what to hide, so it must stay empty for equal rows.
        table_->setItem(r, 0, cell(row.differs ? differsSign : QString(), row.differs));
        table_->setItem(r, 1, cell(q(row.label), row.differs));
        table_->setItem(r, 2, cell(q(row.thisValue), row.differs));
        table_->setItem(r, 3, cell(q(row.otherValue), row.differs));
    }
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The sign and parameter columns fit their text, and the two value columns share the remaining
    // width.
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);

    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("Schliessen"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    auto *print = new QPushButton(QStringLiteral("&Drucken…"), this);
    print->setObjectName(QStringLiteral("Drucken"));
    connect(print, &QPushButton::clicked, this, &TFVergleich::printRequested);
    auto *pdf = new QPushButton(QStringLiteral("Als &PDF speichern…"), this);
    pdf->setObjectName(QStringLiteral("AlsPdf"));
    connect(pdf, &QPushButton::clicked, this, &TFVergleich::pdfRequested);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(onlyDifferences_);
    bottom->addStretch();
    bottom->addWidget(print);
    bottom->addWidget(pdf);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(matrices);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);
    // Applies the checkbox's initial unchecked state, which shows all rows.
    showRows();
}

bool TFVergleich::onlyDifferences() const { return onlyDifferences_->isChecked(); }

void TFVergleich::showRows()
{
    // Unchecked, every row is shown again; checked, only rows with the sign in column 0 stay
    // visible, the checksum row included when it differs.
    const bool only = onlyDifferences_->isChecked();
    for (int r = 0; r < table_->rowCount(); ++r)
        table_->setRowHidden(r, only && table_->item(r, 0)->text().isEmpty());
}

} // namespace morvi::ui
