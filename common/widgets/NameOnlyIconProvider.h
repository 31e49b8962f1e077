#pragma once

#include "AmbrivoWidgets.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace amb::ui {

// Icons and types of the entries of a file list told from their names (and
// whether they are folders) alone. Qt's own provider opens a file whose name
// does not tell its type and reads its first bytes, in the thread that shows
// the list: one file whose read hangs (/proc/kmsg, a share that stopped
// answering) would hold the window for good.
class AMB_WIDGETS_EXPORT NameOnlyIconProvider : public QFileIconProvider
{
public:
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
    using QFileIconProvider::icon;

    // The one the suite's file lists and folder trees share (never freed:
    // the models and dialogs that hold it may outlive any owner).
    static NameOnlyIconProvider *shared();

private:
    QMimeDatabase m_types;
};

} // namespace amb::ui
