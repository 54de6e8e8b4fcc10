#pragma once

#include "config_comparison.h"

#include <QWidget>

class QCheckBox;
class QTableWidget;

namespace morvi::ui {

// "Vergleich": two configurations side by side, as the image code compares
// them. One row per parameter (caption, this, other) and the two key
// matrices; what differs is marked in colour and by the sign "≠", so that it
// does not rest on colour alone. "nur Unterschiede" hides the equal rows.
class TFVergleich : public QWidget {
    Q_OBJECT
public:
    // thisName and otherName name the two sources in the column heads.
    TFVergleich(const ConfigComparison &comparison, const QString &thisName, const QString &otherName,
                QWidget *parent = nullptr);

    // What a renderer needs to draw the same comparison.
    const ConfigComparison &comparison() const { return comparison_; }
    const QString &thisName() const { return thisName_; }
    const QString &otherName() const { return otherName_; }
    // The sign in front of what differs.
    static inline const QString differsSign = QStringLiteral("≠");
    bool onlyDifferences() const;

signals:
    // "Drucken…" and "Als PDF speichern…": the comparison on paper, as far as "nur Unterschiede" shows it.
    void printRequested();
    void pdfRequested();

private:
    void showRows();

    ConfigComparison comparison_;
    QString thisName_;
    QString otherName_;
    QTableWidget *table_ = nullptr;
    QCheckBox *onlyDifferences_ = nullptr;
};

} // namespace morvi::ui
