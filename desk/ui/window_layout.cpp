/*
 * Turns a client size and play mode into rectangles for the board, the right-column panels, the
 * analysis panel and the web strip, then MainWindow::Layout applies them, sets which panels are
 * visible, repaints them and stores the window size. The skin is loaded once into WindowSkin and
 * rescaled only when the wanted size changes; every panel gets its backdrop by cutting the part
 * under its own rectangle from that same scaled picture. WirePanels and Layout use the panel
 * pointers that BuildPanels creates.
 */
#include "ui/window_layout.h"

#include <algorithm>
#include <string>

#include <QMouseEvent>
#include <QPainter>
#include <QTextBrowser>

#include "app/desk_app.h"
#include "app/endgame_collection.h"
#include "app/engine_bridge.h"
#include "app/game_session.h"
#include "app/human_game.h"
#include "app/record_commands.h"
#include "book/book_lookup.h"
#include "engine/engine.h"
#include "ui/analysis_panel.h"
#include "ui/board_view.h"
#include "ui/challenge_panel.h"
#include "ui/comment_editor.h"
#include "ui/endgame_browser.h"
#include "ui/human_panel.h"
#include "ui/main_menu.h"
#include "ui/main_window.h"
#include "ui/move_list_panel.h"
#include "ui/paint_common.h"
#include "ui/startup.h"
#include "ui/title_panel.h"

