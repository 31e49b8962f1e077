/*
 * Shows the picture files of the program folder's "immagini" folder in a list, with a scaled
 * preview of the selected one, and provides static helpers to locate that folder, list it and copy
 * a picture into it. The constructor builds the list, three buttons and the preview label, adds
 * one to the base's open-form count and registers with it; the destructor notifies the base and
 * takes one off the count. Adding and removing both end in refresh, which lists the folder again
 * and redraws the preview.
 */
#include "ImagesForm.h"

#include "AtomicFile.h"
#include "Dialogs.h"
#include "FileHandles.h"
#include "GroupShare.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace amb::base {

ImagesForm::ImagesForm(IBase *base, QWidget *parent)
    : QWidget(parent)
    , m_base(base)
{
    setObjectName(QStringLiteral("ImagesForm"));
    setWindowTitle(base->values().appTitle + QStringLiteral(" : Gestione Immagini"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstImmagini"));
    left->addWidget(m_list);
    auto *add = new QPushButton(QStringLiteral("Aggiungi"), this);
    add->setObjectName(QStringLiteral("BNuovo"));
    auto *remove = new QPushButton(QStringLiteral("Elimina"), this);
    remove->setObjectName(QStringLiteral("BElimina"));
    auto *close = new QPushButton(QStringLiteral("Esci"), this);
    close->setObjectName(QStringLiteral("BEsci"));
    left->addWidget(add);
    left->addWidget(remove);
    left->addWidget(close);
    layout->addLayout(left);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("Immag"));
    m_preview->setMinimumSize(320, 240);
    m_preview->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_preview, 1);
    connect(add, &QPushButton::clicked, this, &ImagesForm::add);
    connect(remove, &QPushButton::clicked, this, &ImagesForm::removeCurrent);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_list, &QListWidget::currentRowChanged, this, &ImagesForm::preview);
    // The count goes up here and down in the destructor, so each open form counts once while it
    // exists.
    base->setOpenFormsCount(base->openFormsCount() + 1);
    base->registerForm(this);
    refresh();
}

ImagesForm::~ImagesForm()
{
    m_base->notifyFormClosed();
    m_base->setOpenFormsCount(m_base->openFormsCount() - 1);
}

QString ImagesForm::folder(const IBase &base)
{
    // The path is only composed here; the folder itself is created by addPicture when a picture is
    // first copied.
    return QDir(base.values().programFolder).filePath(QStringLiteral("immagini"));
}

QStringList ImagesForm::pictures(const IBase &base)
{
    QStringList filters;
    // One filter per format this Qt build can read, such as "*.png" for png, so the list follows
    // the installed image plugins.
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        filters << QStringLiteral("*.") + QString::fromLatin1(format);
    QStringList paths;
    // Only files, sorted by name with case ignored; a missing folder gives an empty list.
    const auto entries = QDir(folder(base)).entryInfoList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
        paths << entry.absoluteFilePath();
    return paths;
}

