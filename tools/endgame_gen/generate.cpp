// endgame_gen: makes the source text of the endgame collection with a UCI xiangqi engine
// (fairy-stockfish) and our own rules. Run by hand; see README.md next to this file.
//
// For every candidate it sets up a legal position of a material class with red to move, asks the
// engine for a forced mate, replays the engine's line (red's mating moves and black's longest
// resistance) through our rules and keeps the candidate only when every move is legal, the last
// position is mate and the length agrees with the mate distance the engine proved. Kept
// problems are appended to the output at once, so a run can be stopped at any time and
// resumed later: the problems already in the file count towards the targets and are never
// generated twice (a position and its mirror image count as the same).
//
// Long solutions are rare among random positions, so part of the candidates are made from
// problems already found: one piece of a long problem is moved to another point (a local
// search that climbs towards longer mates).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/rules.h"
#include "endgame_text.h"

namespace {

using desk::Move;
using desk::RulesBoard;

// ---- The engine over pipes ----

class Engine {
public:
    explicit Engine(const std::string& path) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
        Send("uci");
        WaitFor("uciok");
        Send("setoption name UCI_Variant value xiangqi");
        Send("setoption name Threads value 1");
        Send("setoption name Hash value 64");
        Sync();
    }
    ~Engine() {
        Send("quit");
        fclose(to_);
        fclose(from_);
        waitpid(pid_, nullptr, 0);
    }
    void Send(const std::string& line) {
        fprintf(to_, "%s\n", line.c_str());
        fflush(to_);
    }
    std::string Line() {
        std::string s;
        int c;
        while ((c = fgetc(from_)) != EOF && c != '\n') s += static_cast<char>(c);
        if (c == EOF && s.empty()) throw std::runtime_error("engine ended");
        return s;
    }
    void WaitFor(const std::string& word) {
        while (Line().rfind(word, 0) != 0) {}
    }
    void Sync() {
        Send("isready");
        WaitFor("readyok");
    }

