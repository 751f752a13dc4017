/*
 * Builds ArtDmx and E1.31 packets as byte vectors. The builders keep no state, so the caller
 * supplies the sequence number for each packet. One lists its header and appends the levels; the
 * other allocates the final size first and fills in fields at fixed offsets.
 */
#pragma once

// DMX packets as a lighting console sends them, for tests and benches that feed a real olad.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::test {

// An ArtDmx packet for port-address `universe`.
inline std::vector<std::uint8_t> artDmx(unsigned universe, std::uint8_t sequence,
                                        const std::vector<std::uint8_t>& levels) {
    // Byte order differs between fields: the universe goes low byte first, the level count high
    // byte first. Universe 0x0123 becomes 0x23, 0x01, and 512 levels become 0x02, 0x00.
    std::vector<std::uint8_t> packet = {'A',
                                        'r',
                                        't',
                                        '-',
                                        'N',
                                        'e',
                                        't',
                                        0,
                                        0x00,
                                        0x50,
                                        0,
                                        14,
                                        sequence,
                                        0,
                                        static_cast<std::uint8_t>(universe & 0xff),
                                        static_cast<std::uint8_t>((universe >> 8) & 0x7f),
                                        static_cast<std::uint8_t>(levels.size() >> 8),
                                        static_cast<std::uint8_t>(levels.size() & 0xff)};
    packet.insert(packet.end(), levels.begin(), levels.end());
    return packet;
}

// `value` as two big-endian bytes at `at`.
inline void put16(std::vector<std::uint8_t>& packet, std::size_t at, unsigned value) {
    // Overwrites in place, so at + 1 must already lie inside the packet.
    packet[at] = static_cast<std::uint8_t>(value >> 8);
    packet[at + 1] = static_cast<std::uint8_t>(value & 0xff);
}

// An E1.31 data packet (root, framing and DMP layers) for `universe` at priority 100.
inline std::vector<std::uint8_t> e131(unsigned universe, std::uint8_t sequence,
                                      const std::vector<std::uint8_t>& levels) {
    std::vector<std::uint8_t> packet(126 + levels.size(), 0);
    put16(packet, 0, 0x0010);
    const char identifier[] = "ASC-E1.17";
    std::copy(identifier, identifier + 9, packet.begin() + 4);
    const auto length = [&](std::size_t from) {
        // The low twelve bits count the bytes from the given offset to the packet's end, below a
        // fixed 7. With 512 levels the packet has 638 bytes, so length(16) holds 622 and gives
        // 0x726e.
        return 0x7000u | static_cast<unsigned>(packet.size() - from);
    };
    put16(packet, 16, length(16));
    packet[21] = 0x04;
    for (std::size_t i = 0; i < 16; ++i)
        packet[22 + i] = static_cast<std::uint8_t>(0xA0 + i);
    put16(packet, 38, length(38));
    packet[43] = 0x02;
    const char name[] = "tarvel test console";
    std::copy(name, name + sizeof name - 1, packet.begin() + 44);
    packet[108] = 100;
    packet[111] = sequence;
    put16(packet, 113, universe);
    put16(packet, 115, length(115));
    packet[117] = 0x02;
    packet[118] = 0xa1;
    put16(packet, 121, 1);
    // One more than the levels, because the zero start code at offset 125 counts too.
    put16(packet, 123, static_cast<unsigned>(levels.size() + 1));
    std::copy(levels.begin(), levels.end(), packet.begin() + 126);
    return packet;
}

}  // namespace orvane::test