QString ImagesForm::addPicture(const IBase &base, const QString &source, QString *why)
{
    // Writes the reason only when the caller asked for one, and returns the empty path that
    // signals failure.
    const auto refused = [why](const QString &reason) {
        if (why)
            *why = reason;
        return QString();
    };
    // Read whole before anything in the folder changes: what is not a
    // picture, or cannot be read, changes nothing there.
    QFile from(source);
    files::Entry opened;
    if (!files::openRegularToRead(from, &opened)) {
        return refused(QStringLiteral("%1: %2.\nScegliere un file di immagine che l'utente possa leggere.")
                           .arg(files::shown(source), opened.state == files::Entry::State::Absent
                                                          ? QStringLiteral("file non trovato")
                                                          : QStringLiteral("impossibile leggerlo (%1)").arg(opened.reason)));
    }
    // The whole file is held in memory, so the check and the copy both use exactly these bytes.
    const QByteArray bytes = from.readAll();
    if (from.error() != QFileDevice::NoError) {
        return refused(QStringLiteral("%1: impossibile leggerlo (%2).\nScegliere un file di immagine che l'utente "
                                      "possa leggere.")
                           .arg(files::shown(source), from.errorString()));
    }
    from.close();
    QBuffer buffer;
    buffer.setData(bytes);
    // The format is guessed from the bytes, not the extension, so a renamed non-picture is refused
    // and a picture with an odd extension is accepted.
    if (QImageReader(&buffer).format().isEmpty()) {
        return refused(QStringLiteral("%1: non è un'immagine che il programma sa leggere.\nScegliere un file di "
                                      "immagine (PNG, JPEG, BMP o GIF).")
                           .arg(files::shown(source)));
    }
    // In a program folder its group shares, the folder and the copy are the
    // group's, whatever the picture's own permissions and the user's umask,
    // also a folder an earlier build left its owner's alone.
    const QString pictures = folder(base);
    const QString target = QDir(pictures).filePath(QFileInfo(source).fileName());
    // A source that already is the stored file needs no copy and counts as success.
    if (QFileInfo(target) == QFileInfo(source))
        return target;
    const GroupShare::MadeFolders made = GroupShare::makeFolders(pictures);
    if (!made.made()) {
        return refused(QStringLiteral("Impossibile creare la cartella delle immagini %1: %2 (errore del sistema: %3).\n"
                                      "Dare all'utente il permesso di scrivere nella cartella del programma, poi "
                                      "riprovare.")
                           .arg(files::shown(pictures), files::shown(made.refusedIn), files::systemError(made.error)));
    }
    // The folder is shared before anything is written into it.
    GroupShare::share(pictures);
    // The picture of the same name is replaced only by a whole copy.
    try {
        ReplacingFile copy(target);
        QIODevice &out = copy.open();
        // A short write is turned into a FileError, so it gets the same message as a failure to
        // open or commit.
        if (out.write(bytes) != bytes.size())
            throw FileError(files::shown(target), out.errorString());
        copy.commit();
    } catch (const FileError &error) {
        // The target can still exist after a failure only if it was there before, so the message
        // can say the old picture was kept.
        const bool replacing = QFileInfo::exists(target);
        return refused(QStringLiteral("La cartella delle immagini %1 non accetta la copia: %2.\n%3Dare all'utente il "
                                      "permesso di scrivere nella cartella, o farvi spazio, poi riprovare.")
                           .arg(files::shown(pictures), error.reason().isEmpty() ? error.message() : error.reason(),
                                replacing ? QStringLiteral("L'immagine %1 che vi era è rimasta com'era.\n")
                                                .arg(QFileInfo(target).fileName())
                                          : QString()));
    }
    // The copy is shared only once it is committed in place.
    GroupShare::share(target);
    return target;
}

void ImagesForm::refresh()
{
    m_list->clear();
    for (const QString &path : pictures(*m_base))
        m_list->addItem(QFileInfo(path).fileName());
    preview();
}

void ImagesForm::add()
{
    const QString source = ui::Dialogs::current().openFile(
        this, {QStringLiteral("Aggiungi Immagine"), QString(), QStringLiteral("Immagini (*.png *.jpg *.jpeg *.bmp *.gif)")});
    // An empty path means the dialog was cancelled.
    if (source.isEmpty())
        return;
    if (QString why; addPicture(*m_base, source, &why).isEmpty())
        ui::showMessage(QStringLiteral("Impossibile Aggiungere l'Immagine.\n\n") + why, m_base->values().appTitle,
                        ui::Icon::Warning, ui::Button::Ok, ui::Button::NoButton, this);
    // The list is refreshed after a failure too.
    refresh();
}

void ImagesForm::removeCurrent()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // No is the default, so Enter alone deletes nothing.
    if (!ui::askYesNo(QStringLiteral("Sicuro di Voler Eliminare il Dato ? "), m_base->values().appTitle,
                      ui::Icon::Question, ui::Button::No, this))
        return;
    // The path is rebuilt from the item's text, which refresh filled with the file name alone.
    QFile::remove(QDir(folder(*m_base)).filePath(item->text()));
    refresh();
}

void ImagesForm::preview()
{
    QListWidgetItem *item = m_list->currentItem();
    // Cleared first, so a file that fails to load shows nothing instead of the previous picture.
    m_preview->clear();
    if (!item)
        return;
    const QPixmap picture(QDir(folder(*m_base)).filePath(item->text()));
    if (!picture.isNull())
        m_preview->setPixmap(picture.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace amb::base
