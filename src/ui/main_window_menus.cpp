// The main window's menu bar: its items, their names and what they ask for.
#include "dialog_parts.h"
#include "main_window.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>

namespace morvi::ui {

// Every item gets an object name so it can be found by name. command connects an item's triggered
// straight to one of the window's signals without arguments, dropping the checked flag that
// triggered carries.
void TFMorvi::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto action = [this](QMenu *menu, const QString &name, const QString &text) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        return a;
    };

    auto command = [this](QAction *a, void (TFMorvi::*signal)()) { connect(a, &QAction::triggered, this, signal); };

    QMenu *datei = named(bar->addMenu(QStringLiteral("&Datei")), QStringLiteral("MDatei"));
    command(action(datei, QStringLiteral("Laden1"), QStringLiteral("&Laden")), &TFMorvi::loadRequested);
    recentMenu_ = named(datei->addMenu(QStringLiteral("&Zuletzt geöffnet")), QStringLiteral("MZuletzt"));
    // A file moved or deleted since is seen when the menu opens, not only at start.
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { showRecentFiles(); });
    // Builds the submenu once now, so it has its items and its "Liste leeren" entry before it is
    // first opened.
    showRecentFiles();
    command(action(datei, QStringLiteral("Speichern1"), QStringLiteral("&Speichern")), &TFMorvi::saveRequested);
    datei->addSeparator()->setObjectName(QStringLiteral("NVergleich"));
    command(action(datei, QStringLiteral("MVergleichDatei"), QStringLiteral("&Vergleichen mit Datei…")),
            &TFMorvi::compareFileRequested);
    command(action(datei, QStringLiteral("MVergleichSender"), QStringLiteral("Vergleichen mit Se&nder")),
            &TFMorvi::compareTransmitterRequested);
    connect(action(datei, QStringLiteral("MSicherungen"), QStringLiteral("S&icherungen…")), &QAction::triggered, this,
            [this] { emit backupsRequested({}); });
    datei->addSeparator()->setObjectName(QStringLiteral("NBlatt"));
    QAction *print = action(datei, QStringLiteral("MDrucken"), QStringLiteral("&Drucken…"));
    print->setShortcut(QKeySequence::Print);
    command(print, &TFMorvi::printRequested);
    command(action(datei, QStringLiteral("MAlsPdf"), QStringLiteral("Als &PDF speichern…")), &TFMorvi::pdfRequested);
    datei->addSeparator()->setObjectName(QStringLiteral("N1"));
    connect(action(datei, QStringLiteral("Exit1"), QStringLiteral("E&xit")), &QAction::triggered, this,
            &TFMorvi::Exit1Click);

    // Right after "Datei", where people look for undo.
    QMenu *bearbeiten = named(bar->addMenu(QStringLiteral("&Bearbeiten")), QStringLiteral("MBearbeiten"));
    undoItem_ = action(bearbeiten, QStringLiteral("Undo1"), QStringLiteral("&Rückgängig"));
    undoItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Undo and redo start greyed, since the history is empty; showHistory sets them from then on.
    undoItem_->setEnabled(false);
    connect(undoItem_, &QAction::triggered, this, &TFMorvi::Undo1Click);
    redoItem_ = action(bearbeiten, QStringLiteral("Redo1"), QStringLiteral("&Wiederholen"));
    // Redo answers both Ctrl+Y and Ctrl+Shift+Z.
    redoItem_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redoItem_->setEnabled(false);
    connect(redoItem_, &QAction::triggered, this, &TFMorvi::Redo1Click);

    mKommunikation_ = named(bar->addMenu(QStringLiteral("&Kommunikation")), QStringLiteral("MKommunikation"));
    // The menu announces that it is opening before it is shown, so the program can update its
    // items first.
    connect(mKommunikation_, &QMenu::aboutToShow, this, &TFMorvi::kommunikationOpening);
    command(action(mKommunikation_, QStringLiteral("Datensenden1"), QStringLiteral("Daten &senden")),
            &TFMorvi::programRequested);
    command(action(mKommunikation_, QStringLiteral("Datenempfangen1"), QStringLiteral("Daten &empfangen")),
            &TFMorvi::readRequested);
    auto *ports = new QActionGroup(this);
    // Start-up may leave every port unmarked.
    ports->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int n = 1; n <= 4; ++n) {
        QAction *port =
            action(mKommunikation_, QStringLiteral("COM%1").arg(n) + QLatin1Char('1'), QStringLiteral("COM&%1").arg(n));
        port->setCheckable(true);
        port->setChecked(n == 1); // the window starts on COM1
        ports->addAction(port);
        connect(port, &QAction::triggered, this, [this, n] { emit portChosen(n); });
        // portItems_ is 0-based: item n is at index n − 1, which is what setPortItemEnabled and
        // showPortItemDevice work on.
        portItems_[static_cast<std::size_t>(n - 1)] = port;
    }
    mWaitstates_ = action(mKommunikation_, QStringLiteral("Mwaitstates"), QStringLiteral("&waitstates="));
    command(mWaitstates_, &TFMorvi::waitstatesRequested);

    // The adapter's own menu stays enabled while the adapter is in use, when
    // "Kommunikation" is greyed and the choice matters; each run takes the
    // choice as it stands at its start.
    QMenu *adapter = named(bar->addMenu(QStringLiteral("USB-&Adapter")), QStringLiteral("MAdapter"));
    fastUsbItem_ = action(adapter, QStringLiteral("MschnellUSB"), QStringLiteral("schnelle &USB-Übertragung"));
    fastUsbItem_->setCheckable(true);
    fastUsbItem_->setStatusTip(QStringLiteral("gilt ab der nächsten Übertragung über den USB-Adapter"));
    // This uses toggled, not triggered: fastUsbChosen is emitted when code calls setChecked as
    // well as when a person clicks.
    connect(fastUsbItem_, &QAction::toggled, this, &TFMorvi::fastUsbChosen);

    mTyp_ = named(bar->addMenu(QStringLiteral("&Typ")), QStringLiteral("MTyp"));
    auto *types = new QActionGroup(this);
    // The type items share one exclusive group, so checking one unchecks the others; a null
    // handler leaves the item unconnected.
    auto typeItem = [&](const QString &name, const QString &text, void (TFMorvi::*handler)()) {
        QAction *a = action(mTyp_, name, text);
        a->setCheckable(true);
        types->addAction(a);
        if (handler) connect(a, &QAction::triggered, this, handler);
        return a;
    };
    mTypNormal_ = typeItem(QStringLiteral("MTyp_normal"), QStringLiteral("&normal  (Standartsender)"),
                           &TFMorvi::MTyp_normalClick);
    // The retired RS232 type keeps its item, which is never shown.
    mTypRs232_ =
        typeItem(QStringLiteral("MTyp_RS232"), QStringLiteral("&RS232  (für Empfänger mit RS232-Ausgabe)"), nullptr);
    // The RS232 item stays in the group, so checking it still unchecks the other type items.
    mTypRs232_->setVisible(false);
    mTypLong_ = typeItem(QStringLiteral("MTyp_long"), QStringLiteral("normal (Optimierung für &high power Sendemodul)"),
                         &TFMorvi::MTyp_longClick);
    mTypDirekt_ =
        typeItem(QStringLiteral("MTyp_direkt"), QStringLiteral("&Paralleltastenbetrieb"), &TFMorvi::MTyp_direktClick);

    // System is an action on the menu bar itself, not a menu; the spaces widen it.
    QAction *system = bar->addAction(QStringLiteral("    S&ystem    "));
    system->setObjectName(QStringLiteral("MSystem"));
    command(system, &TFMorvi::systemRequested);
    // An action whose text is a single space, which only puts a gap between System and Hilfe.
    bar->addAction(QStringLiteral(" "))->setObjectName(QStringLiteral("N2"));
    QMenu *hilfe = named(bar->addMenu(QStringLiteral("&Hilfe")), QStringLiteral("MHilfeMenu"));
    QAction *help = action(hilfe, QStringLiteral("MHilfe"), QStringLiteral("&Hilfe…"));
    help->setShortcut(Qt::Key_F1);
    command(help, &TFMorvi::helpRequested);
    command(action(hilfe, QStringLiteral("MVerbindung"), QStringLiteral("&Verbindung prüfen…")),
            &TFMorvi::checkRequested);
}

