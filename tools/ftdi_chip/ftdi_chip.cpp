/*
 * Emulates an FT232R on a simulated timeline. bulkOut schedules the host's bytes one by one on
 * outbound_, spaced at the line speed. advance hands every byte whose last bit has left to the
 * transmitter model and schedules its answers on inbound_. inDue and bulkIn then pack the bytes
 * that have arrived into packets that start with status bytes. Each public method here takes
 * mutex_ first, and the private helpers count on it being held. control's vendor requests change
 * the baud rate and the latency, and they empty the queues through purge.
 */
#include "ftdi_chip.h"

#include <algorithm>

namespace morvi::tools {

namespace {

// Vendor requests (bRequest) of the chip.
enum Request : std::uint8_t {
    reset = 0,
    modemControl = 1,
    setFlowControl = 2,
    setBaudRate = 3,
    setData = 4,
    pollModemStatus = 5,
    setEventChar = 6,
    setErrorChar = 7,
    setLatencyTimer = 9,
    getLatencyTimer = 10,
    setBitMode = 11,
    readEeprom = 0x90,
};

constexpr std::uint8_t deviceToHost = 0x80;
// The chip's modem status: bit 0 always set; transmitter empty and holding register empty.
constexpr std::uint8_t statusLow = 0x01;
constexpr std::uint8_t statusHigh = 0x60;
// Each 64-byte IN packet starts with the two modem-status bytes, which leaves 62 bytes for data.
constexpr std::size_t dataPerPacket = FtdiChip::packetSize - 2;

// The baud rate an FT232R divisor stands for: 3 MHz over an integer part
// and an eighths code spread over value bits 14..15 and index bit 0.
int decodeBaudRate(std::uint16_t value, std::uint16_t index)
{
    // Index bit 0 becomes bit 16 of the code, so the eighths field at bits 14..16 holds three
    // bits.
    const std::uint32_t encoded = value | (std::uint32_t{index & 1u} << 16);
    // Codes 0 and 1 are special cases; every other code is divided out below.
    if (encoded == 0) return 3000000;
    if (encoded == 1) return 2000000;
    static constexpr int eighths[8] = {0, 4, 2, 1, 3, 5, 6, 7};
    // Example: value 312 with eighths code 0 gives divisor8 2496, and 24000000 / 2496 gives 9615
    // baud, the nearest this divisor comes to 9600.
    const std::uint32_t divisor8 = (encoded & 0x3FFF) * 8 + static_cast<std::uint32_t>(eighths[(encoded >> 14) & 7]);
    // The zero check keeps the division defined.
    return divisor8 == 0 ? 3000000 : static_cast<int>(3000000ull * 8 / divisor8);
}

} // namespace

// A second call replaces the earlier transmitter with a fresh one built from memory.
void FtdiChip::attach(const TransmitterModel::Memory &memory)
{
    const std::lock_guard lock(mutex_);
    transmitter_.emplace(memory);
}

bool FtdiChip::fault(const std::string &kind, int n, std::uint8_t value)
{
    const std::lock_guard lock(mutex_);
    // Without an attached transmitter the fault is refused and false is returned.
    return transmitter_ && transmitter_->fault(kind, n, value);
}

void FtdiChip::setAnswerDelay(std::chrono::milliseconds delay)
{
    const std::lock_guard lock(mutex_);
    if (transmitter_) transmitter_->setDelay(delay);
}

void FtdiChip::setLineSpeed(int baud)
{
    const std::lock_guard lock(mutex_);
    // Negative speeds clamp to 0, and byteTime reads 0 as "use the host's baud rate".
    lineSpeed_ = std::max(baud, 0);
}

TransmitterModel::Memory FtdiChip::memory()
{
    const std::lock_guard lock(mutex_);
    // Bytes whose last bit has left by now reach the transmitter first, so the memory reflects
    // every write already on the wire.
    advance(Clock::now());
    return transmitter_ ? transmitter_->memory() : TransmitterModel::Memory{};
}

int FtdiChip::requests()
{
    const std::lock_guard lock(mutex_);
    advance(Clock::now());
    return transmitter_ ? transmitter_->requests() : 0;
}

std::vector<std::uint8_t> FtdiChip::written()
{
    const std::lock_guard lock(mutex_);
    // There is no advance here: written_ is filled as soon as bulkOut is called, whether or not
    // the bytes have left yet.
    return written_;
}

int FtdiChip::baudRate()
{
    const std::lock_guard lock(mutex_);
    return baud_;
}

int FtdiChip::latencyMs()
{
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(latency_).count());
}

std::vector<int> FtdiChip::purges()
{
    const std::lock_guard lock(mutex_);
    return purges_;
}

FtdiChip::Clock::duration FtdiChip::byteTime() const
{
    // A start bit, eight data bits and a stop bit.
    const int baud = lineSpeed_ > 0 ? lineSpeed_ : baud_;
    // At 9600 baud one byte takes 10 / 9600 s, about 1.04 ms.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / baud));
}

void FtdiChip::advance(Clock::time_point now)
{
    // outbound_ is in time order because bulkOut appends at ever later lineFree_, so stopping at
    // the first future byte hands over exactly the bytes already sent.
    while (!outbound_.empty() && outbound_.front().at <= now) {
        const Timed sent = outbound_.front();
        outbound_.pop_front();
        // With no transmitter, bytes still leave the line but get no answer.
        if (!transmitter_) continue;
        for (const auto &answer : transmitter_->hear(sent.byte)) {
            // An answer byte starts no earlier than its delay after the request byte left and
            // never overlaps the previous answer byte, and it is in the chip one byte time later.
            // Example at 9600 baud, with after 0 and an idle line: two answers to a byte sent at t
            // arrive at t+1.04 ms and t+2.08 ms.
            inboundFree_ = std::max(inboundFree_, sent.at + answer.after) + byteTime();
            inbound_.push_back({inboundFree_, answer.byte});
        }
    }
}