    struct Answer {
        int mate = 0;  // moves to mate for the side to move; 0 none found
        std::vector<std::string> pv;
    };
    // Searches the position until a mate within maxMoves moves is found or the node budget ends.
    Answer Search(const std::string& fen, int maxMoves, long nodes, const std::vector<std::string>& played = {}) {
        Send("ucinewgame");
        std::string position = "position fen " + fen;
        if (!played.empty()) {
            position += " moves";
            for (const auto& m : played) position += " " + m;
        }
        Send(position);
        Send("go mate " + std::to_string(maxMoves) + " nodes " + std::to_string(nodes));
        Answer answer;
        for (;;) {
            std::string line = Line();
            if (line.rfind("bestmove", 0) == 0) break;
            if (line.rfind("info", 0) != 0) continue;
            std::istringstream words(line);
            std::string w;
            int mate = 0;
            bool lower = false;
            std::vector<std::string> pv;
            bool inPv = false;
            bool hasScore = false;
            while (words >> w) {
                if (inPv) {
                    pv.push_back(w);
                } else if (w == "mate") {
                    words >> mate;
                    hasScore = true;
                } else if (w == "cp") {
                    int cp;
                    words >> cp;
                    hasScore = true;
                } else if (w == "lowerbound" || w == "upperbound") {
                    lower = true;
                } else if (w == "pv") {
                    inPv = true;
                }
            }
            if (!hasScore || lower || pv.empty()) continue;
            answer.mate = mate;
            answer.pv = pv;
        }
        return answer;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// Engine coordinates ("h3e3", ranks 1..10) to our move code; 0 when malformed.
Move EngineMove(const std::string& text) {
    size_t i = 0;
    auto square = [&](std::string& out) {
        if (i >= text.size() || text[i] < 'a' || text[i] > 'i') return false;
        char file = text[i++];
        int rank = 0;
        size_t start = i;
        while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) rank = rank * 10 + (text[i++] - '0');
        if (i == start || rank < 1 || rank > 10) return false;
        out += file;
        out += static_cast<char>('0' + rank - 1);
        return true;
    };
    std::string iccs;
    if (!square(iccs) || !square(iccs) || i != text.size()) return 0;
    return desk::IccsToMove(iccs);
}

// ---- Positions ----

struct Board {
    std::array<std::array<char, 9>, 10> at{};  // at[rank][file], rank 0 is red's back rank
    Board() {
        for (auto& r : at) r.fill('.');
    }
    std::string Fen() const {
        std::string fen;
        for (int r = 9; r >= 0; --r) {
            int empty = 0;
            for (int f = 0; f < 9; ++f) {
                if (at[r][f] == '.') {
                    ++empty;
                    continue;
                }
                if (empty) fen += std::to_string(empty);
                empty = 0;
                fen += at[r][f];
            }
            if (empty) fen += std::to_string(empty);
            if (r) fen += '/';
        }
        return fen + " w - - 0 1";
    }
};

// The points a piece may stand on, by its FEN letter.
bool PointAllowed(char piece, int rank, int file) {
    const bool red = isupper(static_cast<unsigned char>(piece));
    const int r = red ? rank : 9 - rank;  // rank seen from the piece's own side
    switch (tolower(piece)) {
    case 'k': return r <= 2 && file >= 3 && file <= 5;
    case 'a': return (r == 0 || r == 2) ? (file == 3 || file == 5) : (r == 1 && file == 4);
    case 'b':
        return ((r == 0 || r == 4) && (file == 2 || file == 6)) || (r == 2 && (file == 0 || file == 4 || file == 8));
    case 'p': return r >= 5 || ((r == 3 || r == 4) && file % 2 == 0);
    default: return true;
    }
}

struct Material {
    const char* category;
    std::string attackers;   // red pieces besides king, advisors and elephants
    int maxDefenders;        // black advisors and elephants
    std::string extraBlack;  // black pieces that may also stand (each with even chance)
};

const std::vector<Material>& Classes() {
    static const std::vector<Material> classes = {
        {"单车类", "R", 4, "p"},   {"单马类", "N", 1, ""},    {"单炮类", "C", 2, ""},   {"多兵类", "PP", 2, "P"},
        {"车马类", "RN", 4, "pp"}, {"车炮类", "RC", 4, "pp"}, {"马炮类", "NC", 3, "p"}, {"双车类", "RR", 4, "rp"},
        {"车兵类", "RP", 4, "p"},  {"马兵类", "NP", 2, "p"},  {"炮兵类", "CP", 2, "p"}, {"综合类", "*", 4, "*"},
    };
    return classes;
}

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // A legal position of the class with red to move; neither king in check.
    std::optional<std::string> Random(const Material& m) {
        for (int tries = 0; tries < 200; ++tries) {
            Board b;
            Place(b, 'K');
            Place(b, 'k');
            std::string attackers = m.attackers;
            if (attackers == "*") {
                static const std::string pool = "RNCP";
                attackers = {pool[Rand(4)], pool[Rand(4)], pool[Rand(4)]};
            }
            for (char c : attackers) Place(b, c);
            const int redGuards = Rand(5);
            for (int i = 0; i < redGuards; ++i) Place(b, i % 2 ? 'B' : 'A');
            const int defenders = m.maxDefenders ? Rand(m.maxDefenders + 1) : 0;
            for (int i = 0; i < defenders; ++i) Place(b, i % 2 ? 'b' : 'a');
            std::string extra = m.extraBlack;
            if (extra == "*") extra = std::string(1, "rnc"[Rand(3)]) + "p";
            for (char c : extra) {
                if (Rand(2)) Place(b, c == 'P' ? 'P' : c);
            }
            std::string fen = b.Fen();
            if (Legal(fen)) return fen;
        }
        return std::nullopt;
    }

    // The position with one piece (not a king) moved to another allowed point, or a piece of the
    // defence added or taken away.
    std::optional<std::string> Neighbour(const std::string& fen) {
        Board b = Parse(fen);
        for (int tries = 0; tries < 100; ++tries) {
            Board c = b;
            std::vector<std::pair<int, int>> pieces;
            for (int r = 0; r < 10; ++r)
                for (int f = 0; f < 9; ++f)
                    if (c.at[r][f] != '.') pieces.push_back({r, f});
            auto [r, f] = pieces[Rand(static_cast<int>(pieces.size()))];
            const char piece = c.at[r][f];
            const int action = Rand(10);
            if (action == 0 && tolower(piece) != 'k') {
                c.at[r][f] = '.';  // take it away
            } else if (action == 1) {
                Place(c, "abab"[Rand(4)]);  // one more defender
            } else {
                c.at[r][f] = '.';
                Place(c, piece);
            }
            std::string out = c.Fen();
            if (out != fen && Legal(out)) return out;
        }
        return std::nullopt;
    }

    static Board Parse(const std::string& fen) {
        Board b;
        int r = 9, f = 0;
        for (char ch : fen) {
            if (ch == ' ') break;
            if (ch == '/') {
                --r;
                f = 0;
            } else if (isdigit(static_cast<unsigned char>(ch))) {
                f += ch - '0';
            } else if (r >= 0 && f < 9) {
                b.at[r][f++] = ch;
            }
        }
        return b;
    }

    static bool Legal(const std::string& fen) { return endgame::LegalStart(fen); }