void TFMorvi::setRecentFiles(const QStringList &paths)
{
    // The list is kept as given, order included, and the submenu is rebuilt at once.
    recentFiles_ = paths;
    showRecentFiles();
}

void TFMorvi::showRecentFiles()
{
    // The list is rebuilt by what its items start, which would delete the item
    // still being triggered: that runs once the menu is done with it.
    const auto queue = [this](auto f) { QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection); };
    // clear deletes the submenu's old actions, which is why the emits below go through queue: the
    // action that was triggered is deleted by the next rebuild.
    recentMenu_->clear();
    for (qsizetype i = 0; i < recentFiles_.size(); ++i) {
        const QString path = recentFiles_[i];
        const QFileInfo file(path);
        // An item reads as name, two spaces and the folder in native separators; a & in either is
        // doubled so it shows as itself and not as a mnemonic. "/data/a&b.cfg" becomes "a&&b.cfg
        // (/data)", which shows as "a&b.cfg  (/data)".
        QString shown = file.fileName() + QStringLiteral("  (") + QDir::toNativeSeparators(file.absolutePath()) +
                        QLatin1Char(')');
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Items are numbered from &1, so their numbers are mnemonics; from 10 on the mnemonic is
        // the first digit.
        QAction *item = recentMenu_->addAction(QStringLiteral("&%1 ").arg(i + 1) + shown);
        item->setObjectName(QStringLiteral("MZuletzt%1").arg(i + 1));
        // The full path shows in the status bar while the pointer is on the item.
        item->setStatusTip(path);
        // A file that is gone is shown greyed rather than dropped: its folder may come back (a USB stick).
        item->setEnabled(file.isFile());
        connect(item, &QAction::triggered, this,
                [this, path, queue] { queue([this, path] { emit recentFileChosen(path); }); });
    }
    // An empty list shows a greyed "(keine)" in place of files, and "Liste leeren" is greyed too.
    if (recentFiles_.isEmpty()) recentMenu_->addAction(QStringLiteral("(keine)"))->setEnabled(false);
    recentMenu_->addSeparator();
    QAction *clear = recentMenu_->addAction(QStringLiteral("Liste &leeren"));
    clear->setObjectName(QStringLiteral("MZuletztLeeren"));
    clear->setEnabled(!recentFiles_.isEmpty());
    connect(clear, &QAction::triggered, this, [this, queue] { queue([this] { emit recentFilesCleared(); }); });
}

} // namespace morvi::ui
