#pragma once

#include "IBase.h"

#include <QWidget>

class QLabel;
class QListWidget;

namespace amb::base {

// The pictures the suite keeps (logos and the like) in the program folder's
// "immagini" folder: a list, a preview, and adding and removing pictures.
class ImagesForm : public QWidget
{
    Q_OBJECT

public:
    explicit ImagesForm(IBase *base, QWidget *parent = nullptr);
    ~ImagesForm() override;

    static QString folder(const IBase &base);
    static QStringList pictures(const IBase &base);
    // Copies a picture into the folder, in the place of one of the same name
    // only once the copy is whole; the stored file's path, "" on failure,
    // `why` then naming the file and the reason, with what to do.
    static QString addPicture(const IBase &base, const QString &source, QString *why = nullptr);

    void refresh();

private:
    void add();
    void removeCurrent();
    void preview();

    IBase *m_base;
    QListWidget *m_list = nullptr;
    QLabel *m_preview = nullptr;
};

} // namespace amb::base
