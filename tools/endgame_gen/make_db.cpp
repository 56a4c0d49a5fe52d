// make_endgame_db: turns the collection's source text into the endgame database the program
// reads. Every problem is checked through our rules first; a problem that does not replay to a
// red win stops the build with its line number. The database is written to a temporary file
// next to the target and renamed over it only when complete.
//   make_endgame_db SOURCE.txt 残局大全.db
#include <filesystem>
#include <iostream>
#include <set>

#include "booktable/sqlite.h"
#include "core/rules.h"
#include "endgame_text.h"
#include "training/endgame_db.h"
#include "training/text_cipher.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_endgame_db SOURCE DATABASE\n";
        return 2;
    }
    desk::CchessInit(0);
    std::vector<endgame::Problem> problems;
    std::string error;
    if (!endgame::ReadProblems(argv[1], problems, error)) {
        std::cerr << (error.empty() ? std::string("cannot read ") + argv[1] : error) << "\n";
        return 1;
    }
    std::set<std::string> keys;
    for (const auto& p : problems) {
        const auto replay = endgame::CheckSolution(p.fen, p.moves);
        std::string fault;
        if (!replay.legalStart) fault = "illegal position: " + replay.error;
        else if (!replay.allLegal) fault = replay.error;
        else if (p.result == 1 && !replay.endsInRedWin) fault = "the solution does not end in a red win";
        else if (replay.plies != p.plies) fault = "the solution has " + std::to_string(replay.plies) + " plies";
        else if (!keys.insert(endgame::PositionKey(p.fen)).second) fault = "the position (or its mirror) is already in";
        if (!fault.empty()) {
            std::cerr << argv[1] << ":" << p.line << ": " << fault << "\n";
            return 1;
        }
    }

    const std::filesystem::path target = std::filesystem::path(argv[2]);
    std::filesystem::path temp = target;
    temp += ".tmp";
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    try {
        booktable::Database db(temp.string(), booktable::Database::Mode::Create);
        db.Execute(
            "create table 提库 (ID integer primary key, FEN text, 着法 text, 结果 integer, 出处 text, 步数 integer);"
            "create table 分类 (分类 text);"
            "begin;");
        {
            auto insert = db.Prepare("insert into 提库 (ID, FEN, 着法, 结果, 出处, 步数) values (?, ?, ?, ?, ?, ?)");
            std::int64_t id = 0;
            for (const auto& p : problems) {
                insert.Reset();
                insert.Bind(1, ++id);
                // Placement and side only: the FEN search enciphers that part of what it is
                // given, and the cipher matches whole three-byte groups, so a stored tail
                // (" - - 0 1") would keep a full FEN from finding its own row.
                insert.Bind(2, desk::TextCipherEncode(desk::FenSearchPart(p.fen), desk::FenFieldKey));
                insert.Bind(3, desk::TextCipherEncode(p.moves, desk::MovesFieldKey));
                insert.Bind(4, std::int64_t{p.result});
                insert.Bind(5, p.source);
                insert.Bind(6, std::int64_t{p.plies});
                insert.Run();
            }
            auto category = db.Prepare("insert into 分类 (分类) values (?)");
            std::vector<std::string> words = endgame::CategoryWords();
            words.emplace_back(endgame::SectionPrefix.substr(0, endgame::SectionPrefix.size() - 1));
            for (const auto& word : words) {
                bool used = false;
                for (const auto& p : problems) used = used || p.source.find(word) != std::string::npos;
                if (!used) continue;
                category.Reset();
                category.Bind(1, word);
                category.Run();
            }
        }
        db.Execute("commit;");
        db.Close();
    } catch (const booktable::SqliteError& e) {
        std::cerr << temp.string() << ": " << e.message() << "\n";
        std::filesystem::remove(temp, ec);
        return 1;
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::cerr << "cannot replace " << target.string() << ": " << ec.message() << "\n";
        return 1;
    }
    std::cout << problems.size() << " problems written to " << target.string() << "\n";
    return 0;
}
