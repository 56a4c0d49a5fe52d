#pragma once
// The panel of 主功能：残局大全: a search box with its 搜索 button, the category list, the caption
// and the record list, and the source box that shows every source of an opened problem for a
// while. What the controls do is EndgameCollection's; this panel shows it.
#include <QTimer>

#include "app/endgame_collection.h"
#include "ui/panel_background.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace desk::ui {

class EndgameBrowser : public PanelWidget {
    Q_OBJECT
public:
    EndgameBrowser(EndgameCollection& collection, QWidget* parent = nullptr);

    static constexpr std::string_view kPlaceholder = "输入FEN串或棋局名称";
    static constexpr int kSourceBoxMs = 5000;

    // Entering the main function: the category list is filled the first time (or, when the
    // database could not be read, again until it can).
    void Enter();
    // 显示残局大全: the panel's picture with the controls over it; nothing while hidden.
    void Repaint();

    // A category clicked, a search run, a record-list row opened (as the mouse would).
    void ChooseCategory(const QString& category);
    void RunSearch();
    void OpenItem(QListWidgetItem* item);
    // The hint of the challenge modes: the problem is opened with `title` as its event, its
    // position is searched for, and its sources are shown when it has several.
    void OpenHint(std::int32_t id, const QString& title);

    QLineEdit* searchBox() const { return searchBox_; }
    QPushButton* searchButton() const { return searchButton_; }
    QListWidget* categoryList() const { return categories_; }
    QListWidget* recordList() const { return records_; }
    QLabel* caption() const { return caption_; }
    QPlainTextEdit* sourceBox() const { return sourceBox_; }
    // The item's row id (the list carries it in the item's data).
    static std::int32_t ItemId(const QListWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceControls();
    void FillRecordList(const std::vector<CollectionItem>& items, const std::string& captionText);
    void ShowSourceBox(const std::string& text);
    void ShowError();

    EndgameCollection& collection_;
    QLineEdit* searchBox_;
    QPushButton* searchButton_;
    QListWidget* categories_;
    QLabel* caption_;
    QListWidget* records_;
    QPlainTextEdit* sourceBox_;
    QTimer sourceTimer_;
    bool placeholderShown_ = true;
};

}  // namespace desk::ui
