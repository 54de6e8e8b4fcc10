/*
 * Turns the signal watch's catches into one announcement: only the first signal is kept and
 * emitted, and signal() announces pending ones first.
 */
#include "interruptions.h"

namespace morvi::cli {

Interruptions::Interruptions()
{
    connect(&watch_, &shell::SignalWatch::caught, this, [this](int signalNumber) {
        if (first_ != 0) return;
        first_ = signalNumber;
        emit interrupted(signalNumber);
    });
    watch_.start();
}

Interruptions::~Interruptions() { watch_.stop(); }

int Interruptions::signal()
{
    watch_.announcePending();
    return first_;
}

} // namespace morvi::cli
