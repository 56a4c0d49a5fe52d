// The 残局大全 tile of the start page leads to the collection panel, filled from the database of
// the program folder.
#include <filesystem>

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include "app/game_session.h"
#include "testdata.h"
#include "training/endgame_db.h"
#include "ui/endgame_browser.h"
#include "ui/main_window.h"

namespace fs = std::filesystem;
using namespace desk;
using namespace desk::ui;

// Skips when the program folder lacks the endgame database or the board artwork. The picture and
// sound folders and the database are then copied into a scratch folder, so the window starts from
// there.
TEST(EndgameTile, TheTileShowsTheCollectionPanelWithItsCategories) {
    const fs::path from = testsupport::ProgramDir();
    const fs::path database = from / std::string(EndgameDatabaseFileName);
    if (!fs::exists(database)) GTEST_SKIP() << "the build made no " << database;
    if (!fs::exists(from / "图像" / "棋盘" / "WOOD2.3DA.PNG")) GTEST_SKIP() << "no artwork in " << from;
    testsupport::ScratchDir folder;
    for (const char* data : {"图像", "音效"}) fs::copy(from / data, folder / data, fs::copy_options::recursive);
    fs::copy_file(database, folder / std::string(EndgameDatabaseFileName));

    MainWindow window(folder.path(), false);
    // The start-up must reach Running before a start tile can be chosen.
    ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
    window.show();
    // Tile 5 switches to EndgameCollection. Its browser must be visible, list at least 12
    // categories, and carry the 棋局列表 caption.
    window.ChooseStartTile(5);
    EXPECT_EQ(window.session().playMode, PlayMode::EndgameCollection);
    EndgameBrowser& browser = window.endgameBrowser();
    EXPECT_TRUE(browser.isVisible());
    EXPECT_GE(browser.categoryList()->count(), 12);
    EXPECT_EQ(browser.caption()->text(), QStringLiteral("棋局列表"));
    window.Shutdown();
}
