/*
 * Shows one stage of an update at a time in a fixed-width window: checking, the offer, the
 * download and its checks, and the end states. The constructor builds every widget once (an icon
 * and texts, a scrolling box of release notes, a progress bar and six buttons), and display() then
 * picks the texts, icon and tone for the stage, shows only the parts that stage needs and sizes
 * the window to them. Buttons, Return and Escape only emit signals; whoever owns the window acts
 * on them and calls display() with the next state. The last state displayed is kept for
 * keyPressEvent, and paintEvent draws the background and the notes box behind the transparent
 * scroll area.
 */
#include "shell/UpdateWindow.h"

#include "core/L10n.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "design/components/DefaultButton.h"
#include "design/components/IconTile.h"
#include "design/components/ProgressBar.h"
#include "design/components/SButton.h"
#include "design/components/SScrollBar.h"
#include "design/components/TextLabel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Stage = UpdateWindowState::Stage;

// The notes box's fixed height in pixels; longer notes scroll inside it.
constexpr int notesHeight = 160;
// Corner radius of the notes box that paintEvent draws.
constexpr qreal notesRadius = 12;

QString dataSize(qint64 bytes)
{
    // Sizes are written in the interface language with one decimal and 1024-based units, for
    // example 1536 bytes as "1.5 KB".
    return QLocale(L10n::interfaceLanguage()).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

// The widgets are created without a parent; the layouts below put them in this window, which then
// owns them.
UpdateWindow::UpdateWindow(QWidget* parent)
    : QWidget(parent)
    , m_icon(new IconTile(QStringLiteral("refresh-cw"), Tone::blue, 44))
    , m_title(new TextLabel({}, TypeModifier{18, QFont::DemiBold, 24, -0.01}, Palette::textPrimary))
    , m_subtitle(new TextLabel({}, TypeModifier{14, QFont::Normal, 20}, Palette::textSecondary))
    , m_notesHeading(new TextLabel(L10n::tr("What's new"), TypeModifier{13, QFont::DemiBold, 18}, Palette::textPrimary))
    , m_notesArea(new QScrollArea)
    , m_notes(new TextLabel({}, TypeModifier{14, QFont::Normal, 21}, Palette::textBody))
    , m_progress(new ProgressBar)
    , m_skip(new SButton(L10n::tr("Skip this version"), ButtonVariant::Ghost, ControlSize::Md))
    , m_later(new SButton(L10n::tr("Remind me later"), ButtonVariant::Secondary, ControlSize::Md))
    , m_install(new SButton(L10n::tr("Install"), ButtonVariant::Primary, ControlSize::Md))
    , m_cancel(new SButton(L10n::tr("Cancel"), ButtonVariant::Secondary, ControlSize::Md))
    , m_showFile(new SButton(L10n::tr("Show in File Manager"), ButtonVariant::Secondary, ControlSize::Md))
    , m_close(new SButton(L10n::tr("Close"), ButtonVariant::Primary, ControlSize::Md))
{
    setObjectName(QStringLiteral("updateWindow"));
    // Only the width is fixed here; display() sets the height to fit each stage's texts.
    setFixedWidth(designWidth);
    m_title->setObjectName(QStringLiteral("updateTitle"));
    m_subtitle->setObjectName(QStringLiteral("updateSubtitle"));
    m_notes->setObjectName(QStringLiteral("updateNotes"));
    m_progress->setObjectName(QStringLiteral("updateProgress"));
    m_skip->setObjectName(QStringLiteral("skipVersion"));
    m_later->setObjectName(QStringLiteral("remindLater"));
    m_install->setObjectName(QStringLiteral("install"));
    m_cancel->setObjectName(QStringLiteral("cancelDownload"));
    m_showFile->setObjectName(QStringLiteral("showKeptFile"));
    m_showFile->setIcon(QStringLiteral("folder-open"));
    m_close->setObjectName(QStringLiteral("close"));
    m_install->setIcon(QStringLiteral("download"));
    m_title->setWordWrap(true);
    m_subtitle->setWordWrap(true);
    m_notes->setWordWrap(true);

    // The release notes scroll inside a sunken box of their own.
    auto* notesContent = new QWidget;
    auto* notesLayout = new QVBoxLayout(notesContent);
    notesLayout->setContentsMargins(16, 12, 16, 12);
    notesLayout->addWidget(m_notes);
    notesLayout->addStretch(1);
    m_notesArea->setWidget(notesContent);
    // setWidget() fills the content; the box behind it is painted here.
    notesContent->setAutoFillBackground(false);
    // Resizable, so the content follows the viewport's width and the notes word-wrap instead of
    // scrolling sideways.
    m_notesArea->setWidgetResizable(true);
    m_notesArea->setFrameShape(QFrame::NoFrame);
    m_notesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notesArea->setVerticalScrollBar(new SScrollBar(Qt::Vertical));
    // The viewport is left transparent too, so the rounded box painted by the window shows through
    // it.
    m_notesArea->viewport()->setAutoFillBackground(false);
    m_notesArea->setFixedHeight(notesHeight);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    // Where the offer's three buttons do not fit on one line (a language
    // with long words), the skip button takes a line of its own above.
    const QMargins margins(28, 28, 28, 24);
    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    // The three offer buttons with the two gaps between them, for example 150 + 160 + 110 + 2 × 8
    // = 436 px, are compared with the width left inside the 28 px side margins.
    const int offerWidth = m_skip->sizeHint().width() + m_later->sizeHint().width() + m_install->sizeHint().width()
                           + 2 * footer->spacing();
    if (offerWidth > designWidth - margins.left() - margins.right())
        actions->addWidget(m_skip, 0, Qt::AlignLeft);
    else
        footer->addWidget(m_skip);
    footer->addStretch(1);
    footer->addWidget(m_later);
    // All six buttons share the footer; display() shows only the ones its stage needs, and the
    // stretch before them pushes them to the right.
    footer->addWidget(m_cancel);
    footer->addWidget(m_showFile);
    footer->addWidget(m_install);
    footer->addWidget(m_close);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    column->addLayout(header);
    column->addSpacing(20);
    column->addWidget(m_notesHeading);
    column->addSpacing(8);
    column->addWidget(m_notesArea);
    // The progress bar and the notes are never visible together: notes need the offer stage, the
    // bar a download stage.
    column->addWidget(m_progress);
    column->addSpacing(24);
    actions->addLayout(footer);
    column->addLayout(actions);

    connect(m_install, &SButton::clicked, this, &UpdateWindow::install);
    connect(m_later, &SButton::clicked, this, &UpdateWindow::remindLater);
    connect(m_skip, &SButton::clicked, this, &UpdateWindow::skip);
    connect(m_cancel, &SButton::clicked, this, &UpdateWindow::cancelDownload);
    connect(m_showFile, &SButton::clicked, this, &UpdateWindow::showKeptFile);
    connect(m_close, &SButton::clicked, this, &UpdateWindow::closeRequested);
    // Return keeps pressing the button focused at opening once the window,
    // brought to the front, has put its focus elsewhere.
    new DefaultButton(this, [this] {
        // Decided at the moment Return is pressed: install during an offer, otherwise close; while
        // downloading neither button is visible and Return does nothing.
        if (m_install->isVisible())
            Q_EMIT install();
        else if (m_close->isVisible())
            Q_EMIT closeRequested();
    });
    // paintEvent reads the palette's colours when it paints, so a theme change only needs a
    // repaint.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    // Gives the window its texts and height before the owner displays a first state.
    display(m_state);
}

void UpdateWindow::display(const UpdateWindowState& state)
{
    // Kept for keyPressEvent, which picks what Escape does from this stage.
    m_state = state;
    QString title;
    QString subtitle;
    // These defaults, a blue refresh icon, hold for every stage that does not set its own.
    QString icon = QStringLiteral("refresh-cw");
    Tone tone = Tone::blue;
    switch (state.stage) {
    case Stage::checking:
        title = L10n::tr("Checking for updates…");
        subtitle = L10n::tr("You have version %1.").arg(state.runningVersion);
        break;
    case Stage::checkFailed:
        title = L10n::tr("Could not check for updates");
        subtitle = state.error;
        icon = QStringLiteral("triangle-alert");
        tone = Tone::amber;
        break;
    case Stage::upToDate:
        title = L10n::tr("Kesto Viruz is up to date");
        subtitle = L10n::tr("Version %1 is the newest version.").arg(state.runningVersion);
        icon = QStringLiteral("circle-check");
        tone = Tone::green;
        break;
    case Stage::available:
        title = L10n::tr("Kesto Viruz %1 is available").arg(state.newVersion);
        subtitle = L10n::tr("You have version %1.").arg(state.runningVersion);
        icon = QStringLiteral("download");
        break;
    case Stage::downloading:
        title = L10n::tr("Downloading Kesto Viruz %1").arg(state.newVersion);
        // For example 1048576 of 5242880 bytes reads "1.0 MB of 5.0 MB".
        subtitle = L10n::tr("%1 of %2").arg(dataSize(state.received), dataSize(state.total));
        icon = QStringLiteral("download");
        break;
    case Stage::verifying:
        title = L10n::tr("Installing Kesto Viruz %1").arg(state.newVersion);
        subtitle = L10n::tr("Checking the signature of the download…");
        icon = QStringLiteral("shield-check");
        break;
    case Stage::installing:
        title = L10n::tr("Installing Kesto Viruz %1").arg(state.newVersion);
        subtitle = L10n::tr("Putting the new version in place. Kesto Viruz restarts when it is done.");
        icon = QStringLiteral("download");
        break;
    case Stage::kept:
        title = L10n::tr("Kesto Viruz %1 is in your Downloads folder").arg(state.newVersion);
        // The reason comes first, tried in order: package manager, the given error, then a
        // read-only folder; only the kept file's name follows, without its folder.
        subtitle = (state.packageManaged ? L10n::tr("This copy was installed by the package manager, so it does not replace itself.")
                    : !state.error.isEmpty() ? state.error
                                             : L10n::tr("This copy cannot replace itself: its folder is read-only."))
                   + QLatin1Char(' ')
                   + L10n::tr("The update was downloaded, checked and saved as “%1”.")
                         .arg(QFileInfo(state.keptFile).fileName());
        icon = QStringLiteral("folder-open");
        tone = Tone::green;
        break;
    case Stage::failed:
        title = L10n::tr("Updating did not work");
        subtitle = state.error;
        icon = QStringLiteral("triangle-alert");
        tone = Tone::amber;
        break;
    }
    m_icon->setIcon(icon);
    m_icon->setTone(tone);
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    // The notes are set in every stage but shown only with an offer that has some.
    m_notes->setText(state.notes);

    const bool offering = state.stage == Stage::available;
    // The stages during which the window shows progress and offers no close button.
    const bool downloading = state.stage == Stage::downloading || state.stage == Stage::verifying
                             || state.stage == Stage::installing;
    m_notesHeading->setVisible(offering && !state.notes.isEmpty());
    m_notesArea->setVisible(offering && !state.notes.isEmpty());
    m_progress->setVisible(downloading);
    // Checking and installing show a full bar; downloading shows received over total, for example
    // 3 of 12 bytes as 0.25, and an unknown total of 0 an empty bar.
    m_progress->setValue(state.stage == Stage::verifying || state.stage == Stage::installing ? 1.0
                         : state.total > 0               ? qreal(state.received) / qreal(state.total)
                                                         : 0.0);
    m_skip->setVisible(offering);
    m_later->setVisible(offering);
    m_install->setVisible(offering);
    m_cancel->setVisible(state.stage == Stage::downloading);
    m_showFile->setVisible(state.stage == Stage::kept);
    // Close is shown for checking, a failed check, up to date, kept and failed: every stage that
    // is neither an offer nor a download.
    m_close->setVisible(!offering && !downloading);
    // While checking, the close button reads Cancel in the secondary style, but it still emits
    // closeRequested.
    m_close->setText(state.stage == Stage::checking ? L10n::tr("Cancel") : L10n::tr("Close"));
    m_close->setVariant(state.stage == Stage::checking ? ButtonVariant::Secondary : ButtonVariant::Primary);
    // The button the user most likely wants answers Return.
    if (offering)
        m_install->setFocus();
    else if (m_close->isVisible())
        m_close->setFocus();
    // As tall as its texts need at the design width.
    layout()->activate();
    // The word-wrapped labels make the height depend on the width, so it is measured at the
    // window's fixed design width.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(designWidth)
                                                     : layout()->totalSizeHint().height();
    // The least and the most height move in the order that never lets the
    // least pass the most: the window manager keeps the window fixed only
    // while the two hints it was given are equal.
    if (height > maximumHeight()) {
        setMaximumHeight(height);
        setMinimumHeight(height);
    } else {
        setMinimumHeight(height);
        setMaximumHeight(height);
    }
    update();
}

void UpdateWindow::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape, or one from the keypad, is handled here; other keys and Escape with
    // modifiers go to QWidget.
    if (event->key() != Qt::Key_Escape || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Escape is the window's way back: put off an offer, stop a download,
    // close anything else. A download being checked or put in place is let be.
    switch (m_state.stage) {
    case Stage::available:
        Q_EMIT remindLater();
        break;
    case Stage::downloading:
        Q_EMIT cancelDownload();
        break;
    case Stage::verifying:
    case Stage::installing:
        break;
    default:
        Q_EMIT closeRequested();
        break;
    }
    // Accepted in every stage, even when nothing was emitted, so the key goes no further.
    event->accept();
}

void UpdateWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Palette::bgApp.color());
    // The box is drawn only while the notes area is shown, exactly behind its geometry.
    if (m_notesArea->isVisible()) {
        // Inset by half a pixel so the 1 px border is drawn on whole pixels and stays inside the
        // area.
        const QRectF box = QRectF(m_notesArea->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Palette::borderDefault.color(), 1));
        painter.setBrush(Palette::surfaceCard.color());
        painter.drawRoundedRect(box, notesRadius, notesRadius);
    }
}
