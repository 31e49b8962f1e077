/*
 * Shows the start-up picture from the program folder in a splash window, and decides how the start
 * goes on. A release of the mouse on the picture, Enter or Return, or the end of a five-second
 * single-shot timer all reach goOn, which emits proceed and then closes the window. Esc only stops
 * the timer and closes, so proceed is never emitted. m_leaving is shared by both paths, so
 * whichever comes first wins and later triggers do nothing. When the picture cannot be read, a
 * warning names the path and the reason, and a blank area takes the picture's place.
 */
#include "SplashForm.h"

#include "Dialogs.h"
#include "FileHandles.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace amb::shell {

SplashForm::SplashForm(const QString &programFolder, const QString &title, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen)
{
    setObjectName(QStringLiteral("Splash"));
    // The splash has no parent in main and is never deleted there; deletion on close is what frees
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_picture->setToolTip(QStringLiteral("Clicca qui per proseguire, Esc per uscire"));
    // Strong focus lets the label receive key presses, which the event filter installed on it
    // turns into Enter and Esc handling.
    m_picture->setFocusPolicy(Qt::StrongFocus);
    m_picture->installEventFilter(this);
    layout->addWidget(m_picture);
    // Read only when it is a file: a pipe in its place would hold the start.
    const QString path = QDir(programFolder).filePath(QStringLiteral("Splash.bmp"));
    QFile file(path);
    files::Entry place;
    QPixmap picture;
    QString why;
    if (!files::openRegularToRead(file, &place)) {
        // A missing file gets its own fixed reason; any other refusal from openRegularToRead
        // passes on the reason it reports.
        why = place.state == files::Entry::State::Absent ? QStringLiteral("file non trovato") : place.reason;
    } else {
        const QByteArray bytes = file.readAll();
        // A read error is checked after readAll, because readAll alone returns whatever bytes it
        // got before failing.
        if (file.error() != QFileDevice::NoError)
            why = QStringLiteral("errore del sistema: %1").arg(file.errorString());
        else if (!picture.loadFromData(bytes))
            why = QStringLiteral("non è un'immagine che il programma sa leggere");
    }
    // The pixmap stays null on every failure path (not opened, read error, undecodable data), so
    // this single test covers all three.
    if (picture.isNull()) {
        ui::showMessage(QStringLiteral("Impossibile trovare l'immagine di avvio\n\n%1: %2.\nIl programma prosegue "
                                       "senza immagine; per riaverla rimettere il file al suo posto, leggibile "
                                       "dall'utente.")
                            .arg(files::shown(path), why),
                        title, ui::Icon::Warning);
        // Without a picture the label has no size of its own; the minimum keeps a clickable
        // 320x200 area.
        m_picture->setMinimumSize(320, 200);
    } else {
        m_picture->setPixmap(picture);
        // The window is fixed to the image's exact size, so the picture fills it with no margins,
        // since the layout margins are zero.
        setFixedSize(picture.size());
    }
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // 5000 ms, once: the timer is only the fallback when the user neither clicks nor presses a
    // key.
    m_timer->setInterval(5000);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SplashForm::goOn);
    m_timer->start();
}

void SplashForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus goes to the label on each show, so Enter and Esc reach the filter without a click
    // first.
    m_picture->setFocus();
}

void SplashForm::goOn()
{
    // Guards against a second proceed, for example the timer firing while a click is being
    // handled.
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer->stop();
    // Emitted before close(), so whatever the receiver opens already exists when the splash
    // closes.
    Q_EMIT proceed();
    close();
}

bool SplashForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture) {
        if (event->type() == QEvent::MouseButtonRelease) {
            goOn();
            // The event is consumed so the label does no further handling of the release.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                goOn();
                return true;
            }
            if (key == Qt::Key_Escape) {
                // Same guard and timer stop as goOn, but no proceed: nothing after the splash is
                // started.
                m_leaving = true;
                m_timer->stop();
                close();
                return true;
            }
        }
    }
    // Events for other objects, and other event types on the picture, go to the base handling
    // unchanged.
    return QWidget::eventFilter(watched, event);
}

} // namespace amb::shell
