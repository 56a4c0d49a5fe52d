#pragma once
// Which engine plays which colour: the main and the secondary engine, red and black. One record
// of these flags exists per game (the game session's); engine play reads and sets it through
// its host.

namespace desk {

struct EngineSides {
    bool mainRed = false, mainBlack = false;
    bool secondRed = false, secondBlack = false;
    bool MainPlays(int side) const { return side == 0 ? mainRed : mainBlack; }
    bool AnyPlays(int side) const { return side == 0 ? mainRed || secondRed : mainBlack || secondBlack; }
    // The flag of engine slot 0 (main) or 1 (secondary) for colour 0 (red) or 1 (black).
    bool Plays(int slot, int colour) const {
        return slot == 0 ? (colour == 0 ? mainRed : mainBlack) : (colour == 0 ? secondRed : secondBlack);
    }
    bool& Flag(int slot, int colour) {
        return slot == 0 ? (colour == 0 ? mainRed : mainBlack) : (colour == 0 ? secondRed : secondBlack);
    }
    void Clear() { *this = EngineSides{}; }
};

}  // namespace desk
