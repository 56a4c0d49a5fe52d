/*
 * The panel lays out a search box, a category list, a caption, a record list and a read-only
 * source box placed exactly over the record list, and passes each user action to the
 * EndgameCollection. Category clicks and searches both end in FillRecordList, which stores each
 * row's collection id in the item so that OpenItem can hand it back to Open. The source box hides
 * itself through a single-shot timer that mouse movement over it restarts. The search box shows a
 * grey placeholder until it is first clicked, and placeholderShown_ makes a search with the
 * placeholder still there send an empty text.
 */
#include "ui/endgame_browser.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/paint_common.h"

namespace desk::ui {
namespace {

// Role under which each record row carries its collection id; ItemId reads it back, and gives 0
// for a null item.
constexpr int kIdRole = Qt::UserRole + 1;

// Built from the view's pointer and length, so a view that is not null-terminated converts
// correctly.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Controls that let the panel's picture show through around their text.
void SeeThrough(QWidget* w) {
    w->setAttribute(Qt::WA_TranslucentBackground);
    // White at alpha 150 of 255 tints the list enough to keep its text readable.
    w->setStyleSheet(QStringLiteral("background: rgba(255,255,255,150);"));
}

}  // namespace

EndgameBrowser::EndgameBrowser(EndgameCollection& collection, QWidget* parent)
    : PanelWidget(parent),
      collection_(collection),
      searchBox_(new QLineEdit(this)),
      searchButton_(new QPushButton(QStringLiteral("搜索"), this)),
      categories_(new QListWidget(this)),
      caption_(new QLabel(QStringLiteral("棋局列表"), this)),
      records_(new QListWidget(this)),
      sourceBox_(new QPlainTextEdit(this)) {
    const QFont font = FaceFont(FaceKind::Song, 9);
    for (QWidget* w :
         std::initializer_list<QWidget*>{searchBox_, searchButton_, categories_, caption_, records_, sourceBox_})
        w->setFont(font);
    // The placeholder is real text in the box, greyed; until the first click clears it, RunSearch
    // sends an empty string instead of it.
    searchBox_->setText(Q(kPlaceholder));
    searchBox_->setStyleSheet(QStringLiteral("color: grey;"));
    searchBox_->installEventFilter(this);
    caption_->setAlignment(Qt::AlignCenter);
    SeeThrough(categories_);
    SeeThrough(records_);
    sourceBox_->setReadOnly(true);
    sourceBox_->setPlainText(QStringLiteral("棋局出处：\n"));
    sourceBox_->hide();
    // Tracking on the viewport delivers MouseMove without a pressed button, which the event filter
    // needs to keep the box open.
    sourceBox_->setMouseTracking(true);
    sourceBox_->viewport()->setMouseTracking(true);
    sourceBox_->viewport()->installEventFilter(this);
    // Fires once, kSourceBoxMs (5000 ms) after the last start; each start resets the countdown.
    sourceTimer_.setSingleShot(true);
    sourceTimer_.setInterval(kSourceBoxMs);
    connect(&sourceTimer_, &QTimer::timeout, this, [this] {
        sourceBox_->hide();
        Repaint();
    });

    connect(searchButton_, &QPushButton::clicked, this, [this] { RunSearch(); });
    connect(searchBox_, &QLineEdit::returnPressed, this, [this] { RunSearch(); });
    connect(categories_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ChooseCategory(item->text()); });
    connect(records_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { OpenItem(item); });
    PlaceControls();
}

std::int32_t EndgameBrowser::ItemId(const QListWidgetItem* item) { return item ? item->data(kIdRole).toInt() : 0; }

void EndgameBrowser::PlaceControls() {
    const int w = width();
    searchBox_->setGeometry(8, 8, w - 62, 22);
    searchButton_->setGeometry(w - 50, 8, 42, 22);
    categories_->setGeometry(8, 36, w - 16, 116);
    caption_->setGeometry(8, 156, w - 16, 18);
    // The list reaches 8 px above the bottom but is never under 40 px: a height of 300 gives 300 -
    // 186 = 114 px. The source box copies this rectangle so it covers the list exactly.
    records_->setGeometry(8, 178, w - 16, std::max(40, height() - 186));
    sourceBox_->setGeometry(records_->geometry());
}