    int Rand(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    void Place(Board& b, char piece) {
        for (int tries = 0; tries < 200; ++tries) {
            const int r = Rand(10), f = Rand(9);
            if (b.at[r][f] != '.' || !PointAllowed(piece, r, f)) continue;
            b.at[r][f] = piece;
            return;
        }
    }

    std::mt19937 rng_;
};

// Replays the engine's line through our rules. The moves in ICCS form and true when every move
// is legal, the last one mates and nothing earlier ended the game.
std::optional<std::vector<Move>> Verify(const std::string& fen, const std::vector<std::string>& pv) {
    RulesBoard board{};
    desk::CchessFen2Board(board, fen);
    desk::CchessSetIrrev(board);
    std::vector<Move> moves;
    for (size_t i = 0; i < pv.size(); ++i) {
        const Move m = EngineMove(pv[i]);
        uint32_t status = 0;
        if (m == 0 || !desk::CchessTryMove(board, status, m)) return std::nullopt;
        desk::CchessSetIrrev(board);
        moves.push_back(m);
        if (status & (desk::kStatusMate | desk::kStatusRepetition | desk::kStatusNaturalDraw)) {
            if ((status & desk::kStatusMate) && i + 1 == pv.size() && (i % 2) == 0) return moves;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Gives the level-challenge sections their problems: the problems sorted by length are cut into
// 18 windows, narrow ones at the long end, so that the difficulty rises along the roster; each
// opponent gets up to 20 problems spread evenly over its window. Section entries from an earlier
// run are replaced, and the category entries are numbered again in file order. The file is
// rewritten through a temporary file.
int AssignSections(const std::string& path) {
    std::vector<endgame::Problem> problems;
    std::string error;
    if (!endgame::ReadProblems(path, problems, error)) {
        std::cerr << (error.empty() ? "cannot read " + path : error) << "\n";
        return 1;
    }
    for (auto& p : problems) {
        std::string kept;
        size_t start = 0;
        for (;;) {
            const size_t bar = p.source.find('|', start);
            const std::string part = p.source.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (part.rfind(endgame::SectionPrefix, 0) != 0) kept += (kept.empty() ? "" : "|") + part;
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        p.source = kept;
    }
    // The category entries numbered again in file order.
    std::map<std::string, int> numbers;
    for (auto& p : problems) {
        const std::string category = endgame::CategoryOf(p.source);
        if (category.empty()) continue;
        const size_t bar = p.source.find('|');
        p.source = endgame::DefaultSource(category, ++numbers[category], p.plies) +
                   (bar == std::string::npos ? std::string() : p.source.substr(bar));
    }
    std::vector<size_t> order(problems.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return problems[a].plies < problems[b].plies; });
    const auto& labels = endgame::OpponentLabels();
    const double n = static_cast<double>(order.size());
    for (size_t g = 0; g < labels.size(); ++g) {
        const auto edge = [&](size_t k) { return static_cast<size_t>(n * std::pow(k / 18.0, 0.6)); };
        const size_t lo = edge(g), hi = std::max(edge(g + 1), lo + 1);
        const size_t size = std::min(hi, order.size()) - lo;
        const size_t take = std::min<size_t>(20, size);
        for (size_t k = 0; k < take; ++k) {
            auto& p = problems[order[lo + k * size / take]];
            p.source += "|" + std::string(endgame::SectionPrefix) + labels[g] + "第" + std::to_string(k + 1) + "题";
        }
    }
    std::string text;
    {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line) && (line.empty() || line[0] == '#')) text += line + "\n";
    }
    for (const auto& p : problems) text += endgame::FormatProblem(p) + "\n";
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::cerr << "cannot write " << temp << "\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::cerr << "cannot replace " << path << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--sections") {
        desk::CchessInit(0);
        return AssignSections(argv[2]);
    }
    std::string enginePath = "/usr/games/fairy-stockfish";
    std::string outPath;
    int minutes = 60;
    int target = 1400;
    unsigned seed = static_cast<unsigned>(time(nullptr));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--engine") enginePath = argv[i + 1];
        else if (key == "--out") outPath = argv[i + 1];
        else if (key == "--minutes") minutes = std::stoi(argv[i + 1]);
        else if (key == "--target") target = std::stoi(argv[i + 1]);
        else if (key == "--seed") seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
    }
    if (outPath.empty()) {
        std::cerr << "usage: endgame_gen --out FILE [--minutes M] [--target N] [--seed S] [--engine PATH]\n"
                     "       endgame_gen --sections FILE\n";
        return 2;
    }
    desk::CchessInit(0);

