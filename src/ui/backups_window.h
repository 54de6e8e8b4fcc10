#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QTableWidget;

namespace morvi::ui {

// One backup as the list shows it: the texts morvi-cli backups prints.
struct BackupRow {
    QString date;
    QString link;
    QString config;
    QString result;
    QString path;
};

// "Sicherungen": the backups, newest first, with date, link, configuration
// and result. Its buttons ask the program to load, compare or write back the
// chosen backup, or to show the folder.
class TFSicherungen : public QWidget {
    Q_OBJECT
public:
    explicit TFSicherungen(QWidget *parent = nullptr);

    // Shows rows; the backup at path is chosen when it is among them, else the newest.
    void setRows(const std::vector<BackupRow> &rows, const QString &path = {});
    // The chosen backup's path; empty when the list is empty.
    QString chosenPath() const;

signals:
    void loadRequested(const QString &path);
    void compareRequested(const QString &path);
    void restoreRequested(const QString &path);
    void folderRequested();

private:
    QTableWidget *table_ = nullptr;
    std::vector<BackupRow> rows_;
};

} // namespace morvi::ui
