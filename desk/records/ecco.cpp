/*
 * Classifies the opening of a game, given as WXF move texts, into a three-character ECCO code, and
 * looks up the opening and variation names for that code. SplitPlies strips blanks and cuts the
 * text into at most 20 four-character plies, and Normalise gives each ply one spelling. Classify
 * then splits the plies into red and black Side objects, mirroring the whole game when red starts
 * from files 6 to 9. It dispatches on red's first move to a family function, which runs a cascade
 * of move tests in which the first return wins. ClassifyWxf adds the names from the table, and
 * EccoIndex packs the code into an integer. EccoOpening and EccoVariation turn that integer back
 * into GBK names, which are converted once on first use and kept for the rest of the program.
 */
#include "records/ecco.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <vector>

#include "base/text.h"
#include "core/gbk.h"

namespace desk {
namespace {

// Limit on the plies read from the text: 20 plies, ten per side, so Side move numbers run from 1
// to 10 at most. In shorter games, tests such as r.Is(9, ...) see empty tokens and are false.
constexpr int kCountedPlies = 20;

using Token = std::string;  // normalised WXF: piece letter, file, action, number ("C2.5")

// Normalises one WXF text: upper case, N/B for horse/elephant, "=" for sideways.
Token Normalise(std::string_view raw) {
    // Only four-character texts get the piece and action rewrites. Any other text comes back just
    // upper-cased and so equals none of the listed moves. Example: "n2+3" becomes "N2+3" and then
    // "H2+3"; "c2=5" becomes "C2.5".
    Token t = base::AsciiUpper(raw);
    if (t.size() == 4) {
        if (t[0] == 'N') t[0] = 'H';
        if (t[0] == 'B') t[0] = 'E';
        if (t[2] == '=') t[2] = '.';
    }
    return t;
}

// Turns the board left to right: files d become 10 - d; the target too for sideways moves
// and for the pieces that move diagonally.
Token Mirror(const Token& t) {
    // Texts that are not four characters long, or whose second character is not a file digit, are
    // returned unchanged.
    if (t.size() != 4 || t[1] < '1' || t[1] > '9') return t;
    Token m = t;
    m[1] = static_cast<char>('0' + 10 - (t[1] - '0'));
    const bool diagonal = t[0] == 'H' || t[0] == 'E' || t[0] == 'A';
    // Example: "C8.5" becomes "C2.5": file 8 turns into 2, and the sideways target 5 stays 5.
    // "H8+7" becomes "H2+3", since both the file and the diagonal target are mirrored. Straight
    // forward and backward moves of the other pieces keep their number, because it is a distance
    // and not a file.
    if ((t[2] == '.' || diagonal) && t[3] >= '1' && t[3] <= '9') m[3] = static_cast<char>('0' + 10 - (t[3] - '0'));
    return m;
}

using Moves = std::initializer_list<const char*>;

// Linear scan comparing the token with each C string. The empty token returned for a move past the
// game's end matches no listed move, so tests on moves that were never played are false.
bool In(const Token& t, Moves set) {
    for (const char* s : set)
        if (t == s) return true;
    return false;
}

// One side's moves, numbered from 1 as in the move numbers of a game.
class Side {
public:
    // Holds one colour's moves in game order; vector index 0 holds move number 1.
    explicit Side(std::vector<Token> moves) : moves_(std::move(moves)) {}
    // The n-th move, empty when the game has not got so far.
    const Token& operator[](int n) const {
        // One shared empty token is returned for any number outside 1..count(), including 0 and
        // negatives. This lets callers ask about any move number without a bounds check.
        static const Token none;
        return n >= 1 && n <= static_cast<int>(moves_.size()) ? moves_[n - 1] : none;
    }
    int count() const { return static_cast<int>(moves_.size()); }
    bool Is(int n, Moves set) const { return In((*this)[n], set); }

    // From move `from` on, the moves of `steps` in this order, each step one of its
    // alternatives; only moves of `allowed` may come between. Returns the number of the move
    // that completed the last step, 0 when the line does not hold.
    int Steps(int from, Moves allowed, std::initializer_list<Moves> steps) const {
        // Example: red C2.5, H2+3, R1.2, C8.6, H8+7 with Steps(2, {H2+3, R1.2, P3+1, P7+1},
        // {{C8.6}, {H8+7}}). Moves 2 and 3 are allowed fillers, move 4 completes the first step
        // and move 5 the second, so the result is 5.
        auto step = steps.begin();
        for (int n = from; n <= count() && step != steps.end(); ++n) {
            // The current step is tried before the allowed set, so a move listed in both always
            // counts for the step. A move in neither ends the search at once. Running out of
            // moves, or starting past count(), also gives 0.
            if (In((*this)[n], *step)) {
                if (++step == steps.end()) return n;
            } else if (!In((*this)[n], allowed)) {
                return 0;
            }
        }
        return 0;
    }

    // From move `from` on, every move of `steps` in any order; only moves of `allowed` may come
    // between. Returns the number of the move that completed the set, 0 when it does not hold.
    int AnyOrder(int from, Moves allowed, std::initializer_list<Moves> steps) const {
        // One flag per alternative set; left counts the sets still open, and reaching 0 means the
        // whole set is done.
        std::vector<bool> done(steps.size(), false);
        size_t left = steps.size();
        for (int n = from; n <= count(); ++n) {
            const Token& t = (*this)[n];
            bool used = false;
            size_t i = 0;
            // A move is credited to the first still-open set that contains it. A move repeating an
            // already finished set is therefore judged only against allowed, and fails the line
            // unless it is allowed.
            for (const Moves& step : steps) {
                if (!done[i] && In(t, step)) {
                    done[i] = true;
                    used = true;
                    --left;
                    break;
                }
                ++i;
            }
            // Example: red C2.5, H8+7, P7+1, P3+1 with AnyOrder(2, {H8+7}, {{P3+1}, {P7+1}}). Move
            // 2 is an allowed filler, move 3 closes the second set and move 4 the first, so left
            // reaches 0 and 4 is returned.
            if (used) {
                if (left == 0) return n;
            } else if (!In(t, allowed)) {
                return 0;
            }
        }
        return 0;
    }

