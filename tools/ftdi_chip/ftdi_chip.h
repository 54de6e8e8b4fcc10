#pragma once

// An FT232R as the host sees it over USB, with a transmitter on its serial
// line: the vendor requests libftdi1 sends, bytes from the host leaving at
// the baud rate through a 256-byte FIFO, and answers sent on to the host in
// packets that begin with two modem-status bytes, when the latency timer has
// run. Time is the steady clock's; every call works out what has happened
// on the wire by then. Thread-safe: the USB side and a test use it at once.

#include "transmitter_model.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace morvi::tools {

// Which FIFO each purge request value empties. libftdi1 1.5's header says
// value 1 empties the bytes from the host not yet sent on the serial line
// (header); earlier releases took it the other way round (swapped). Only
// hardware can settle it, so the program must work under both.
enum class PurgeReading { header, swapped };

class FtdiChip {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t fifoSize = 256;
    static constexpr std::size_t packetSize = 64;
    static constexpr int defaultLatencyMs = 16;

    explicit FtdiChip(PurgeReading reading = PurgeReading::header) : reading_(reading) {}

    // The transmitter behind the serial line; without one, nothing answers.
    void attach(const TransmitterModel::Memory &memory);
    bool fault(const std::string &kind, int n, std::uint8_t value);
    void setAnswerDelay(std::chrono::milliseconds delay);
    // Tests about faults rather than pace run the line at this speed
    // whatever the host sets; 0 goes back to the host's baud rate.
    void setLineSpeed(int baud);
    TransmitterModel::Memory memory();
    int requests();
    // Every byte the host wrote, in order (dropped ones included).
    std::vector<std::uint8_t> written();
    int baudRate();
    int latencyMs();
    // Purge requests seen so far, as their request values.
    std::vector<int> purges();

    // A vendor request. For an IN request data receives the answer (at
    // most length bytes); false stalls the request.
    bool control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                 std::uint16_t length, std::vector<std::uint8_t> &data);
    // The host sends bytes; returns when the chip has taken the last of them.
    Clock::time_point bulkOut(const std::uint8_t *bytes, std::size_t count);
    // When an IN request made now is answered, and what the answer holds
    // then (packets of status bytes and data, at most length bytes).
    Clock::time_point inDue();
    std::vector<std::uint8_t> bulkIn(std::size_t length, Clock::time_point due);

private:
    struct Timed {
        Clock::time_point at;
        std::uint8_t byte;
    };

    void advance(Clock::time_point now);
    void purge(int value, Clock::time_point now);
    void dropUnsent(Clock::time_point now);
    void dropReceived(Clock::time_point now);
    Clock::duration byteTime() const;
    std::size_t arrivedBy(Clock::time_point t) const;

    std::mutex mutex_;
    const PurgeReading reading_;
    std::optional<TransmitterModel> transmitter_;
    int baud_ = 9600;
    int lineSpeed_ = 0;
    Clock::duration latency_ = std::chrono::milliseconds(defaultLatencyMs);
    Clock::time_point lastPacket_{};
    // Host to line: each byte with the time its last bit leaves the chip.
    std::deque<Timed> outbound_;
    Clock::time_point lineFree_{};
    // Line to host: each answer byte with the time it is in the chip.
    std::deque<Timed> inbound_;
    Clock::time_point inboundFree_{};
    std::vector<std::uint8_t> written_;
    std::vector<int> purges_;
};

} // namespace morvi::tools