void EndgameBrowser::Enter() {
    // Filling only while the list is empty means that when the database could not be read and no
    // categories came back, the next Enter tries again.
    if (categories_->count() == 0) {
        for (const auto& word : collection_.Categories()) categories_->addItem(Q(word));
        if (!collection_.LastError().empty()) ShowError();
    }
    Repaint();
}

void EndgameBrowser::ShowError() {
    caption_->setText(Q(collection_.LastError()));
    caption_->setToolTip(Q(collection_.LastError()));
    // Wrapping lets a long error fit the caption's 18 px width; it stays on afterwards.
    caption_->setWordWrap(true);
}

void EndgameBrowser::Repaint() {
    // Hidden panels are skipped; showEvent repaints when the panel becomes visible.
    if (!isVisible()) return;
    QPainter p(&BeginPicture());
    p.end();
    EndPicture();
}

void EndgameBrowser::FillRecordList(const std::vector<CollectionItem>& items, const std::string& captionText) {
    records_->clear();
    for (const auto& item : items) {
        auto* row = new QListWidgetItem(Q(item.text), records_);
        row->setData(kIdRole, item.id);
    }
    // The count caption is shown only while the collection reports no error; otherwise the error
    // text replaces it.
    if (collection_.LastError().empty()) caption_->setText(Q(captionText));
    else ShowError();
    Repaint();
}

void EndgameBrowser::ChooseCategory(const QString& category) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    records_->clear();
    const std::string word = category.toStdString();
    const auto items = collection_.CategoryItems(word);
    FillRecordList(items, EndgameCollection::CategoryCaption(items.size()));
    QApplication::restoreOverrideCursor();
}

void EndgameBrowser::RunSearch() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    records_->clear();
    // A placeholder still showing counts as an empty search.
    const std::string text = placeholderShown_ ? std::string() : searchBox_->text().toStdString();
    const auto items = collection_.Search(text);
    FillRecordList(items, EndgameCollection::SearchCaption(items.size()));
    QApplication::restoreOverrideCursor();
}

void EndgameBrowser::OpenItem(QListWidgetItem* item) {
    if (!item) return;
    // Open gets the row's id and text; the source box appears only when the collection returns
    // source text.
    const auto opened = collection_.Open(ItemId(item), item->text().toStdString());
    if (!opened.sourceBox.empty()) ShowSourceBox(opened.sourceBox);
    Repaint();
}

void EndgameBrowser::OpenHint(std::int32_t id, const QString& title) {
    const auto opened = collection_.Open(id, title.toStdString());
    // A problem that cannot be opened leaves the panel as it was.
    if (!opened.opened) return;
    // The problem's FEN goes into the box as typed text, in black, and is searched, so the list
    // shows the rows of that position.
    placeholderShown_ = false;
    searchBox_->setStyleSheet(QStringLiteral("color: black;"));
    searchBox_->setText(Q(opened.fen));
    RunSearch();
    if (!opened.sourceBox.empty()) ShowSourceBox(opened.sourceBox);
}

void EndgameBrowser::ShowSourceBox(const std::string& text) {
    QString shown = Q(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    sourceBox_->setPlainText(shown);
    sourceBox_->show();
    sourceBox_->raise();
    // Restarting here means the box hides 5 s after it was shown unless the mouse moves over it.
    sourceTimer_.start();
}

void EndgameBrowser::showEvent(QShowEvent* event) {
    PanelWidget::showEvent(event);
    Repaint();
}

void EndgameBrowser::resizeEvent(QResizeEvent* event) {
    PanelWidget::resizeEvent(event);
    PlaceControls();
    Repaint();
}

void EndgameBrowser::mouseReleaseEvent(QMouseEvent* event) {
    // Only right-button releases are handled: they ask for the main menu at the global pointer
    // position.
    if (event->button() == Qt::RightButton) RequestMainMenu(event->globalPosition().toPoint());
}

bool EndgameBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchBox_ && event->type() == QEvent::MouseButtonPress && placeholderShown_) {
        // The first click clears the grey hint; later clicks keep what was typed.
        placeholderShown_ = false;
        searchBox_->clear();
        searchBox_->setStyleSheet(QStringLiteral("color: black;"));
    } else if (watched == sourceBox_->viewport() && event->type() == QEvent::MouseMove && sourceBox_->isVisible()) {
        sourceTimer_.start();  // hidden 5 s after the mouse last moved over it
    }
    // Every event is passed on to the base filter; this filter only watches and never consumes
    // one.
    return PanelWidget::eventFilter(watched, event);
}

}  // namespace desk::ui