    // The first `n` moves are exactly `set`, in any order.
    bool FirstAre(Moves set) const {
        // Sorting both lists makes this a multiset comparison, so a repeated move must occur
        // equally often in both. Games shorter than the set never match, and moves after the first
        // n are not looked at.
        const int n = static_cast<int>(set.size());
        if (count() < n) return false;
        std::vector<Token> first(moves_.begin(), moves_.begin() + n);
        std::vector<Token> wanted(set.begin(), set.end());
        std::sort(first.begin(), first.end());
        std::sort(wanted.begin(), wanted.end());
        return first == wanted;
    }

    // The first move from `from` on that is not in `allowed`; 0 when there is none.
    int FirstOutside(int from, Moves allowed) const {
        // Lets the classifiers skip routine developing moves and find the first move that decides
        // a variation.
        for (int n = from; n <= count(); ++n)
            if (!In((*this)[n], allowed)) return n;
        return 0;
    }

    // The range from..to is inclusive and clipped to the moves played. An empty range (to < from)
    // gives false, as when a caller passes n - 1 with n equal to from.
    bool Has(int from, int to, Moves set) const {
        for (int n = from; n <= to && n <= count(); ++n)
            if (In((*this)[n], set)) return true;
        return false;
    }

private:
    // Stored already normalised and, for a mirrored game, already mirrored.
    std::vector<Token> moves_;
};

// Red's move n and black's move n together make full move n, with red moving first.
struct Game {
    Side r, b;
};

// ---- A: openings other than the central cannon and the pawn openings ----

const char* ElephantOpening(const Game& g) {
    // Reached when red opened with E3+5. Black's first move picks the family, and for some
    // families red's second move picks the variation. The bare family code is the fallback when no
    // listed reply follows, and A10 covers any other black first move.
    const Side &r = g.r, &b = g.b;
    if (b.Is(1, {"E7+5"})) return "A11";
    if (b.Is(1, {"E3+5"})) return "A12";
    if (b.Is(1, {"H8+7"})) return "A13";
    if (b.Is(1, {"H2+3"})) {
        if (r.Is(2, {"P3+1"})) return "A15";
        if (r.Is(2, {"P7+1"})) return "A16";
        return "A14";
    }
    if (b.Is(1, {"C8.6"})) return "A20";
    if (b.Is(1, {"C2.4"})) {
        if (r.Is(2, {"H8+7"})) return "A22";
        if (r.Is(2, {"H8+9"})) return "A23";
        if (r.Is(2, {"R9+1"})) return "A24";
        if (r.Is(2, {"P3+1"})) return "A25";
        if (r.Is(2, {"P7+1"})) return "A26";
        return "A21";
    }
    if (b.Is(1, {"C8.5"})) {
        // A28 accepts both orders of red's two horses: one at move 2 and the other later, with
        // only the listed rook and pawn moves between them.
        if (r.Is(2, {"H2+3"}) && r.Steps(3, {"R1.2", "P3+1", "P7+1"}, {{"H8+7"}})) return "A28";
        if (r.Is(2, {"H8+7"}) && r.Steps(3, {"P3+1", "P7+1"}, {{"H2+3"}})) return "A28";
        return "A27";
    }
    if (b.Is(1, {"C2.5"})) return "A29";
    if (b.Is(1, {"C8.4"})) {
        if (!r.Is(2, {"H2+3"})) return "A30";
        // A32 to A34 need the exact sequence black H8+7, red R1.2, black P7+1 at moves 2 and 3.
        // Without it, a red H2+3 at move 2 stays A31.
        if (b.Is(2, {"H8+7"}) && r.Is(3, {"R1.2"}) && b.Is(3, {"P7+1"})) {
            if (r.Is(4, {"C2.1"})) return "A33";
            if (r.Is(4, {"P7+1"})) return "A34";
            return "A32";
        }
        return "A31";
    }
    if (b.Is(1, {"C2.6"})) return "A35";
    if (b.Is(1, {"P7+1"})) {
        if (r.Is(2, {"H8+7"})) return "A37";
        if (r.Is(2, {"P7+1"})) return "A38";
        return "A36";
    }
    if (b.Is(1, {"P3+1"})) return "A39";
    return "A10";
}

const char* HorseOpening(const Game& g) {
    // Red opened with H2+3. Any black reply other than P7+1 is A40; after P7+1, red's second move
    // selects the variation.
    const Side &r = g.r, &b = g.b;
    if (!b.Is(1, {"P7+1"})) return "A40";
    if (r.Is(2, {"C2.1"})) return "A42";
    if (r.Is(2, {"C8.6"})) return "A43";
    if (r.Is(2, {"C8.5"})) return "A44";
    if (r.Is(2, {"P7+1"})) return "A45";
    return "A41";
}

const char* PalaceCornerCannon(const Game& g) {
    const Side &r = g.r, &b = g.b;
    if (b.Is(1, {"H8+7"})) return "A51";
    if (b.Is(1, {"C2.5"})) {
        // A53 needs red H8+7 and black H2+3 at move 2, then red's other horse H2+3 later, with
        // only R9.8 and pawn moves between.
        if (r.Is(2, {"H8+7"}) && b.Is(2, {"H2+3"}) && r.Steps(3, {"R9.8", "P3+1", "P7+1"}, {{"H2+3"}})) return "A53";
        return "A52";
    }
    if (b.Is(1, {"P7+1"})) return "A54";
    return "A50";
}

const char* CrossPalaceCannon(const Game& g) {
    const Side &r = g.r, &b = g.b;
    if (b.Is(1, {"H8+7"})) return "A61";
    if (b.Is(1, {"R9+1"})) return "A62";
    if (b.Is(1, {"C8.5"})) {
        // Without red H2+3 and R1.2 at moves 2 and 3 the game stays A63. A65 accepts black's horse
        // and rook moves in either order.
        if (!(r.Is(2, {"H2+3"}) && r.Is(3, {"R1.2"}))) return "A63";
        if ((b.Is(2, {"H8+7"}) && b.Is(3, {"R9+1"})) || (b.Is(2, {"R9+1"}) && b.Is(3, {"H8+7"}))) return "A65";
        return "A64";
    }
    return "A60";
}

// ---- B: central cannon against the left horse (马８进７) without the right horse ----

const char* LeftTigerLine(const Game& g) {  // B2-base reached
    // The caller has checked that black's C8.9 follows only pawn and R9.8 moves, so black9 is its
    // nonzero move number. The opposite-cannon search starts right after it.
    const Side &r = g.r, &b = g.b;
    const Moves redFree = {"H2+3", "H8+7", "P3+1", "P7+1"};
    const int black9 = b.Steps(2, {"H8+7", "R9.8", "P3+1", "P7+1"}, {{"C8.9"}});
    // Turned into opposite cannons: D40-D43.
    if (b.Steps(black9 + 1, {"R8+5", "P3+1", "P7+1"}, {{"C2.5"}})) {
        // n is red's first move beyond horse and pawn development. D41 also needs black's C2.5 on
        // the same move number and black's R8+5 somewhere earlier.
        const int n = r.FirstOutside(2, redFree);
        if (n && r.Is(n, {"P5+1"}) && b.Is(n, {"C2.5"}) && b.Has(1, n - 1, {"R8+5"})) return "D41";
        if (n && r.Is(n, {"R9.8"})) return "D42";
        if (r.AnyOrder(2, {"H8+7"}, {{"P3+1"}, {"P7+1"}})) return "D43";
        return "D40";
    }
    // Both red pawn moves, with only horse moves between, are tested before the single-move
    // variations below, so B25 takes precedence over them.
    if (r.AnyOrder(2, {"H2+3", "H8+7"}, {{"P3+1"}, {"P7+1"}})) return "B25";
    const int n = r.FirstOutside(2, redFree);
    if (n && r.Is(n, {"R1+1"})) return "B22";
    if (n && r.Is(n, {"C8+2"})) return "B23";
    if (n && r.Is(n, {"C8+4"})) return "B24";
    if (n && r.Is(n, {"E7+9"}) && b.Has(1, n - 1, {"R8+5"})) return "B21";
    return "B20";
}

const char* LaterOppositeCannon(const Game& g) {  // D51: 马８进７ … 炮２平５
    const Side& r = g.r;
    const Moves redFree = {"H2+3", "H8+7", "P3+1", "P7+1"};
    // Red's first two moves outside horse and pawn development decide the variation. The rook
    // moves R1.2 and R9.8 give D55 in either order.
    const int first = r.FirstOutside(2, redFree);
    if (first && r.Is(first, {"R1.2"})) {
        const int next = r.FirstOutside(first + 1, redFree);
        if (next && r.Is(next, {"R2+6"})) return "D53";
        if (next && r.Is(next, {"R9.8"})) return "D55";
        return "D52";
    }
    if (first && r.Is(first, {"R9.8"})) {
        const int next = r.FirstOutside(first + 1, redFree);
        if (next && r.Is(next, {"R1.2"})) return "D55";
        return "D54";
    }
    return "D51";
}

// ---- C: central cannon against the screen horses ----

const char* ScreenHorses(const Game& g) {
    // The fixed positions come first, because FirstAre demands the exact opening sets. Broader
    // red-only patterns follow, each longer pattern ahead of the shorter one it contains, for
    // example C16 before C15 and C18/C19 before C17. Since the first return wins, moving a test
    // changes which codes games receive.
    const Side &r = g.r, &b = g.b;
    const Moves blackFree = {"H8+7", "H2+3", "R9.8", "P7+1", "P3+1"};

    // The named positions, reached in any order.
    if (r.FirstAre({"C2.5", "H2+3", "R1.2", "R2+6", "H8+7"}) && b.FirstAre({"H8+7", "R9.8", "P7+1", "H2+3", "P3+1"})) {
        // Both sides' first five moves match the named sets in some order, and moves from 6 on are
        // then read one by one in sequence.
        if (!r.Is(6, {"R9+1"})) return "C20";
        if (!(b.Is(6, {"C2+1"}) && r.Is(7, {"R2-2"}) && b.Is(7, {"E3+5"}))) return "C21";
        // C25 takes both red pawn moves at moves 8 and 9 in either order; a single pawn move gives
        // C23 or C24.
        if (r.Is(8, {"P3+1"})) return r.Is(9, {"P7+1"}) ? "C25" : "C23";
        if (r.Is(8, {"P7+1"})) return r.Is(9, {"P3+1"}) ? "C25" : "C24";
        return "C22";
    }
    if (r.FirstAre({"C2.5", "H2+3", "R1.2", "R2+6", "P7+1"}) && b.FirstAre({"H8+7", "R9.8", "P7+1", "H2+3"})) {
        // This block leaves black's fifth move open, and any fifth move not listed below gives
        // C30.
        if (b.Is(5, {"A6+5", "A4+5"})) return "C31";
        if (b.Is(5, {"E7+5", "E3+5"})) return "C32";
        if (b.Is(5, {"R1+1"})) return "C33";
        if (b.Is(5, {"C2+4"})) return "C34";
        if (b.Is(5, {"H7+6"})) {
            if (!r.Is(6, {"H8+7"})) return "C35";
            if (!b.Is(6, {"E3+5"})) return "C36";
            if (r.Is(7, {"C8+1"})) return "C38";
            if (r.Is(7, {"C8.9"})) return "C39";
            return "C37";
        }
        if (b.Is(5, {"C8.9"})) {
            // The result is C40 unless red R2.3 and black C9-1 follow at move 6. Red's seventh
            // move then chooses, and C47 to C49 are checked before the H8+7 main line.
            if (!(r.Is(6, {"R2.3"}) && b.Is(6, {"C9-1"}))) return "C40";
            if (r.Is(7, {"H8+9"})) return "C47";
            if (r.Is(7, {"C8.6"})) return "C48";
            if (r.Is(7, {"P5+1"})) return "C49";
            if (!r.Is(7, {"H8+7"})) return "C41";
            if (!b.Is(7, {"A4+5"})) return "C42";
            if (r.Is(8, {"H7+6"})) return "C44";
            if (r.Is(8, {"C8.9"})) {
                if (b.Is(8, {"R1.2"}) || (b.Is(8, {"C9.7"}) && r.Is(9, {"R3.4"}) && b.Is(9, {"R1.2"}))) return "C46";
                return "C45";
            }
            return "C43";
        }
        return "C30";
    }
    if (r.FirstAre({"C2.5", "H2+3", "R1.2", "P3+1", "H8+9", "C8.7"}) &&
        b.FirstAre({"H8+7", "R9.8", "H2+3", "P3+1", "P1+1", "H3+2"})) {
        if (!r.Is(7, {"R9+1"})) return "C72";
        if (b.Is(7, {"E7+5"})) {
            if (r.Is(8, {"H3+4"})) return "C75";
            if (r.Is(8, {"R2+4"})) return "C76";
            return "C74";
        }
        if (b.Is(7, {"E3+5"})) return "C77";
        if (b.Is(7, {"P1+1"})) return "C78";
        return "C73";
    }
    if (r.FirstAre({"C2.5", "H2+3", "R1.2", "H8+9", "C8.7"}) && b.FirstAre({"H8+7", "R9.8", "P7+1", "H2+3"})) {
        if (b.Is(5, {"C2+2"})) return "C67";
        if (!b.Is(5, {"R1.2"})) return "C61";
        if (!r.Is(6, {"R9.8"})) return "C62";
        if (b.Is(6, {"C8+4"})) return "C64";
        if (b.Is(6, {"C2+2"})) return "C65";
        if (b.Is(6, {"C2+4"})) return "C66";
        return "C63";
    }
    // Fixed lines of the five-six cannon and the river cannon.
    if (r.FirstAre({"C2.5", "H2+3", "R1.2", "H8+9", "C8.6"}) && b.FirstAre({"H8+7", "R9.8", "H2+3", "P7+1"}) &&
        b.Is(5, {"R1.2"}) && r.Is(6, {"R9.8"}))
        return b.Is(6, {"C2+4"}) ? "C53" : "C52";
    // This block has no fallback return. When black's fifth move is neither of the listed moves,
    // classification falls through to the general patterns below.
    if (r.FirstAre({"C2.5", "H2+3", "R1.2", "R2+6", "C8.6"}) && b.FirstAre({"H8+7", "R9.8", "H2+3", "P7+1"})) {
        if (b.Is(5, {"R1.2"})) return "C55";
        if (b.Is(5, {"P3+1"})) return "C56";
    }
    if (r.FirstAre({"C2.5", "H2+3", "P7+1", "H8+7", "C8+2"}) && b.FirstAre({"H8+7", "R9.8", "P7+1", "H2+3", "H7+8"}) &&
        r.Is(6, {"H7+6"}))
        return r.Is(7, {"R1+1"}) ? "C86" : "C85";

    // Right horizontal rook.
    if (r.AnyOrder(2, {"H2+3", "R1.4", "R1.6", "P3+1", "P7+1"}, {{"R1+1"}, {"H8+7"}, {"H7+6"}})) return "C11";
    // n is the move that completed the second step, so its own token tells which of the three
    // alternatives was played.
    if (const int n =
            r.Steps(2, {"H2+3", "H8+7", "R1.4", "R1.6", "P3+1", "P7+1"}, {{"R1+1"}, {"C8+2", "C8.9", "P5+1"}})) {
        if (r.Is(n, {"C8+2"})) return "C12";
        if (r.Is(n, {"C8.9"})) return "C13";
        return "C14";
    }
    // This catches R1+1 with only H2+3 and pawn moves before it, after the richer R1+1 patterns
    // above have failed.
    if (r.Steps(2, {"H2+3", "P3+1", "P7+1"}, {{"R1+1"}})) return "C10";
    // River rook.
    if (r.AnyOrder(2, {"P3+1", "P7+1"}, {{"H2+3"}, {"R1.2"}, {"R2+4"}, {"H8+7", "H8+9"}})) return "C16";
    if (r.AnyOrder(2, {"P3+1", "P7+1"}, {{"H2+3"}, {"R1.2"}, {"R2+4"}})) return "C15";
    // Five-six cannon.
    if (r.AnyOrder(2, {"P3+1", "P7+1"}, {{"H2+3"}, {"R1.2"}, {"R2+6"}, {"C8.6"}})) return "C54";
    // C50 requires C8.6 before the left horse H8+7, while C51 accepts H8+9 and C8.6 in either
    // order.
    if (r.Steps(2, {"H2+3", "R1.2", "P3+1", "P7+1"}, {{"C8.6"}, {"H8+7"}})) return "C50";
    if (r.AnyOrder(2, {"H2+3", "R1.2", "P3+1", "P7+1"}, {{"H8+9"}, {"C8.6"}})) return "C51";
    // Five-seven cannon.
    if (r.AnyOrder(2, {"H2+3", "H8+9", "R1.2", "R2+6"}, {{"C8.7"}, {"P7+1"}}) &&
        b.Steps(2, {"H8+7", "H2+3", "R9.8"}, {{"P7+1"}}))
        return "C68";
    // Black's P3+1 followed by H3+2 (C71) is tested before P3+1 alone (C70); any other black play
    // is C60.
    if (r.Steps(2, {"H2+3", "H8+9", "R1.2", "R2+6", "P3+1", "P7+1"}, {{"C8.7"}})) {
        if (b.Steps(2, {"H8+7", "H2+3", "R9.8"}, {{"P3+1"}, {"H3+2"}})) return "C71";
        if (b.Steps(2, {"H8+7", "H2+3", "R9.8"}, {{"P3+1"}})) return "C70";
        return "C60";
    }
    // River cannon.
    if (r.Steps(2, {"H2+3", "H8+7", "R1.2", "R2+6", "P3+1", "P7+1"}, {{"C8+2"}})) {
        // blackFree lets black's horse, R9.8 and pawn moves come between. C82 and C83 each need
        // E7+5 plus a second move, so they come before C81, which needs E7+5 alone.
        if (b.AnyOrder(2, blackFree, {{"E7+5"}, {"R1+1"}})) return "C82";
        if (b.AnyOrder(2, blackFree, {{"E7+5"}, {"C8+2"}})) return "C83";
        if (b.Steps(2, blackFree, {{"E7+5"}})) return "C81";
        if (b.Steps(2, blackFree, {{"E3+5"}})) return "C84";
        return "C80";
    }
    // Five-eight cannon.
    if (r.Steps(2, {"H2+3", "H8+7", "H8+9", "R1.2", "R2+6", "P3+1", "P7+1"}, {{"C8+4"}})) {
        const Moves redFree = {"H2+3", "R1.2", "R2+6"};
        const Moves blackHorsesRook = {"H8+7", "H2+3", "R9.8"};
        const Moves blackWithElephants = {"H8+7", "H2+3", "R9.8", "E7+5", "E3+5"};
        // black3 records whether black played P3+1 after only horse and rook moves; the C91 to C98
        // variations rely on it.
        const bool black3 = b.Steps(2, blackHorsesRook, {{"P3+1"}}) != 0;
        // n is the move that completes red's P3+1, C8+4 and H8+9 set. next is red's first later
        // move outside redFree, and C97 (and C98 below) need it to be C8.7.
        if (const int n = r.AnyOrder(2, redFree, {{"P3+1"}, {"C8+4"}, {"H8+9"}})) {
            const int next = r.FirstOutside(n + 1, redFree);
            if (next && r.Is(next, {"C8.7"}) && b.Steps(2, blackWithElephants, {{"P3+1"}, {"P1+1"}})) return "C97";
            if (b.Steps(2, blackWithElephants, {{"P3+1"}, {"A6+5", "A4+5"}})) return "C94";
            if (b.Steps(2, blackWithElephants, {{"P3+1"}, {"P7+1"}})) return "C95";
            if (b.Steps(2, blackWithElephants, {{"P3+1"}, {"P1+1"}})) return "C96";
            if (black3) return "C93";
        }
        if (const int n = r.AnyOrder(2, redFree, {{"P3+1"}, {"C8+4"}})) {
            const int next = r.FirstOutside(n + 1, redFree);
            if (next && r.Is(next, {"C8.7"}) && black3) return "C98";
        }
        // C92 adds the left horse H8+7 to the C91 set, so it is tested first.
        if (r.AnyOrder(2, redFree, {{"P3+1"}, {"C8+4"}, {"H8+7"}}) && black3) return "C92";
        if (r.AnyOrder(2, redFree, {{"P3+1"}, {"C8+4"}}) && black3) return "C91";
        return "C90";
    }
    // Five-nine cannon.
    if (r.Steps(2, {"H2+3", "H8+7", "R1.2", "R2+6", "P3+1", "P7+1"}, {{"C8.9"}})) return "C99";
    // Crossing rook.
    if (r.AnyOrder(2, {"P3+1", "P7+1"}, {{"H2+3"}, {"R1.2"}, {"R2+6"}, {"H8+7"}})) return "C18";
    if (r.AnyOrder(2, {"P3+1", "P7+1"}, {{"H2+3"}, {"R1.2"}, {"R2+6"}, {"H8+9"}})) return "C19";
    if (r.AnyOrder(2, {"P3+1", "P7+1"}, {{"H2+3"}, {"R1.2"}, {"R2+6"}})) return "C17";
    // Left horse.
    const Moves early = {"H2+3", "R1.2", "P3+1", "P7+1"};
    // The left-horse lines allow only early development moves before H8+7 or H8+9. Each two-step
    // line is tested before the one-step line it extends.
    if (r.Steps(2, early, {{"H8+7"}, {"H7+6"}})) return "C02";
    if (r.Steps(2, early, {{"H8+7"}, {"P5+1"}})) {
        if (b.AnyOrder(2, blackFree, {{"C8+4"}, {"C2+4"}})) return "C04";
        return "C03";
    }
    if (r.Steps(2, early, {{"H8+7"}})) return "C01";
    if (r.Steps(2, early, {{"H8+9"}, {"R9+1"}})) return "C06";
    if (r.Steps(2, early, {{"H8+9"}})) return "C05";
    // C00 is returned when no pattern holds, including games too short to show one.
    return "C00";
}

// ---- B: central cannon against the right horse (马２进３) ----

const char* SandwichedHorses(const Game& g) {
    // Entered only when black opened with H2+3 and played C8.6 before H8+7, with only elephant and
    // pawn moves between.
    const Side &r = g.r, &b = g.b;
    // Fixed lines of the five-six and five-seven cannon.
    const bool base = r.Is(2, {"H2+3"}) && b.Is(2, {"C8.6"}) && r.Is(3, {"R1.2"}) && b.Is(3, {"H8+7"});
    // base requires the exact order red H2+3, black C8.6 at move 2, then red R1.2, black H8+7 at
    // move 3.
    if (base) {
        const Moves pawns = {"P3+1", "P7+1"};
        // m and n are red's next two non-pawn moves from move 4. C8.6 then H8+7 leads to B41–B44,
        // while C8.6 and H8+9 in either order give B45.
        const int m = r.FirstOutside(4, pawns);
        if (m && r.Is(m, {"C8.6"})) {
            const int n = r.FirstOutside(m + 1, pawns);
            if (n && r.Is(n, {"H8+9"})) return "B45";
            if (n && r.Is(n, {"H8+7"})) {
                // B42 to B44 also need red's C8.6 to be exactly move 4 and black's R1.2 on the
                // same move.
                if (!(r.Is(4, {"C8.6"}) && b.Is(4, {"R1.2"}))) return "B41";
                if (!b.Is(5, {"C2.1"})) return "B42";
                return b.Is(6, {"P7+1"}) ? "B44" : "B43";
            }
        }
        if (m && r.Is(m, {"H8+9"})) {
            const int n = r.FirstOutside(m + 1, pawns);
            if (n && r.Is(n, {"C8.6"})) return "B45";
        }
        // B54 to B56 are checked only inside base, so a game that misses base never reaches them.
        if (r.FirstAre({"C2.5", "H2+3", "R1.2", "P3+1", "H8+9"}) && r.Is(6, {"C8.7"}) &&
            b.FirstAre({"H2+3", "C8.6", "H8+7", "P3+1"})) {
            if (b.FirstAre({"H2+3", "C8.6", "H8+7", "P3+1", "E7+5"}) && b.Is(6, {"R1.2"}) && r.Is(7, {"R9.8"}) &&
                b.Is(7, {"C2+4"})) {
                if (r.Is(8, {"P7+1"}) && b.Is(8, {"P3+1"}) && r.Is(9, {"P3+1"})) return "B56";
                return "B55";
            }
            return "B54";
        }
    }
    if (r.Is(2, {"P7+1"}) && b.Is(2, {"C8.6"}) && r.Is(3, {"H8+7"})) return "B32";

    const Moves redFree = {"H2+3", "H8+7", "H8+9", "R1.2", "P3+1", "P7+1"};
    const int n = r.FirstOutside(2, redFree);
    // straightRook and leftHorse record whether R1.2 or H8+7 came before red's deciding move n. An
    // earlier straight rook or left horse rules out B40, and an earlier left horse rules out the
    // B50 group.
    const bool straightRook = n ? r.Has(2, n - 1, {"R1.2"}) : false;
    const bool leftHorse = n ? r.Has(2, n - 1, {"H8+7"}) : false;
    if (n && r.Is(n, {"R2+6"})) return "B33";
    if (n && r.Is(n, {"R1+1"})) return "B34";
    if (n && r.Is(n, {"C8+2"})) return "B35";
    if (n && r.Is(n, {"C8+4"})) return "B36";
    if (n && r.Is(n, {"C8.6"}) && !straightRook && !leftHorse) return "B40";
    if (n && r.Is(n, {"C8.7"}) && !leftHorse) {
        // h is black's H8+7 move number. k is black's first later move other than elephant and
        // pawn moves, and its rook move picks B51 to B53. When h is 0 the scan starts at move 1,
        // black's H2+3, so k is 1 and the result is B50.
        const int h = b.Steps(2, {"C8.6", "E7+5", "E3+5", "P7+1", "P3+1"}, {{"H8+7"}});
        const int k = b.FirstOutside(h + 1, {"E7+5", "E3+5", "P7+1", "P3+1"});
        if (k && b.Is(k, {"R9.8"})) return "B51";
        if (k && b.Is(k, {"R9+1"})) return "B52";
        if (k && b.Is(k, {"R1.2"})) return "B53";
        return "B50";
    }
    return "B31";
}

const char* CentralCannon(const Game& g) {
    // Red opened with C2.5, after mirroring. Black's first move chooses the family: C8.5 for
    // D00–D29, C2.5 for D50, and the two horse moves for the B, C and D lines. Any other reply
    // gives B00.
    const Side &r = g.r, &b = g.b;
    // Same-direction cannons.
    if (b.Is(1, {"C8.5"})) {
        // blackRook is the move number at which black's R9.8 is expected, and D05 needs R8+4 on
        // the move right after it.
        const auto rookLines = [&](int blackRook) -> const char* {
            if (!b.Is(blackRook, {"R9.8"})) return "D03";
            return b.Is(blackRook + 1, {"R8+4"}) ? "D05" : "D04";
        };
        if (r.Is(2, {"R1+1"})) return b.Is(2, {"H8+7"}) ? rookLines(3) : "D03";
        if (!r.Is(2, {"H2+3"})) return "D00";
        // d2 marks the position reached by both move orders of black's H8+7 and R9+1 against red's
        // H2+3 and R1.2. Both orders continue to the D20–D29 tests from red's fourth move.
        bool d2 = false;
        if (b.Is(2, {"H8+7"})) {
            if (r.Is(3, {"R1+1"})) return rookLines(3);
            if (r.Is(3, {"R1.2"})) {
                if (!b.Is(3, {"R9+1"})) {
                    // n is black's first move from move 3 other than its right horse and pawn
                    // moves.
                    const int n = b.FirstOutside(3, {"H2+3", "P7+1", "P3+1"});
                    if (n && b.Is(n, {"R9+1"})) return "D11";
                    if (n && b.Is(n, {"R1+1"})) return "D12";
                    if (n && b.Is(n, {"R9.8"})) return "D13";
                    if (n && b.Is(n, {"C2+4"})) return "D14";
                    if (n && b.Is(n, {"C2.1"})) return "D15";
                    return "D10";
                }
                d2 = true;
            } else if (b.Is(3, {"R9+1"})) {
                return "D01";
            } else if (b.Is(3, {"R9.8"})) {
                return "D02";
            } else {
                return "D00";
            }
        } else if (b.Is(2, {"R9+1"})) {
            if (r.Is(3, {"R1.2"}) && b.Is(3, {"H8+7"})) d2 = true;
            else return "D01";
        } else {
            return "D00";
        }
        if (d2) {
            if (r.Is(4, {"A4+5", "A6+5"})) return "D21";
            if (r.Is(4, {"H8+9"})) return "D22";
            if (r.Is(4, {"R2+4"}) || (r.Is(4, {"H8+7"}) && r.Is(5, {"R2+4"}))) return "D23";
            if (r.Is(4, {"R2+6"}) || (r.Is(4, {"H8+7"}) && r.Is(5, {"R2+6"}))) return "D24";
            if (r.Is(4, {"C8.6"})) return "D25";
            // m is the red move that completes both pawn moves from move 4. D29 needs black's
            // R1+1, reached over only H2+3 and R9.4, at move m or later.
            if (const int m = r.AnyOrder(4, {"H8+7"}, {{"P3+1"}, {"P7+1"}})) {
                if (const int n = b.Steps(4, {"H2+3", "R9.4"}, {{"R1+1"}}); n && n >= m) return "D29";
                return "D28";
            }
            if (r.Is(4, {"P3+1"}) || (r.Is(4, {"H8+7"}) && r.Is(5, {"P3+1"}))) return "D26";
            if (r.Is(4, {"P7+1"}) || (r.Is(4, {"H8+7"}) && r.Is(5, {"P7+1"}))) return "D27";
            return "D20";
        }
        return "D00";
    }
    if (b.Is(1, {"C2.5"})) return "D50";

    if (b.Is(1, {"H8+7"})) {
        // x is black's first move after move 1 other than pawn moves and R9.8, and rook8 records
        // whether R9.8 came before it.
        const int x = b.FirstOutside(2, {"P3+1", "P7+1", "R9.8"});
        const bool rook8 = x ? b.Has(2, x - 1, {"R9.8"}) : false;
        if (x && b.Is(x, {"H2+3"})) return ScreenHorses(g);
        if (x && b.Is(x, {"C2.5"})) return LaterOppositeCannon(g);
        if (x && b.Is(x, {"C8+4"}) && rook8) {
            // A later C2.5, with only pawn moves after the C8+4, turns the game into opposite
            // cannons (D30–D36); without it the game is B07.
            if (b.Steps(x + 1, {"P3+1", "P7+1"}, {{"C2.5"}})) {
                if (r.Is(2, {"H2+3"}) && b.Is(2, {"R9.8"}) && r.Is(3, {"R1.2"}) && b.Is(3, {"C8+4"}) &&
                    r.Is(4, {"P3+1"}) && b.Is(4, {"C2.5"})) {
                    if (r.Is(5, {"H3+4"})) return "D32";
                    if (r.Is(5, {"H8+7"})) return "D33";
                    if (r.Is(5, {"H8+9"})) return "D34";
                    if (r.Is(5, {"C8+5"})) return "D35";
                    if (r.Is(5, {"P7+1"})) return "D36";
                    return "D31";
                }
                return "D30";
            }
            return "B07";
        }
        if (x && b.Is(x, {"C8.9"}) && rook8) return LeftTigerLine(g);
        // B06 applies only when R9+1 is black's second move itself.
        if (x == 2 && b.Is(2, {"R9+1"})) return "B06";
        return "B05";
    }

    if (b.Is(1, {"H2+3"})) {
        // Sandwiched horses: 炮８平６ and later 马８进７ (the left horse not out before the cannon).
        int cannon = 0, horse = 0;
        // cannon is black's first C8.6 from move 2, and horse the first H8+7 after it; each stays
        // 0 when missing.
        for (int n = 2; n <= b.count() && !cannon; ++n)
            if (b.Is(n, {"C8.6"})) cannon = n;
        for (int n = cannon + 1; cannon && n <= b.count() && !horse; ++n)
            if (b.Is(n, {"H8+7"})) horse = n;
        if (cannon && horse && !b.Has(2, cannon - 1, {"H8+7"})) {
            // Every black move from 2 up to the horse, except the cannon move, must be an elephant
            // or pawn move; otherwise the result is B30.
            for (int n = 2; n < horse; ++n)
                if (n != cannon && !b.Is(n, {"E7+5", "E3+5", "P7+1", "P3+1"})) return "B30";
            return SandwichedHorses(g);
        }
        if (b.Is(2, {"C8.6"}) && b.Is(3, {"H8+9", "R9+1"})) return "B11";
        const int x = b.FirstOutside(2, {"P3+1", "P7+1", "R9.8"});
        // Black's left horse, after only pawn and R9.8 moves, reaches the screen-horse lines.
        if (x && b.Is(x, {"H8+7"})) return ScreenHorses(g);
        if (b.Is(2, {"H8+9", "R9+1"})) {
            if (r.Is(2, {"H2+3"}) && b.Is(2, {"R9+1"}) && r.Is(3, {"R1.2"}) && b.Is(3, {"R9.4"})) {
                if (r.Is(4, {"C8+2"})) return "B13";
                if (r.Is(4, {"P7+1"})) return "B14";
                return "B12";
            }
            return "B10";
        }
        if (r.Is(2, {"H2+3"})) {
            if (b.Is(2, {"C2.1"})) return "B04";
            if (b.Is(2, {"P7+1", "P3+1"}) && r.Is(3, {"R1.2"})) {
                if (b.Is(3, {"A6+5", "A4+5"})) return "B02";
                if (b.Is(3, {"R9+2"})) return "B03";
            }
            return "B01";
        }
        return "B00";
    }
    return "B00";
}

// ---- E: the pawn openings ----

const char* PawnOpening(const Game& g) {
    const Side &r = g.r, &b = g.b;
    // Red opened with P3+1 (P7+1 before mirroring). facingRightHorses serves both orders that
    // reach red H2+3 against black H2+3 with P3+1, and red's third move then picks E42 to E45.
    if (b.Is(1, {"E3+5", "E7+5"})) return r.Is(2, {"H2+3"}) ? "E02" : "E01";
    if (b.Is(1, {"C8.5", "C2.5"})) return "E03";
    if (b.Is(1, {"C8.6", "C2.4", "C8.4", "C2.6"})) return "E04";
    if (b.Is(1, {"C2.7"})) return "E05";
    const auto facingRightHorses = [&]() -> const char* {
        if (r.Is(3, {"E3+5", "E7+5"})) return "E43";
        if (r.Is(3, {"R1+1"})) return "E44";
        if (r.Is(3, {"C2.1"})) return "E45";
        return "E42";
    };
    if (b.Is(1, {"H2+3"})) {
        if (r.Is(2, {"H2+3"})) return b.Is(2, {"P3+1"}) ? facingRightHorses() : "E07";
        if (r.Is(2, {"P7+1"})) return b.Is(2, {"C8.7"}) ? "E09" : "E08";
        return "E06";
    }
    if (b.Is(1, {"P3+1"})) {
        if (r.Is(2, {"H2+3"})) return b.Is(2, {"H2+3"}) ? facingRightHorses() : "E41";
        if (r.Is(2, {"C8.7"})) {
            if (b.Is(2, {"C2.5"})) return "E47";
            if (b.Is(2, {"C8.5"})) return "E48";
            return "E46";
        }
        return "E40";
    }
    // From here black's first move was C8.7; red's second move and both sides' third moves select
    // E10 to E38.
    if (!b.Is(1, {"C8.7"})) return "E00";
    if (r.Is(2, {"E3+5", "E7+5"})) return "E11";
    if (r.Is(2, {"C2.5"})) return "E12";
    if (!r.Is(2, {"C8.5"})) return "E10";
    if (b.Is(2, {"E3+5"})) {
        if (!r.Is(3, {"H2+1"})) return "E14";
        return b.Is(3, {"H8+9"}) ? "E16" : "E15";
    }
    if (b.Is(2, {"C2.5"})) return "E17";
    if (!b.Is(2, {"E7+5"})) return "E13";
    if (r.Is(3, {"A4+5"})) return "E21";
    if (r.Is(3, {"H2+1"})) return "E37";
    if (r.Is(3, {"C5+4"})) return "E38";
    if (!r.Is(3, {"H8+7"})) return "E20";
    if (b.Is(3, {"R1+1"})) {
        if (!(r.Is(4, {"R9.8"}) && b.Is(4, {"R1.8"}) && r.Is(5, {"H2+3"}) && b.Is(5, {"H8+6"}))) return "E23";
        if (r.Is(6, {"C2.1"}) && b.Is(6, {"H2+1"}) && r.Is(7, {"H3+4"})) {
            if (b.Is(7, {"A6+5"})) return "E25";
            if (b.Is(7, {"R8+6"})) return "E26";
            if (b.Is(7, {"P1+1"})) return "E27";
        }
        return "E24";
    }
    if (b.Is(3, {"P7+1"})) {
        if (!(r.Is(4, {"H2+1", "R9.8"}) && b.Is(4, {"P7+1"}))) return "E30";
        // both holds when red's H2+1 and R9.8 fall on moves 4 and 5 in either order.
        const bool both = (r.Is(4, {"H2+1"}) && r.Is(5, {"R9.8"})) || (r.Is(4, {"R9.8"}) && r.Is(5, {"H2+1"}));
        if (!both) return "E31";
        if (b.Is(5, {"H8+6"})) return "E32";
        if (b.Is(5, {"R1+1"})) {
            if (r.Is(6, {"A4+5"})) return "E34";
            if (r.Is(6, {"R8+4"})) return "E35";
            if (r.Is(6, {"R1.2"})) return "E36";
            return "E33";
        }
        return "E31";
    }
    return "E22";
}

const char* Classify(const std::vector<Token>& plies) {
    if (plies.empty()) return "A00";
    std::vector<Token> red, black;
    // first is red's opening file, or '0' when the first token is not four characters. Example:
    // "C8.5" opens on file 8, so every ply of both sides is mirrored and red's first move becomes
    // "C2.5", a central cannon.
    const char first = plies[0].size() == 4 ? plies[0][1] : '0';
    const bool mirrored = first >= '6' && first <= '9';
    for (size_t i = 0; i < plies.size(); ++i)
        (i % 2 == 0 ? red : black).push_back(mirrored ? Mirror(plies[i]) : plies[i]);
    const Game g{Side(std::move(red)), Side(std::move(black))};
    const Token& r1 = g.r[1];
    // Eight first moves name their code at once, and six lead to family functions. Any other first
    // move, including unreadable tokens, gives A00.
    if (r1 == "A4+5") return "A01";
    if (r1 == "H2+1") return "A02";
    if (r1 == "C2.1") return "A03";
    if (r1 == "C2+2") return "A04";
    if (r1 == "C2+4") return "A05";
    if (r1 == "C2.3") return "A06";
    if (r1 == "C2.7") return "A07";
    if (r1 == "P1+1") return "A08";
    if (r1 == "E3+5") return ElephantOpening(g);
    if (r1 == "H2+3") return HorseOpening(g);
    if (r1 == "C2.4") return PalaceCornerCannon(g);
    if (r1 == "C2.6") return CrossPalaceCannon(g);
    if (r1 == "C2.5") return CentralCannon(g);
    if (r1 == "P3+1") return PawnOpening(g);
    return "A00";
}

// The plies of a text: blanks separate texts or are left out; otherwise every four characters
// make one text.
std::vector<Token> SplitPlies(std::string_view text) {
    std::vector<Token> plies;
    std::string compact;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
    // Example: " C2.5 H8+7\nH2+3 " compacts to "C2.5H8+7H2+3" and gives three plies. Because
    // blanks are removed before cutting, a text of any other length shifts every later ply. A
    // leftover of fewer than four characters is dropped, and reading stops at 20 plies.
    for (size_t at = 0; at + 4 <= compact.size() && plies.size() < kCountedPlies; at += 4)
        plies.push_back(Normalise(std::string_view(compact).substr(at, 4)));
    return plies;
}

const EccoName* FindName(std::string_view code) {
    // Linear search; nullptr when the code is not in the table, which leaves the result's names at
    // their defaults.
    for (int i = 0; i < kEccoNameCount; ++i)
        if (code == kEccoNames[i].code) return &kEccoNames[i];
    return nullptr;
}

}  // namespace

EccoResult ClassifyWxf(std::string_view wxfTexts) {
    // Every path through Classify returns a three-character string literal, "A00" at the least, so
    // result.code is always set.
    const char* code = Classify(SplitPlies(wxfTexts));
    EccoResult result;
    result.code = code;
    if (const EccoName* name = FindName(code)) {
        result.opening = name->opening;
        result.variation = name->variation;
    }
    return result;
}

void EccoInitOpenVar(int32_t) {}

uint32_t EccoIndex(const char* wxfTexts) {
    const EccoResult result = ClassifyWxf(wxfTexts ? std::string_view(wxfTexts) : std::string_view());
    // Packs the three code characters into the low 24 bits, first character lowest. Example: "C20"
    // gives 0x43 | 0x32 << 8 | 0x30 << 16 = 0x303243. A null wxfTexts is read as empty text and
    // gives "A00".
    return static_cast<uint8_t>(result.code[0]) | static_cast<uint8_t>(result.code[1]) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(result.code[2])) << 16;
}

