#include "terminal_host.h"

#include "parameter_rules.h"

#include <QSocketNotifier>
#include <algorithm>
#include <unistd.h>

namespace morvi::cli {

namespace {
constexpr int barWidth = 30;
} // namespace

TerminalHost::TerminalHost(const Editor &editor, QTextStream &err, bool assumeYes)
    : editor_(editor), err_(err), assumeYes_(assumeYes), drawBar_(isatty(STDERR_FILENO) != 0)
{
}

SendBoxes TerminalHost::sendBoxes() const
{
    return storedSendBoxes(editor_.image);
}

bool TerminalHost::confirm(const std::string &question, bool /*noByDefault*/,
                           const std::vector<ConfigFinding> &findings)
{
    for (const ConfigFinding &f : findings)
        err_ << (assumeYes_ ? "Warnung: " : "Befund: ") << QString::fromStdString(findingLine(f)) << '\n';
    err_.flush();
    if (assumeYes_) return true;
    err_ << QString::fromStdString(question) << " [j/N] ";
    err_.flush();
    // One byte per wake-up: a line typed on a terminal arrives whole, a pipe may bring less.
    std::string answer;
    bool answered = false;
    QEventLoop loop;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') {
            answer += byte;
            return;
        }
        answered = true;
        loop.quit();
    });
    question_ = &loop;
    loop.exec();
    question_ = nullptr;
    const bool yes = answered && (answer == "j" || answer == "J" || answer == "ja" || answer == "Ja");
    declined_ = answered && !yes;
    return yes;
}

void TerminalHost::dropQuestion()
{
    if (question_ == nullptr) return;
    // The line the question left open is closed, so that what follows stands on its own.
    err_ << '\n';
    err_.flush();
    question_->quit();
}

void TerminalHost::showPanProg(bool visible)
{
    if (!visible) endBar();
    percent_ = 0;
}

void TerminalHost::endBar()
{
    if (!barShown_) return;
    err_ << '\n';
    err_.flush();
    barShown_ = false;
}

void TerminalHost::setLaction(const std::string &text)
{
    if (text.empty()) return;
    action_ = QString::fromStdString(text);
}

void TerminalHost::setGauge(int percent)
{
    // The whole run's bar is shown where there is one; a plain read has only this.
    if (transfer_ != nullptr && (transfer_->writing() || transfer_->verifying())) return;
    percent_ = percent;
    drawProgress();
}

void TerminalHost::setGaugeGesamt(int percent)
{
    percent_ = percent;
    drawProgress();
}

void TerminalHost::drawProgress()
{
    if (!drawBar_) return;
    const int filled = barWidth * std::clamp(percent_, 0, 100) / 100;
    err_ << '\r' << '[' << QString(filled, QLatin1Char('#')) << QString(barWidth - filled, QLatin1Char('.')) << "] "
         << QString::number(percent_).rightJustified(3) << "% " << action_.leftJustified(6);
    err_.flush();
    barShown_ = true;
}

} // namespace morvi::cli