namespace desk::ui {

namespace fs = std::filesystem;

// Fixed heights in pixels. The move list takes what the top panel leaves of the right column, so a
// taller top panel shortens it. Modes not listed, None among them, get the record-editing 260.
int TopPanelHeight(PlayMode playMode) {
    switch (playMode) {
    case PlayMode::HumanVsComputer: return 320;
    case PlayMode::StepByStep:
    case PlayMode::LevelChallenge: return 420;
    case PlayMode::RecordEditing: return 260;
    case PlayMode::EndgameCollection: return 400;
    case PlayMode::EngineDebugging: return 200;
    default: return 260;
    }
}

// Mirrors the drop in TopPanelHeight: the panel goes from 260 to 200 in engine debugging and the
// box from 175 to 115, both 60 less.
int CommentBoxHeight(PlayMode playMode) { return playMode == PlayMode::EngineDebugging ? 115 : 175; }

WindowLayout ComputeWindowLayout(QSize client, PlayMode playMode, bool startPage, bool webStripShown) {
    const int w = client.width(), h = client.height();
    WindowLayout l;
    // The start page has no right column, so the board spans the width less 3-pixel margins. A
    // shown web strip is 80 high and ends 20 above the bottom, and the board gives up those 80
    // pixels of height.
    if (startPage) {
        l.board = QRect(3, 25, w - 6, webStripShown ? h - 125 : h - 45);
        if (webStripShown) l.webStrip = QRect(20, h - 100, w - 40, 80);
        return l;
    }
    const bool debugging = playMode == PlayMode::EngineDebugging;
    // Example for an 800 x 600 client in record editing: board (3, 50, 614, 528), top panel (617,
    // 25, 180, 260), move list (617, 285, 180, 294). In engine debugging the board is 428 high to
    // leave room for the analysis panel at (3, 478, 615, 101), and the move list is (617, 225,
    // 180, 354).
    l.board = QRect(3, 50, w - 186, debugging ? h - 172 : h - 72);
    const int top = TopPanelHeight(playMode);
    l.topPanel = QRect(w - 183, 25, 180, top);
    l.moveList = QRect(w - 183, 25 + top, 180, h - 21 - (25 + top));
    if (debugging) l.analysis = QRect(3, h - 122, w - 185, 101);
    // Left at 0 in every other mode, which Layout reads as keeping the box height as it is.
    if (playMode == PlayMode::RecordEditing || playMode == PlayMode::EngineDebugging)
        l.commentBoxHeight = CommentBoxHeight(playMode);
    return l;
}

void WindowSkin::Load(const fs::path& folder) {
    // The skin is the first picture of the 皮肤 folder; without one the window paints a plain
    // backdrop.
    skin_ = QImage();
    // Cleared together with the skin so that the next Under rescales the new picture even when the
    // size is unchanged.
    scaled_ = QImage();
    const std::string name = 查找文件(folder, "");
    // No picture found: both images stay null, so Under returns null and ClientArea paints its
    // plain fill.
    if (name.empty()) return;
    QImage image(QString::fromStdString((folder / name).string()));
    // A file Qt cannot decode also leaves the skin null, which has the same result as having no
    // file.
    if (!image.isNull()) skin_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage WindowSkin::Under(QRect rect, QSize client) {
    if (skin_.isNull() || rect.isEmpty()) return {};
    // The skin covers the whole client area; a part shows the piece under it.
    const QSize cover(std::max(client.width(), rect.right() + 1), std::max(client.height(), rect.bottom() + 1));
    // The scaled picture is cached and rebuilt only when the cover size changes, for example after
    // a resize.
    if (scaled_.size() != cover) scaled_ = skin_.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled_.copy(rect);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Called after the base handling; an unset function is skipped.
    if (resized) resized();
}

void ClientArea::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // The skin piece for the dirty rectangle is drawn at that rectangle's corner, so partial
    // repaints match full ones. Without a callback or a skin, the fixed fill colour is used
    // instead.
    const QImage skin = background ? background(event->rect()) : QImage();
    if (skin.isNull()) p.fillRect(event->rect(), QColor(236, 226, 204));
    else p.drawImage(event->rect().topLeft(), skin);
}

// ---------------------------------------------------------------- the main window's client area

QWidget* MainWindow::topPanel(PlayMode playMode) const {
    // Both modes share the one title panel and None has no top panel. Every other mode takes its
    // slot in modePanels_, which is null when no panel was built for it.
    if (playMode == PlayMode::RecordEditing || playMode == PlayMode::EngineDebugging) return titlePanel_;
    if (playMode == PlayMode::None) return nullptr;
    return modePanels_[static_cast<size_t>(PlayModeIndex(playMode))];
}

void MainWindow::BuildPanels() {
    // Each panel asks for the skin under its own position in the client area, mapped from its
    // top-left corner, and takes its size from the panel.
    const ui::PanelBackground background = [this](QWidget* panel, QSize) {
        return SkinUnder(QRect(panel->mapTo(client_, QPoint(0, 0)), panel->size()));
    };
    titlePanel_ = new TitlePanel(session(), client_);
    moveListPanel_ = new MoveListPanel(session(), client_);
    analysisPanel_ = new AnalysisPanel(client_);
    humanPanel_ = new HumanPanel(*app_, client_);
    // The mode slots are filled before the Panels() loop below, so these panels also get the
    // background and the main menu connection.
    modePanels_[static_cast<size_t>(PlayModeIndex(PlayMode::HumanVsComputer))] = humanPanel_;
    BuildChallengePanels();
    endgameCollection_ = std::make_unique<EndgameCollection>(session(), screen_, programDir_ / EndgameDatabaseFileName,
                                                             &app_->classifier());
    // Without a records object there is nothing to confirm against, and the discard is refused.
    endgameCollection_->confirmDiscard = [this] { return records() && records()->ConfirmDiscard(); };
    endgameBrowser_ = new EndgameBrowser(*endgameCollection_, client_);
    modePanels_[static_cast<size_t>(PlayModeIndex(PlayMode::EndgameCollection))] = endgameBrowser_;
    for (PanelWidget* panel : Panels()) {
        panel->SetBackground(background);
        connect(panel, &PanelWidget::mainMenuRequested, this, [this](QPoint global) { PopupMainMenu(global); });
    }
    connect(titlePanel_, &TitlePanel::aboutToRepaint, this, [this] {
        if (records()) records()->RefreshCommentEditor();
    });
    analysisPanel_->entries = [this] { return app_->play().AnalysisEntries(); };
    analysisPanel_->bookText = [this] { return book().BookStatsText(); };
    analysisPanel_->playMode = [this] { return session().playMode; };
    commentEditor_ = new CommentEditorWindow(*records(), this);
    recordUi_.commentText = [this](std::string_view text, int ply) { commentEditor_->SetText(text, ply); };
}

void MainWindow::WirePanels() {
    engines().analysisChanged = [this] { analysisPanel_->Repaint(); };
    app_->bookChanged = [this] { analysisPanel_->Repaint(); };
    // 人机大战: its panel, its 和局 button and the board turned to the player's colour.
    screen_.offerButton = [this](bool enabled, const QString& caption) {
        humanPanel_->SetOfferButton(enabled, caption);
    };
    app_->human().panelChanged = [this] { humanPanel_->Repaint(); };
    // A view change can turn the board to the player's colour, so the options are applied before
    // the board is drawn again.
    app_->human().viewChanged = [this] {
        ApplyViewOptions();
        board_->显示(0);
    };
    // The engine's entries belong to the position it searched, the book lines to the one shown.
    analysisPanel_->entriesOfShownPosition = [this] {
        // Book entries always count as belonging to the shown position. Engine entries count only
        // when the searched board matches the shown one in piece placement and side to move.
        const EnginePlay& play = app_->play();
        return play.AnalysisEntries() == bookEntries() ||
               SamePlacementAndSide(play.AnalysisBoard(), session().record().board);
    };
    analysisPanel_->redToMoveInSearch = [this] { return SideToMove(app_->play().AnalysisBoard()) == Side::Red; };
}

std::vector<PanelWidget*> MainWindow::Panels() const {
    // The three fixed panels come first, then each mode panel that is not null.
    std::vector<PanelWidget*> panels{titlePanel_, moveListPanel_, analysisPanel_};
    for (PanelWidget* panel : modePanels_)
        if (panel) panels.push_back(panel);
    return panels;
}

void MainWindow::RefreshMoveListPanel(bool keepScroll) {
    // A hidden move list is not repainted. Layout makes it visible first and then calls this.
    if (moveListPanel_->isVisible()) moveListPanel_->Repaint(keepScroll);
}

void MainWindow::RefreshTitlePanel() { titlePanel_->Repaint(); }

QImage MainWindow::SkinUnder(QRect rect) {
    // Before the client area exists there is no skin to cut from.
    if (!client_) return {};
    return skin_.Under(rect, client_->size());
}

QImage MainWindow::SkinUnderBoard(QSize size) { return SkinUnder(QRect(board_->mapTo(client_, QPoint(0, 0)), size)); }

void MainWindow::Layout() {
    if (!client_ || isMinimized()) return;
    // The flag is set only around the minimum-size resize below. Any Layout reached while it is
    // set just requests a repaint, and the outer call then carries on.
    if (layoutSuspended_) {
        update();
        return;
    }
    // The smallest window is 8835 x 6645 twips; the resize below lays out again by itself.
    layoutSuspended_ = true;
    // Only a dimension that is too small grows; the other keeps its value.
    if (width() < kMinimumWidth || height() < kMinimumHeight)
        resize(std::max(width(), kMinimumWidth), std::max(height(), kMinimumHeight));
    layoutSuspended_ = false;

    const PlayMode mode = session().playMode;
    layout_ = ComputeWindowLayout(client_->size(), mode, startPageShown(), !webStrip_->isHidden());
    // Maximised, the board lies in the middle of its picture.
    board_->SetCentred(isMaximized() || isFullScreen());
    board_->setGeometry(layout_.board);
    board_->startPageShown = startPageShown();
    if (!layout_.webStrip.isEmpty()) webStrip_->setGeometry(layout_.webStrip);

    QWidget* top = startPageShown() ? nullptr : topPanel(mode);
    // At most one top panel is shown: none on the start page or in mode None. The title panel gets
    // its own line because topPanel returns it apart from modePanels_.
    for (QWidget* panel : modePanels_)
        if (panel) panel->setVisible(panel == top);
    titlePanel_->setVisible(top == titlePanel_);
    if (top) top->setGeometry(layout_.topPanel);
    moveListPanel_->setVisible(!startPageShown() && mode != PlayMode::None);
    if (!startPageShown()) moveListPanel_->setGeometry(layout_.moveList);
    analysisPanel_->setVisible(!startPageShown() && mode == PlayMode::EngineDebugging);
    if (mode == PlayMode::EngineDebugging) analysisPanel_->setGeometry(layout_.analysis);
    // Set after the geometry so that PlaceBox uses the new width. A height of 0 outside record
    // editing and engine debugging keeps the old height.
    if (layout_.commentBoxHeight > 0) titlePanel_->SetCommentBoxHeight(layout_.commentBoxHeight);

    // Repaints come after the geometry so each panel draws at its new size. A title panel that is
    // still hidden only marks itself pending and paints when it is shown.
    if (!startPageShown()) {
        RefreshMoveListPanel(false);
        RefreshTitlePanel();
        if (mode == PlayMode::EngineDebugging) analysisPanel_->Repaint();
        // Each kind of mode panel has its own Repaint. The dynamic_cast picks out the challenge
        // panels, and other kinds are skipped.
        for (PanelWidget* panel : modePanels_) {
            if (panel == endgameBrowser_) endgameBrowser_->Repaint();
            else if (panel == humanPanel_) humanPanel_->Repaint();
            else if (auto* challenge = dynamic_cast<ChallengePanel*>(panel)) challenge->Repaint();
        }
    }
    // The outer size in twips, as the settings record keeps it.
    if (!isMaximized() && !isFullScreen()) {
        // 15 twips per pixel: an 800-pixel-wide window is stored as 12000.
        settings().windowWidth = width() * 15;
        settings().windowHeight = height() * 15;
    }
    client_->update();
    update();
    board_->显示(0);
}

}  // namespace desk::ui
