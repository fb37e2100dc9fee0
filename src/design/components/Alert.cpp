/*
 * Shows a question as a child of the given widget's window: a widget covering the whole window
 * dims it and paints a card, with the title, an optional message and a right-aligned row of
 * buttons laid out inside. open() sizes it to the window, centres the card, filters every event of
 * the application and gives the keyboard to the cancel or first button. While it is visible, the
 * filter takes the window's keys and shortcuts and pulls focus back. Each button's click calls
 * done() with its index; done() acts once, removes the filter, restores the earlier focus, emits
 * finished() and deletes the alert later.
 */
#include "design/components/Alert.h"

#include "design/Palette.h"
#include "design/Surface.h"
#include "design/Theme.h"
#include "design/TypeModifier.h"
#include "design/components/TextLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

const Alert::Metrics Alert::metrics{};

Alert::Alert(QWidget* over, const QString& title, const QString& message)
    : QWidget(over->window())
    , m_card(new QWidget(this))
    , m_title(new TextLabel(title, TypeModifier{16, QFont::DemiBold, 24}, Palette::textPrimary, m_card))
    , m_message(new TextLabel(message, TypeModifier{14, QFont::Normal, 20}, Palette::textSecondary, m_card))
    , m_buttons(new QWidget(m_card))
{
    setObjectName(QStringLiteral("alert"));
    m_card->setObjectName(QStringLiteral("alertCard"));
    m_title->setObjectName(QStringLiteral("alertTitle"));
    m_message->setObjectName(QStringLiteral("alertMessage"));
    m_title->setWordWrap(true);
    m_message->setWordWrap(true);
    // An empty message hides its label, but the spacings around it stay in the column.
    m_message->setVisible(!message.isEmpty());
    hide();

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(metrics.padding, metrics.padding, metrics.padding, metrics.padding);
    column->setSpacing(0);
    column->addWidget(m_title);
    column->addSpacing(metrics.textGap);
    column->addWidget(m_message);
    column->addSpacing(metrics.buttonsGap);
    column->addWidget(m_buttons);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics.buttonSpacing);
    // The stretch comes first, so buttons added later sit at the right.
    row->addStretch(1);

    // The parent is the window; this filter follows its resizes.
    parentWidget()->installEventFilter(this);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

SButton* Alert::addButton(const QString& text, ButtonVariant variant, bool cancel)
{
    auto* button = new SButton(text, variant, ControlSize::Md, m_buttons);
    m_buttons->layout()->addWidget(button);
    // The answer is the button's index when added, matching the order of buttons().
    const int answer = int(m_answers.size());
    m_answers.append(button);
    if (cancel)
        m_cancel = button;
    connect(button, &SButton::clicked, this, [this, answer] { done(answer); });
    return button;
}

void Alert::open()
{
    // The focus before opening, restored by done().
    m_focusBefore = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    place();
    show();
    raise();
    // Seen before the window's own filters and shortcuts.
    qApp->installEventFilter(this);
    focusAnswer();
}

void Alert::focusAnswer()
{
    // Cancel first, else the first button, else the alert itself when there are no buttons.
    SButton* first = m_cancel ? m_cancel.data() : m_answers.value(0);
    if (first)
        first->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void Alert::done(int answer)
{
    // A second click or Escape after answering emits nothing more.
    if (m_done)
        return;
    m_done = true;
    qApp->removeEventFilter(this);
    hide();
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    Q_EMIT finished(answer);
    // Deleted later, since done() usually runs inside a button's clicked() signal.
    deleteLater();
}

QRect Alert::cardRect() const
{
    return m_card->geometry();
}

QString Alert::title() const
{
    return m_title->text();
}

QString Alert::message() const
{
    return m_message->text();
}

void Alert::place()
{
    // At most 400 and at least 0: a 300-wide window gives 300 - 48 = 252, a 600-wide one 400.
    const int width = std::max(0, std::min(metrics.width, this->width() - 2 * metrics.margin));
    m_card->layout()->activate();
    // Height for width, so wrapped title and message lines make the card taller.
    const int height = m_card->layout()->hasHeightForWidth() ? m_card->layout()->totalHeightForWidth(width)
                                                             : m_card->sizeHint().height();
    m_card->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

bool Alert::eventFilter(QObject* watched, QEvent* event)
{
    // Follows the window's size whenever it changes.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // Only while shown, not yet answered, and for widgets in this same window.
    if (!m_done && isVisible() && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window())
        return holdWindow(static_cast<QWidget*>(watched), event);
    return QWidget::eventFilter(watched, event);
}

bool Alert::holdWindow(QWidget* target, QEvent* event)
{
    const bool inside = target == this || isAncestorOf(target);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken here, the key is no shortcut of the window.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped, so keypad Enter counts as an unmodified key.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
            keyPressEvent(key);
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Tab with Shift goes backwards, like Backtab.
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
            return true;
        }
        // Space and Return press the focused button; nothing else is the
        // window's to see.
        const bool press = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Lets through only unmodified Space, Return and Enter aimed inside the alert; every other
        // key is swallowed.
        return !(inside && press && modifiers == Qt::NoModifier);
    }
    case QEvent::KeyRelease:
        return !inside;
    case QEvent::FocusIn:
        // Focus landing outside the alert, on the widget that really has it, is sent back to an
        // answer.
        if (inside || target != QApplication::focusWidget())
            return false;
        focusAnswer();
        return true;
    default:
        return false;
    }
}

bool Alert::focusNextPrevChild(bool next)
{
    // The window below waits for the answer: Tab goes round the buttons.
    if (m_answers.isEmpty())
        return true;
    qsizetype at = m_answers.indexOf(qobject_cast<SButton*>(QApplication::focusWidget()));
    // Wraps around: with 3 buttons, next from 2 gives 0, back from 0 gives (0 + 2) % 3 = 2; focus
    // off the buttons starts at 0.
    at = at < 0 ? 0 : (at + (next ? 1 : m_answers.size() - 1)) % m_answers.size();
    m_answers.at(at)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Alert::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape answers with the cancel button's index, or -1 when there is none.
        done(m_cancel ? int(m_answers.indexOf(m_cancel.data())) : -1);
        event->accept();
        return;
    }
    // Nothing reaches the window below.
    event->accept();
}

void Alert::mousePressEvent(QMouseEvent* event)
{
    // Accepting keeps clicks on the dimmed area from reaching the window below.
    event->accept();
}

void Alert::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Palette::surfaceOverlay.color());
    // The card is painted here, beneath m_card's child widgets.
    Surface::card(painter, QRectF(m_card->geometry()), metrics.radius, Elevation::Lg, Palette::borderDefault);
}

void Alert::resizeEvent(QResizeEvent*)
{
    // Keeps the card centred at each size.
    place();
}
