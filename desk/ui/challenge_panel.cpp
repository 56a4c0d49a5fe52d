/*
 * Shows the side panels for two challenge modes over a shared ChallengePanel base. The base holds
 * the app, the challenges object, the ranking block and helpers for buttons, text boxes and
 * outlined text. Each subclass creates its controls, wires its buttons straight to challenges_,
 * and places them in PlaceControls, which runs on construction and on every resize. Repaint first
 * syncs the controls with challenges_ state, then, only when visible, draws outlined captions and
 * the ranking into the panel picture between BeginPicture and EndPicture. The text boxes are
 * translucent, so leaving or clicking one repaints the panel to keep the picture visible behind
 * it.
 */
#include "ui/challenge_panel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "app/desk_app.h"
#include "ui/paint_common.h"
#include "ui/ranking_block.h"

namespace desk::ui {
namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Line breaks as the text box shows them.
QString BoxText(std::string_view text) {
    // Converts CR LF pairs to LF before the text reaches the box.
    QString shown = Q(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void SetBoxText(QPlainTextEdit* box, const QString& text) {
    // setPlainText resets the document, so it is skipped when the text is unchanged and repeated
    // repaints do not move the box's view.
    if (box->toPlainText() != text) box->setPlainText(text);
}

const QColor kBlue(0, 0, 255);
const QColor kDarkRed(192, 0, 0);

}  // namespace

// ---------------------------------------------------------------- both panels

ChallengePanel::ChallengePanel(DeskApp& app, RankingKind kind, int rankingTop, QWidget* parent)
    : PanelWidget(parent),
      app_(app),
      challenges_(app.challenges()),
      redo_(nullptr),
      hint_(nullptr),
      resign_(nullptr),
      ranking_(new RankingBlock(kind, this)),
      rankingTop_(rankingTop) {
    // A ranking request from the block is passed to the app, and the panel is redrawn at once.
    connect(ranking_, &RankingBlock::requested, this, [this](RankingKind requested) {
        app_.RequestRanking(requested);
        Repaint();
    });
}

void ChallengePanel::PaintRankingBlock(QPainter& p) {
    int y = rankingTop_;
    // The ranking is drawn from rankingTop_, which each subclass fixes in its constructor, using
    // the player's score for that ranking kind from the saved counters.
    PaintRanking(p, *ranking_, app_, y, PlayerRankingScore(ranking_->kind(), app_.settings().counters));
}

QPushButton* ChallengePanel::AddButton(const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setFont(FaceFont(FaceKind::Song, 9));
    // NoFocus keeps keyboard focus off the buttons.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPlainTextEdit* ChallengePanel::AddTextBox() {
    auto* box = new QPlainTextEdit(this);
    box->setReadOnly(true);
    box->setFont(FaceFont(FaceKind::Song, 9));
    box->setAttribute(Qt::WA_TranslucentBackground);
    // The semi-transparent white background, with WA_TranslucentBackground, lets the panel picture
    // show through the box.
    box->setStyleSheet(QStringLiteral("background: rgba(255,255,255,120);"));
    // The filter routes the box's events through eventFilter for the leave repaint.
    box->installEventFilter(this);
    return box;
}

void ChallengePanel::PlaceButtons(std::initializer_list<QPushButton*> buttons, int y) {
    const int n = static_cast<int>(buttons.size());
    const int left = 6, gap = 2;
    // The buttons share the width minus margins and gaps equally. For a width of 200 and 5
    // buttons, (200 − 12 − 8) / 5 = 36, placing them at x = 6, 44, 82, 120 and 158, with the last
    // ending at 194. max(1, n) avoids division by zero for an empty list.
    const int w = (width() - 2 * left - (n - 1) * gap) / std::max(1, n);
    int x = left;
    for (QPushButton* b : buttons) {
        b->setGeometry(x, y, w, 24);
        x += w + gap;
    }
}

void ChallengePanel::DrawOutlined(QPainter& p, QPoint topLeft, const QString& text, const QFont& font,
                                  const QColor& colour) {
    p.setFont(font);
    const QFontMetrics metrics(font);
    // drawText takes a baseline, so the top-left point is moved down by the font's ascent.
    const QPoint baseline = topLeft + QPoint(0, metrics.ascent());
    p.setPen(Qt::white);
    // Eight white copies offset by one pixel around the text form an outline, and the coloured
    // text is drawn on top.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0) p.drawText(baseline + QPoint(dx, dy), text);
    p.setPen(colour);
    p.drawText(baseline, text);
}

void ChallengePanel::resizeEvent(QResizeEvent* event) {
    PanelWidget::resizeEvent(event);
    // Controls are placed before repainting because the level panel's frame size comes from its
    // biography box geometry.
    PlaceControls();
    Repaint();
}

void ChallengePanel::showEvent(QShowEvent* event) {
    PanelWidget::showEvent(event);
    Repaint();
}

void ChallengePanel::mouseReleaseEvent(QMouseEvent* event) {
    // A right click anywhere on the panel opens the main menu at the cursor's screen position.
    if (event->button() == Qt::RightButton) RequestMainMenu(event->globalPosition().toPoint());
}

bool ChallengePanel::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a text box redraws the panel, so its picture shows through the box again.
    if (event->type() == QEvent::Leave && qobject_cast<QPlainTextEdit*>(watched)) Repaint();
    return PanelWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- 循序渐进

StepByStepPanel::StepByStepPanel(DeskApp& app, QWidget* parent)
    : ChallengePanel(app, RankingKind::StepByStep, 202, parent),
      slider_(new QScrollBar(Qt::Horizontal, this)),
      previous_(AddButton(QStringLiteral("上关"))),
      next_(AddButton(QStringLiteral("下关"))),
      source_(AddTextBox()) {
    // redo_, hint_ and resign_ belong to the base and are initialised to null there, so they are
    // created here rather than in the initialiser list.
    redo_ = AddButton(QStringLiteral("重做"));
    hint_ = AddButton(QStringLiteral("提示"));
    resign_ = AddButton(QStringLiteral("认输"));
    // A one-value range until Repaint takes the real maximum from challenges_.
    slider_->setRange(1, 1);
    slider_->setPageStep(10);
    slider_->setFocusPolicy(Qt::NoFocus);
    // Mouse presses land on the viewport, not the box, so the viewport is filtered as well.
    source_->viewport()->installEventFilter(this);
    SetBoxText(source_, QStringLiteral("棋局出处：\n"));

    connect(slider_, &QScrollBar::valueChanged, this, [this](int value) {
        // Setting the range and value in Repaint emits valueChanged; syncing_ stops those changes
        // from being sent back to challenges_.
        if (!syncing_) challenges_.SetSlider(value);
    });
    connect(previous_, &QPushButton::clicked, this, [this] { challenges_.PreviousLevel(); });
    connect(next_, &QPushButton::clicked, this, [this] { challenges_.NextLevel(); });
    connect(redo_, &QPushButton::clicked, this, [this] { challenges_.LoadStepLevel(); });
    connect(hint_, &QPushButton::clicked, this, [this] { challenges_.Hint(); });
    connect(resign_, &QPushButton::clicked, this, [this] { challenges_.Resign(); });
    PlaceControls();
}

void StepByStepPanel::PlaceControls() {
    const int w = width();
    source_->setGeometry(8, 8, w - 16, 92);
    slider_->setGeometry(8, 144, w - 16, 16);
    PlaceButtons({previous_, next_, redo_, hint_, resign_}, 164);
}

void StepByStepPanel::Repaint() {
    // The controls follow the ladder.
    syncing_ = true;
    // max(1, …) keeps the range valid when the ladder reports a maximum below 1.
    slider_->setRange(1, std::max(1, challenges_.sliderMaximum()));
    slider_->setValue(challenges_.slider());
    syncing_ = false;
    previous_->setEnabled(challenges_.previousLevelEnabled());
    next_->setEnabled(challenges_.nextLevelEnabled());
    SetBoxText(source_,
               challenges_.sourceText().empty() ? QStringLiteral("棋局出处：\n") : BoxText(challenges_.sourceText()));
    // The controls are updated even when hidden, and only the drawing is skipped.
    if (!isVisible()) return;
    QPainter p(&BeginPicture());
    p.setRenderHint(QPainter::TextAntialiasing);
    // The solve length is drawn between the source box (ending at y 100) and the slider (at y
    // 144), with the level caption just above the slider.
    DrawOutlined(p, QPoint(60, 106), Q(challenges_.solveLengthText()), FaceFont(FaceKind::Song, 11), kDarkRed);
    DrawOutlined(p, QPoint(18, 124), Q(challenges_.LevelCaption()), FaceFont(FaceKind::Song, 12), kBlue);
    PaintRankingBlock(p);
    p.end();
    EndPicture();
    // The box's viewport is refreshed so its translucent background shows the new picture.
    source_->viewport()->update();
}

bool StepByStepPanel::eventFilter(QObject* watched, QEvent* event) {
    // Clicking the source box redraws the panel too.
    if (watched == source_->viewport() && event->type() == QEvent::MouseButtonPress) Repaint();
    return ChallengePanel::eventFilter(watched, event);
}

// ---------------------------------------------------------------- 过关斩将

LevelChallengePanel::LevelChallengePanel(DeskApp& app, QWidget* parent)
    : ChallengePanel(app, RankingKind::LevelChallenge, 200, parent),
      previous_(AddButton(QStringLiteral("上题"))),
      next_(AddButton(QStringLiteral("下题"))),
      biography_(AddTextBox()),
      generalLabel_(new QLabel(this)),
      problemLabel_(new QLabel(this)) {
    redo_ = AddButton(QStringLiteral("重做"));
    hint_ = AddButton(QStringLiteral("提示"));
    resign_ = AddButton(QStringLiteral("认输"));
    // The captions' text, font, colour and place; the labels themselves stay hidden and the
    // drawing puts outlined text in their place.
    generalLabel_->setFont(FaceFont(FaceKind::Song, 15));
    problemLabel_->setFont(FaceFont(FaceKind::Song, 12));
    for (QLabel* label : {generalLabel_, problemLabel_}) {
        label->setStyleSheet(QStringLiteral("color: rgb(0,0,255);"));
        label->hide();
    }
    // Disabled until the first Repaint reads nextProblemEnabled.
    next_->setEnabled(false);
    connect(previous_, &QPushButton::clicked, this, [this] { challenges_.PreviousProblem(); });
    connect(next_, &QPushButton::clicked, this, [this] { challenges_.NextProblem(); });
    connect(redo_, &QPushButton::clicked, this, [this] { challenges_.LoadProblem(); });
    connect(hint_, &QPushButton::clicked, this, [this] { challenges_.Hint(); });
    connect(resign_, &QPushButton::clicked, this, [this] { challenges_.Resign(); });
    PlaceControls();
}

void LevelChallengePanel::PlaceControls() {
    const int w = width();
    // The hidden labels' geometry sets where Repaint draws their text.
    generalLabel_->setGeometry(8, 8, w - 16, 24);
    problemLabel_->setGeometry(8, 34, w - 16, 18);
    biography_->setGeometry(8, 56, w - 16, 100);
    PlaceButtons({previous_, next_, redo_, hint_, resign_}, 160);
}

void LevelChallengePanel::Repaint() {
    generalLabel_->setText(Q(challenges_.generalCaption()));
    problemLabel_->setText(Q(challenges_.problemCaption()));
    SetBoxText(biography_, Q(challenges_.biography()));
    previous_->setEnabled(challenges_.previousProblemEnabled());
    next_->setEnabled(challenges_.nextProblemEnabled());
    if (!isVisible()) return;
    QPainter p(&BeginPicture());
    p.setRenderHint(QPainter::TextAntialiasing);
    // The general's place: a light frame behind the captions and the biography.
    const QRect place(4, 4, width() - 8, biography_->geometry().bottom() + 2);
    p.setPen(QColor(160, 120, 60));
    p.setBrush(QColor(255, 250, 235, 90));
    p.drawRoundedRect(place, 6, 6);
    // Text, font and position are taken from the hidden labels, so changing a label's setup in the
    // constructor changes the drawing.
    DrawOutlined(p, generalLabel_->pos(), generalLabel_->text(), generalLabel_->font(), kBlue);
    DrawOutlined(p, problemLabel_->pos(), problemLabel_->text(), problemLabel_->font(), kBlue);
    PaintRankingBlock(p);
    p.end();
    EndPicture();
    // Refreshes the biography viewport so its translucent background shows the new frame.
    biography_->viewport()->update();
}

}  // namespace desk::ui
