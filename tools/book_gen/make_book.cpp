// make_book: turns the opening tree (opening_tree.txt, written by book_gen.py) into the default
// book 鹤溪开局库.OBK in the layout the program's book builder writes. Every line is replayed
// through our rules first: a move that is not legal in its position, a position met twice, or a
// book with fewer rows than asked stops the build with the line number. The book is written to a
// temporary file next to the target and renamed over it only when complete.
//   make_book TREE.txt BOOK.OBK [--min-rows N]
//
// Rows: the position before the move (its key), the move, and the counts of games the engine's
// score predicts. A position stands for the games of the move that leads to it (10000 at the
// start); its moves share them by their scores (a softmax with a 60 cp scale, at least one game
// each); each move's games split into wins, draws and losses by the expected result of its score
// (logistic, 400 cp scale) with a draw share that shrinks as the score grows. vscore is wins minus
// losses, as the builder scores a record (win weight 1, draw 0, loss 1); vindex is the ply.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "booktable/booktable.h"
#include "booktable/sqlite.h"
#include "core/rules.h"

namespace {

constexpr const char* kStartFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";
constexpr const char* kDescription = "鹤溪开局库_fairy-stockfish";
constexpr double kRootGames = 10000;

struct Line {
    int number = 0;
    std::vector<std::string> path;
    std::vector<std::pair<std::string, int>> moves;
};

bool Legal(const desk::RulesBoard& board, desk::Move move) {
    desk::Move buffer[desk::kMaxLegalMoves];
    const int n = desk::CchessGenMoves(board, buffer);
    return std::find(buffer, buffer + n, move) != buffer + n;
}

// The games of each move, in the order given.
std::vector<double> Shares(const std::vector<std::pair<std::string, int>>& moves, double games) {
    const int best = moves.front().second;
    std::vector<double> weights;
    double sum = 0;
    for (const auto& m : moves) {
        weights.push_back(std::exp((m.second - best) / 60.0));
        sum += weights.back();
    }
    for (double& w : weights) w = std::max(1.0, std::round(games * w / sum));
    return weights;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--min-rows")) {
        std::cerr << "usage: make_book TREE.txt BOOK.OBK [--min-rows N]\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::filesystem::path target = std::filesystem::u8path(argv[2]);
    const long minRows = argc == 5 ? std::stol(argv[4]) : 0;
    desk::CchessInit(0);

    std::ifstream in(source);
    if (!in) {
        std::cerr << "cannot read " << source << "\n";
        return 1;
    }
    std::vector<Line> lines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (text.empty() || text[0] == '#') continue;
        const size_t bar = text.find('|');
        if (bar == std::string::npos) {
            std::cerr << source << ":" << number << ": no '|'\n";
            return 1;
        }
        Line line;
        line.number = number;
        std::istringstream left(text.substr(0, bar)), right(text.substr(bar + 1));
        for (std::string m; left >> m;)
            if (m != "-") line.path.push_back(m);
        std::string m;
        int score = 0;
        while (right >> m >> score) line.moves.emplace_back(m, score);
        if (line.moves.empty()) {
            std::cerr << source << ":" << number << ": no moves\n";
            return 1;
        }
        lines.push_back(std::move(line));
    }

    // The games that reach each position: those of the move leading to it.
    std::map<std::string, double> gamesOfLine;  // path text -> games
    std::set<uint64_t> keys;
    const std::filesystem::path temporary = target.string() + ".part";
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    long rows = 0;
    try {
        booktable::Database db(temporary.string(), booktable::Database::Mode::Create);
        booktable::CreateLinkedTextBook(db);
        db.Prepare("insert into ltext(lma) values (?)").Bind(1, kDescription).Run();
        booktable::Transaction transaction(db);
        auto insert =
            db.Prepare("insert into ylobk(vkey,vmove,vscore,vwin,vdraw,vlost,vvalid,vindex) values (?,?,?,?,?,?,1,?)");
        for (const Line& line : lines) {
            auto fail = [&](const std::string& why) {
                std::cerr << source << ":" << line.number << ": " << why << "\n";
                return 1;
            };
            desk::RulesBoard board{};
            desk::CchessFen2Board(board, kStartFen);
            std::string pathText;
            for (const std::string& m : line.path) {
                const desk::Move move = desk::IccsToMove(m);
                if (move == 0 || !Legal(board, move)) return fail("the move " + m + " of the line is not legal");
                desk::CchessReplayMove(board, move);
                desk::CchessSetIrrev(board);
                pathText += (pathText.empty() ? "" : " ") + m;
            }
            const uint64_t key = booktable::PositionKey(board);
            const uint64_t mirrored = booktable::PositionKey(board, true);
            if (keys.count(key) || (mirrored != key && keys.count(mirrored)))
                return fail("the position (or its mirror) is already in the book");
            keys.insert(key);
            double games = kRootGames;
            if (!line.path.empty()) {
                const auto it = gamesOfLine.find(pathText);
                // A line reached only through a transposition or a mirror: a small share.
                games = it != gamesOfLine.end() ? it->second : 20;
            }
            games = std::max(games, 20.0);
            // In a position that is its own mirror image (the start) the book finds every row
            // under both keys: of a move and its mirror only the first is written.
            std::vector<std::pair<std::string, int>> moves;
            std::set<desk::Move> written;
            for (const auto& [m, score] : line.moves) {
                const desk::Move move = desk::IccsToMove(m);
                if (move == 0 || !Legal(board, move)) return fail("the book move " + m + " is not legal");
                if (!written.insert(move).second) return fail("the book move " + m + " is there twice");
                if (mirrored == key && move != desk::MirrorMove(move) && written.count(desk::MirrorMove(move)))
                    continue;
                moves.emplace_back(m, score);
            }
            const std::vector<double> shares = Shares(moves, games);
            for (size_t i = 0; i < moves.size(); ++i) {
                const auto& [m, score] = moves[i];
                const desk::Move move = desk::IccsToMove(m);
                const double n = shares[i];
                const double expected = 1.0 / (1.0 + std::pow(10.0, -score / 400.0));
                const double drawShare = 0.45 * std::exp(-std::abs(score) / 250.0);
                const long draw = std::lround(n * drawShare);
                const double drawn = static_cast<double>(draw);
                long win = std::lround(std::clamp(n * expected - drawn / 2.0, 0.0, n - drawn));
                const long loss = std::max(0L, std::lround(n) - win - draw);
                insert.Reset();
                insert.Bind(1, booktable::LinkedKeyNumber(key))
                    .Bind(2, static_cast<int64_t>(move))
                    .Bind(3, static_cast<int64_t>(win - loss))
                    .Bind(4, static_cast<int64_t>(win))
                    .Bind(5, static_cast<int64_t>(draw))
                    .Bind(6, static_cast<int64_t>(loss))
                    .Bind(7, static_cast<int64_t>(line.path.size() + 1))
                    .Run();
                ++rows;
                gamesOfLine[pathText + (pathText.empty() ? "" : " ") + m] = n;
            }
        }
        insert.Finalize();
        transaction.Commit();
        db.Close();
    } catch (const std::exception& e) {
        std::filesystem::remove(temporary, ignored);
        std::cerr << "cannot write the book: " << e.what() << "\n";
        return 1;
    }
    if (rows < minRows) {
        std::filesystem::remove(temporary, ignored);
        std::cerr << source << ": " << rows << " book rows, fewer than " << minRows << "\n";
        return 1;
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::cerr << "cannot write " << target.string() << ": " << error.message() << "\n";
        return 1;
    }
    std::cout << rows << " book rows from " << lines.size() << " positions\n";
    return 0;
}