std::size_t FtdiChip::arrivedBy(Clock::time_point t) const
{
    // inbound_ is in time order because inboundFree_ only grows, so the bytes counted here form a
    // prefix of the queue.
    return static_cast<std::size_t>(
        std::count_if(inbound_.begin(), inbound_.end(), [&](const Timed &in) { return in.at <= t; }));
}

void FtdiChip::dropUnsent(Clock::time_point now)
{
    outbound_.clear();
    // The line becomes free now, so the next write starts at once instead of after the dropped
    // bytes.
    lineFree_ = std::min(lineFree_, now);
}

void FtdiChip::dropReceived(Clock::time_point now)
{
    // Bytes still on the wire arrive after the purge.
    inbound_.erase(inbound_.begin(), inbound_.begin() + static_cast<std::ptrdiff_t>(arrivedBy(now)));
}

void FtdiChip::purge(int value, Clock::time_point now)
{
    // Bytes that left before the purge still reach the transmitter.
    advance(now);
    purges_.push_back(value);
    // Under header, value 1 empties outbound and value 2 empties inbound. Under swapped the two
    // trade places. Value 0 empties both.
    const bool emptiesOutbound = (value == 1) == (reading_ == PurgeReading::header);
    if (value == 0 || emptiesOutbound) dropUnsent(now);
    if (value == 0 || !emptiesOutbound) dropReceived(now);
}

bool FtdiChip::control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                       std::uint16_t length, std::vector<std::uint8_t> &data)
{
    const std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    data.clear();
    // Bits 5..6 of bmRequestType give the request type; anything other than vendor stalls.
    if ((requestType & 0x60) != 0x40) return false; // vendor requests only
    const bool in = requestType & deviceToHost;
    switch (request) {
    case reset:
        if (value > 2) return false;
        purge(value, now);
        // A full reset also puts the latency and baud rate back to the chip's defaults.
        if (value == 0) {
            latency_ = std::chrono::milliseconds(defaultLatencyMs);
            baud_ = 9600;
        }
        // These are OUT requests: the same request sent as IN stalls.
        return !in;
    case setBaudRate:
        advance(now);
        baud_ = decodeBaudRate(value, index);
        return !in;
    case setLatencyTimer:
        // The timer takes 1 to 255 ms; 0 or anything larger stalls.
        if (value < 1 || value > 255) return false;
        latency_ = std::chrono::milliseconds(value);
        return !in;
    case getLatencyTimer:
        if (!in) return false;
        data = {static_cast<std::uint8_t>(std::chrono::duration_cast<std::chrono::milliseconds>(latency_).count())};
        break;
    case pollModemStatus:
        if (!in) return false;
        data = {statusLow, statusHigh};
        break;
    case readEeprom:
        if (!in) return false;
        // Every EEPROM word reads as two 0xFF bytes, whatever address the index holds.
        data = {0xFF, 0xFF};
        break;
    case modemControl:
    case setFlowControl:
    case setData:
    case setEventChar:
    case setErrorChar:
    case setBitMode: return !in;
    default: return false;
    }
    // A smaller length truncates the answer.
    if (data.size() > length) data.resize(length);
    return true;
}

FtdiChip::Clock::time_point FtdiChip::bulkOut(const std::uint8_t *bytes, std::size_t count)
{
    const std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    advance(now);
    written_.insert(written_.end(), bytes, bytes + count);
    // A write to an idle line starts now; a write to a busy line starts after the bytes still
    // queued.
    lineFree_ = std::max(lineFree_, now);
    for (std::size_t i = 0; i < count; ++i) {
        lineFree_ += byteTime();
        outbound_.push_back({lineFree_, bytes[i]});
    }
    // The last byte is taken once the FIFO has room for it.
    if (outbound_.size() <= fifoSize) return now;
    // Example: with 300 bytes queued, the time returned is when byte 43 leaves. After that 256
    // bytes remain, and the last byte fits in the FIFO.
    return outbound_[outbound_.size() - fifoSize - 1].at;
}

FtdiChip::Clock::time_point FtdiChip::inDue()
{
    const std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    advance(now);
    // A full packet goes at once; otherwise the chip answers when its latency timer runs out.
    const Clock::time_point due = arrivedBy(now) >= dataPerPacket ? now : std::max(now, lastPacket_ + latency_);
    lastPacket_ = due;
    return due;
}

std::vector<std::uint8_t> FtdiChip::bulkIn(std::size_t length, Clock::time_point due)
{
    const std::lock_guard lock(mutex_);
    advance(due);
    std::size_t available = arrivedBy(due);
    std::vector<std::uint8_t> answer;
    do {
        // The loop stops once two more status bytes no longer fit in length. Even with nothing
        // arrived, the answer holds one packet of status bytes.
        if (answer.size() + 2 > length) break;
        answer.push_back(statusLow);
        answer.push_back(statusHigh);
        // Example: length 128 with 70 bytes arrived gives a full packet of 62 and a packet of 8,
        // 74 bytes in all.
        const std::size_t n = std::min({available, dataPerPacket, length - answer.size()});
        for (std::size_t i = 0; i < n; ++i) {
            answer.push_back(inbound_.front().byte);
            inbound_.pop_front();
        }
        available -= n;
        // A short packet ends the transfer.
        if (n < dataPerPacket) break;
    } while (true);
    return answer;
}

} // namespace morvi::tools