    const auto& classes = Classes();
    // What the file holds already.
    std::vector<endgame::Problem> have;
    std::string error;
    if (!endgame::ReadProblems(outPath, have, error) && !error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    std::set<std::string> seen;
    std::map<int, int> perLength;
    std::map<std::string, int> perClass;
    std::vector<std::pair<int, std::string>> longPool;  // (plies, fen) of the longer problems
    for (const auto& p : have) {
        seen.insert(endgame::PositionKey(p.fen));
        ++perLength[p.plies];
        ++perClass[endgame::CategoryOf(p.source)];
        if (p.plies >= 7) longPool.push_back({p.plies, p.fen});
    }
    std::ofstream out(outPath, std::ios::app);
    if (!out) {
        std::cerr << "cannot open " << outPath << "\n";
        return 1;
    }

    // Targets: enough of every length for the ladder and the sections, no flood of short mates.
    auto lengthWanted = [&](int plies) {
        if (plies > 61) return false;
        const int cap = plies <= 9 ? 110 : plies <= 19 ? 90 : 60;
        return perLength[plies] < cap;
    };
    auto longestWanted = [&]() {
        for (int plies = 31; plies >= 1; plies -= 2)
            if (perLength[plies] < 6) return plies;
        return 0;
    };

    // No class more than about one and a half times its share.
    const int classCap = std::max(20, target * 3 / (2 * static_cast<int>(classes.size())));
    Engine engine(enginePath);
    Generator gen(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(minutes);
    long candidates = 0, kept = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        ++candidates;
        std::string fen;
        std::string category;
        const int wanted = longestWanted();
        if (static_cast<int>(seen.size()) >= target && wanted == 0) break;
        bool climbing = !longPool.empty() && wanted >= 9 && gen.Rand(100) < 35;
        long nodes = 60000;
        if (climbing) {
            // Prefer the longest problems found so far as starting points.
            // Only classes that are not full yet, so that one class does not take over.
            std::vector<std::pair<int, std::string>> open;
            for (const auto& entry : longPool)
                if (perClass[endgame::MaterialCategory(entry.second)] < classCap) open.push_back(entry);
            if (open.empty()) continue;
            std::sort(open.begin(), open.end(), std::greater<>());
            const int top = std::min<int>(static_cast<int>(open.size()), 12);
            const auto& base = open[gen.Rand(top)].second;
            auto next = gen.Neighbour(base);
            if (!next) continue;
            fen = *next;
            category = endgame::MaterialCategory(fen);
            nodes = 250000;
        } else {
            // The class with the fewest problems so far.
            const Material* m = &classes[0];
            for (const auto& c : classes)
                if (perClass[c.category] < perClass[m->category]) m = &c;
            if (gen.Rand(2) == 0) m = &classes[gen.Rand(static_cast<int>(classes.size()))];
            auto next = gen.Random(*m);
            if (!next) continue;
            fen = *next;
            category = endgame::MaterialCategory(fen);
        }
        if (category.empty() || perClass[category] >= classCap || seen.count(endgame::PositionKey(fen))) continue;
        const auto answer = engine.Search(fen, 30, nodes);
        if (answer.mate <= 0) continue;
        const int plies = 2 * answer.mate - 1;
        if (!lengthWanted(plies)) continue;
        std::vector<std::string> line = answer.pv;
        // A line cut short by the search is played on from where it stops.
        for (int round = 0; round < 40 && static_cast<int>(line.size()) < plies; ++round) {
            // Red to move after an even number of plies, black after an odd one; either way the
            // engine must still see red mating in the remaining moves.
            const int left = plies - static_cast<int>(line.size());
            const auto more = engine.Search(fen, 30, nodes, line);
            const int expect = line.size() % 2 == 0 ? (left + 1) / 2 : -(left / 2);
            if (more.pv.empty() || more.mate != expect) break;
            line.insert(line.end(), more.pv.begin(), more.pv.end());
        }
        if (static_cast<int>(line.size()) != plies) continue;
        const auto moves = Verify(fen, line);
        if (!moves) continue;
        const std::string moveText = endgame::MoveListText(fen, *moves);
        if (moveText.empty()) continue;
        seen.insert(endgame::PositionKey(fen));
        ++perLength[plies];
        const int number = ++perClass[category];
        endgame::Problem p;
        p.fen = fen;
        p.moves = moveText;
        p.result = 1;
        p.plies = plies;
        p.source = endgame::DefaultSource(category, number, plies);
        out << endgame::FormatProblem(p) << "\n" << std::flush;
        ++kept;
        if (plies >= 7) longPool.push_back({plies, fen});
        if (kept % 20 == 0) {
            std::cerr << "kept " << kept << " of " << candidates << " candidates; longest wanted " << longestWanted()
                      << "\n";
        }
    }
    std::cerr << "done: kept " << kept << " of " << candidates << " candidates\n";
    return 0;
}