namespace {

// GBK forms of the names, made once and kept for the life of the program.
struct GbkNames {
    std::map<std::string, std::pair<std::string, std::string>> byCode;
    GbkNames() {
        for (int i = 0; i < kEccoNameCount; ++i)
            byCode[kEccoNames[i].code] = {Utf8ToGbk(kEccoNames[i].opening), Utf8ToGbk(kEccoNames[i].variation)};
    }
};

const std::pair<std::string, std::string>* GbkNamesOf(uint32_t index) {
    // Built on the first call from either name function. The map lives until program exit, so the
    // c_str pointers handed out stay valid.
    static const GbkNames names;
    // Reverses EccoIndex by taking one character from each of the three low bytes.
    const std::string code{static_cast<char>(index & 0xFF), static_cast<char>((index >> 8) & 0xFF),
                           static_cast<char>((index >> 16) & 0xFF)};
    const auto it = names.byCode.find(code);
    return it == names.byCode.end() ? nullptr : &it->second;
}

}  // namespace

const char* EccoOpening(uint32_t index) {
    const auto* names = GbkNamesOf(index);
    // Returns "" for an index whose code is not in the table.
    return names ? names->first.c_str() : "";
}

const char* EccoVariation(uint32_t index) {
    const auto* names = GbkNamesOf(index);
    // Like EccoOpening, but returns the variation name; "" when the code is unknown.
    return names ? names->second.c_str() : "";
}

}  // namespace desk
