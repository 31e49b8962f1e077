#include "ImagesForm.h"

#include "Dialogs.h"
#include "GroupShare.h"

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
    return QDir(base.values().programFolder).filePath(QStringLiteral("immagini"));
}

QStringList ImagesForm::pictures(const IBase &base)
{
    QStringList filters;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        filters << QStringLiteral("*.") + QString::fromLatin1(format);
    QStringList paths;
    const auto entries = QDir(folder(base)).entryInfoList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
        paths << entry.absoluteFilePath();
    return paths;
}

QString ImagesForm::addPicture(const IBase &base, const QString &source)
{
    const QFileInfo from(source);
    if (!from.isFile() || QImageReader(source).format().isEmpty())
        return {};
    // In a program folder its group shares, the folder and the copy are the
    // group's, whatever the picture's own permissions and the user's umask,
    // also a folder an earlier build left its owner's alone.
    const QString pictures = folder(base);
    GroupShare::makeFolders(pictures);
    GroupShare::share(pictures);
    const QString target = QDir(pictures).filePath(from.fileName());
    if (QFileInfo(target) == from)
        return target;
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return {};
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
    if (source.isEmpty())
        return;
    if (addPicture(*m_base, source).isEmpty())
        ui::showMessage(QStringLiteral("Impossibile Aggiungere l'Immagine."), m_base->values().appTitle,
                        ui::Icon::Warning, ui::Button::Ok, ui::Button::NoButton, this);
    refresh();
}

void ImagesForm::removeCurrent()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    if (!ui::askYesNo(QStringLiteral("Sicuro di Voler Eliminare il Dato ? "), m_base->values().appTitle,
                      ui::Icon::Question, ui::Button::No, this))
        return;
    QFile::remove(QDir(folder(*m_base)).filePath(item->text()));
    refresh();
}

void ImagesForm::preview()
{
    QListWidgetItem *item = m_list->currentItem();
    m_preview->clear();
    if (!item)
        return;
    const QPixmap picture(QDir(folder(*m_base)).filePath(item->text()));
    if (!picture.isNull())
        m_preview->setPixmap(picture.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace amb::base
