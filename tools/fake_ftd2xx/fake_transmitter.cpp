// The transmitter behind the fake adapter: requests picked out of what the
// program writes, answers queued with their arrival time, and the faults the
// tests ask for.
#include "fake_ftd2xx.h"
#include "fake_state.h"

#include <algorithm>

namespace morvi::fake {

State &state()
{
    // A function-local static gives one State for the library's whole lifetime, shared by the
    // entry points and the transmitter model.
    static State s;
    return s;
}

namespace {

Clock::duration byteTime(int baud)
{
    // Ten bit times per byte; at 9600 baud this is about 1.04 ms.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / baud));
}

} // namespace

std::size_t readyCount()
{
    // Runs advance first, so answers to bytes that reached the transmitter by now are already
    // queued.
    advance();
    const Clock::time_point now = Clock::now();
    const auto &rx = state().rx;
    return static_cast<std::size_t>(
        std::count_if(rx.begin(), rx.end(), [&](const Incoming &in) { return in.ready <= now; }));
}

namespace {

// A paced transmitter's answer waits in the chip until its latency timer runs out.
Clock::time_point heldBack(Clock::time_point ready)
{
    const State &s = state();
    const Clock::duration since = ready - s.latencyEpoch;
    // Rounds up to the next latency tick counted from the epoch: with 16 ms and a byte ready after
    // 20 ms, ticks is 2, giving 32 ms; a byte ready exactly on a tick keeps that time.
    const auto ticks = (since + s.latency - Clock::duration(1)) / s.latency;
    return s.latencyEpoch + ticks * s.latency;
}

void answerWith(std::uint8_t byte, Clock::time_point ready)
{
    Transmitter &t = state().transmitter;
    // inbound puts answer bytes on the wire one after another, so each one starts no earlier than
    // the previous one ended.
    if (t.baud > 0) ready = heldBack(t.inbound = std::max(t.inbound, ready) + byteTime(t.baud));
    auto &rx = state().rx;
    // Keeps rx ordered by ready time, so a later byte never becomes readable before an earlier
    // one.
    if (!rx.empty()) ready = std::max(ready, rx.back().ready);
    rx.push_back({ready, byte});
}

} // namespace

void advance()
{
    State &s = state();
    const Clock::time_point now = Clock::now();
    while (!s.outgoing.empty() && s.outgoing.front().ready <= now) {
        const Incoming sent = s.outgoing.front();
        s.outgoing.pop_front();
        // Each answer is timed from the moment its request byte arrived, plus the delay the model
        // reports.
        for (const auto &answer : s.transmitter.model.hear(sent.byte))
            answerWith(answer.byte, sent.ready + answer.after);
    }
}

void hear(const std::uint8_t *bytes, std::uint32_t count)
{
    State &s = state();
    Transmitter &t = s.transmitter;
    const Clock::time_point now = Clock::now();
    Clock::time_point arrival = now;
    // A new write queues behind bytes still on the wire; without a baud rate every byte arrives at
    // once.
    if (t.baud > 0) arrival = t.outbound = std::max(t.outbound, now);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (t.baud > 0) arrival = t.outbound = t.outbound + byteTime(t.baud);
        s.outgoing.push_back({arrival, bytes[i]});
    }
    advance();
}

void dropUnsent()
{
    advance();
    State &s = state();
    s.outgoing.clear();
    // The next write starts now instead of after the dropped bytes.
    s.transmitter.outbound = std::min(s.transmitter.outbound, Clock::now());
}

} // namespace morvi::fake

using namespace morvi::fake;

extern "C" {

void fake_ftd2xx_tx_attach(const std::uint8_t *memory)
{
    Transmitter &t = state().transmitter;
    // Attaching resets the baud rate, the wire times and the model with its faults, and drops
    // unsent bytes; bytes already queued in rx stay.
    t = Transmitter{};
    state().outgoing.clear();
    if (!memory) return;
    t.attached = true;
    morvi::tools::TransmitterModel::Memory m{};
    std::copy_n(memory, m.size(), m.begin());
    t.model = morvi::tools::TransmitterModel(m);
}

void fake_ftd2xx_tx_memory(std::uint8_t *out)
{
    advance();
    const auto &memory = state().transmitter.model.memory();
    std::copy(memory.begin(), memory.end(), out);
}

int fake_ftd2xx_tx_requests()
{
    advance();
    return state().transmitter.model.requests();
}

void fake_ftd2xx_drop_unsent() { dropUnsent(); }

void fake_ftd2xx_tx_timing(int delayMs, int baud)
{
    Transmitter &t = state().transmitter;
    // Negative delays and baud rates become 0, which turns pacing off.
    t.model.setDelay(std::chrono::milliseconds(std::max(delayMs, 0)));
    t.baud = std::max(baud, 0);
}

void fake_ftd2xx_tx_fault(const char *kind, int n, std::uint8_t value)
{
    // A null kind is passed on as an empty string.
    state().transmitter.model.fault(kind ? kind : "", n, value);
}

} // extern "C"
