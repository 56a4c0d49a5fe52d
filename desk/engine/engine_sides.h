#pragma once
// Which engine plays which colour: the main and the secondary engine, red and black. One record
// of these flags exists per game (the game session's); engine play reads and sets it through
// its host.
#include "core/side.h"

namespace desk {

struct EngineSides {
    bool mainRed = false, mainBlack = false;
    bool secondRed = false, secondBlack = false;
    bool MainPlays(Side side) const { return side == Side::Red ? mainRed : mainBlack; }
    bool SecondPlays(Side side) const { return side == Side::Red ? secondRed : secondBlack; }
    bool AnyPlays(Side side) const { return MainPlays(side) || SecondPlays(side); }
    // The flag of engine slot 0 (main) or 1 (secondary) for a colour.
    bool Plays(int slot, Side colour) const { return slot == 0 ? MainPlays(colour) : SecondPlays(colour); }
    bool& Flag(int slot, Side colour) {
        if (slot == 0) return colour == Side::Red ? mainRed : mainBlack;
        return colour == Side::Red ? secondRed : secondBlack;
    }
    void Clear() { *this = EngineSides{}; }
};

}  // namespace desk
