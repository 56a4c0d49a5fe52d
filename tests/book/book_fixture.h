/*
 * Builds small opening books for tests, one row at a time, in either the ten-column or the
 * linked-text layout, and turns a book file back into text so two books can be compared. BookMaker
 * creates the file and its tables when it is constructed, and each Add writes one row in the form
 * its layout stores. Board and M turn FEN and ICCS text into the rules engine's types, which the
 * rows use for their keys and moves. Tests let the maker go out of scope before a reader opens the
 * same file.
 */
#pragma once
// Small books made row by row in both layouts, and a dump of a book for comparisons.
#include <memory>
#include <string>

#include "booktable/booktable.h"
#include "core/rules.h"

namespace bookfix {

inline constexpr const char* kStartFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// Returns the board on the heap, so callers hold it by pointer and pass *board wherever a
// RulesBoard reference is wanted.
inline std::unique_ptr<desk::RulesBoard> Board(const std::string& fen) {
    auto board = std::make_unique<desk::RulesBoard>();
    desk::CchessFen2Board(*board, fen);
    return board;
}

inline desk::Move M(const char* iccs) { return desk::IccsToMove(iccs); }

struct Row {
    desk::Move move = 0;
    int score = 0, win = 0, draw = 0, loss = 0;
    std::string memo;
};

// A new book file in the layout; in the linked-text layout each distinct memo becomes an ltext
// row.
class BookMaker {
public:
    BookMaker(const std::string& path, booktable::Layout layout)
        : db_(path, booktable::Database::Mode::Create), layout_(layout) {
        if (layout == booktable::Layout::TenColumn) booktable::PrepareTenColumnBook(db_);
        else booktable::CreateLinkedTextBook(db_);
    }
    // A row under the given key exactly as the layout stores it.
    void Add(uint64_t key, const Row& row) {
        if (layout_ == booktable::Layout::TenColumn) {
            // The ten-column layout keeps the move with its two low bytes exchanged, so 0xA4A7 is
            // stored as 0xA7A4.
            const int64_t swapped = (row.move >> 8) | ((row.move & 0xFF) << 8);
            auto st = db_.Prepare(booktable::kTenColumnInsert);
            st.Bind(1, booktable::KeyText(key, layout_))
                .Bind(2, swapped)
                .Bind(3, int64_t{row.score})
                .Bind(4, int64_t{row.win})
                .Bind(5, int64_t{row.draw})
                .Bind(6, int64_t{row.loss})
                .Bind(7, int64_t{1})
                .Bind(8, row.memo);
            st.Run();
        } else {
            // Equal memos share one ltext row. The id of an existing text is reused, and only an
            // unseen memo adds a row, the empty memo included.
            auto find = db_.Prepare("select id from ltext where lma=?1");
            find.Bind(1, row.memo);
            int64_t textId;
            if (find.Step()) {
                textId = find.Int(0);
            } else {
                auto add = db_.Prepare("insert into ltext(lma) values (?1)");
                add.Bind(1, row.memo);
                add.Run();
                textId = db_.LastInsertRowId();
            }
            AddLinked(key, row, textId);
        }
    }
    // Public so that a test can link a row to a text id that no ltext row has. vindex is always
    // written as 1.
    void AddLinked(uint64_t key, const Row& row, int64_t textId) {
        auto st = db_.Prepare(
            "insert into ylobk(vkey,vmove,vscore,vwin,vdraw,vlost,vvalid,vindex) values (?1,?2,?3,?4,?5,?6,?7,1)");
        st.Bind(1, booktable::LinkedKeyNumber(key))
            .Bind(2, int64_t{row.move})
            .Bind(3, int64_t{row.score})
            .Bind(4, int64_t{row.win})
            .Bind(5, int64_t{row.draw})
            .Bind(6, int64_t{row.loss})
            .Bind(7, textId);
        st.Run();
    }
    booktable::Database& db() { return db_; }

private:
    booktable::Database db_;
    booktable::Layout layout_;
};

// Every row of ylobk and ltext, in id order, as text.
inline std::string DumpBook(const std::string& path) {
    booktable::Database db(path, booktable::Database::Mode::ReadOnly);
    std::string out;
    auto rows = db.Prepare("select id,vkey,vmove,vscore,vwin,vdraw,vlost,vvalid,vindex from ylobk order by id");
    while (rows.Step()) {
        // Every column is read as an integer, nine per line, separated by commas.
        for (int c = 0; c < 9; ++c) out += std::to_string(rows.Int(c)) + (c == 8 ? "\n" : ",");
    }
    auto texts = db.Prepare("select id,lma from ltext order by id");
    while (texts.Step()) out += "T" + std::to_string(texts.Int(0)) + "=" + texts.Text(1) + "\n";
    return out;
}

}  // namespace bookfix
