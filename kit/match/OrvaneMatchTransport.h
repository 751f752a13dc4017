#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Receives what a match delivers. Called on the thread that owns the match.
class OrvaneMatchDelegate {
public:
    virtual void matchDidReceiveData(std::span<const std::uint8_t> data) = 0;

protected:
    ~OrvaneMatchDelegate() = default;
};

// A peer-to-peer match as a session needs it: a set of other players, whole datagrams sent to
// all of them without delivery guarantees, and received datagrams handed to one delegate.
class OrvaneMatchTransport {
public:
    virtual ~OrvaneMatchTransport() = default;

    // The number of other players datagrams are sent to.
    [[nodiscard]] virtual std::size_t playerCount() const = 0;

    // Sends `data` as one datagram to every player, unreliably. False when the datagram could
    // not be handed to the network for at least one player.
    virtual bool sendDataToAllPlayersUnreliably(std::span<const std::uint8_t> data) = 0;

    // Sets (or, with nullptr, clears) the one delegate that receives datagrams.
    virtual void setDelegate(OrvaneMatchDelegate* delegate) = 0;
};
