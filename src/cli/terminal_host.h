#pragma once

#include "editor.h"
#include "transfer.h"
#include "transfer_host.h"

#include <QEventLoop>
#include <QString>
#include <QTextStream>

namespace morvi::cli {

// The window's side of a transfer, on a terminal: the question before
// programming is asked on standard input, and a progress bar on err stands
// for the progress panel. The question waits on the event loop, so that a
// signal can end it unanswered.
class TerminalHost : public link::TransferHost {
public:
    TerminalHost(const Editor &editor, QTextStream &err, bool assumeYes);

    // The transfer whose phases the bar follows; set once it exists.
    void setTransfer(const link::Transfer *transfer) { transfer_ = transfer; }
    // Whether the question before programming was answered no.
    bool declined() const { return declined_; }
    // Whether a question is being asked right now.
    bool asking() const { return question_ != nullptr; }
    // Ends the question being asked, as not answered yes, and closes its line.
    void dropQuestion();
    // Ends a bar being drawn, so that a line can follow.
    void endBar();

    SendBoxes sendBoxes() const override;
    void showdata() override {}
    void applyDerivedState(const DerivedState &) override {}
    // The terminal's "[j/N]" answers no on a bare Enter, whatever the default
    // asked for. The findings come first, one line each; with --yes they are
    // warnings and the run goes on.
    bool confirm(const std::string &question, bool noByDefault,
                 const std::vector<ConfigFinding> &findings) override;
    // One transfer per process: there are no edits to keep.
    bool mayDiscardEdits() override { return true; }
    void setFocus(Button) override {}
    void showPanProg(bool visible) override;
    void setLaction(const std::string &text) override;
    void setGauge(int percent) override;
    void showGaugeGesamt(bool) override {}
    void setGaugeGesamt(int percent) override;

private:
    void drawProgress();

    const Editor &editor_;
    QTextStream &err_;
    bool assumeYes_;
    bool declined_ = false;
    const link::Transfer *transfer_ = nullptr;
    QEventLoop *question_ = nullptr;
    // A bar only on a terminal; none when the output goes to a file or a pipe.
    bool drawBar_;
    bool barShown_ = false;
    QString action_;
    int percent_ = 0;
};

} // namespace morvi::cli
