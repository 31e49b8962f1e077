#include "DataSourceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "AtomicFile.h"
#include "FileHandles.h"
#include "HiddenCharacters.h"

#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

namespace amb::shell {

namespace {

// Why line 1, `bytes`, names no folder the program may use; empty when it
// names one. `shown` receives the line as the user is shown it.
QString folderProblem(const QByteArray &bytes, QString *shown)
{
    // A stateless decoder means hasError reflects only these bytes. `shown` is set even when the
    // line is refused, so the user sees what was read.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString folder = decoder.decode(bytes);
    *shown = text::withCodesShown(folder);
    if (decoder.hasError()) {
        return QStringLiteral("Non è scritta nella codifica UTF-8, la sola che il programma vi legge: vi sono byte di "
                              "un'altra codifica (come Latin-1), e la cartella sarebbe un'altra da quella che si legge.");
    }
    if (const QString lookAlike = text::lookAlikeProblem(folder); !lookAlike.isEmpty()) {
        QString reason = lookAlike + QStringLiteral(": la cartella sarebbe un'altra da quella che si legge.");
        // The look-alike reason becomes the start of a sentence, so its first letter is raised. It
        // is non-empty here, so index 0 exists.
        reason[0] = reason[0].toUpper();
        return reason;
    }
    if (folder.isEmpty())
        return QStringLiteral("La riga è vuota: deve indicare la Cartella Archivi con il suo percorso completo, che "
                              "inizia con «/».");
    if (!QDir::isAbsolutePath(folder))
        return QStringLiteral("Non è un percorso completo: deve iniziare con «/».");
    return {};
}

} // namespace

DataSourceReading DataSourceFile::examine(const QString &path)
{
    DataSourceReading reading;
    using State = DataSourceReading::State;
    const files::Entry place = files::entryAt(path);
    if (place.state == files::Entry::State::Absent)
        return reading;
    if (place.state == files::Entry::State::Unusable) {
        reading.state = State::Unusable;
        reading.reason = place.reason;
        return reading;
    }
    QFile file(path);
    files::Entry opened;
    if (!files::openRegularToRead(file, &opened)) {
        // The entry can vanish between entryAt and the open; that case reports Absent rather than
        // Unreadable.
        reading.state = opened.state == files::Entry::State::Absent ? State::Absent : State::Unreadable;
        reading.reason = opened.reason;
        return reading;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reading.state = State::Unreadable;
        reading.reason = file.errorString();
        return reading;
    }
    // split always yields at least one element, so lines[0] exists below even for a file with no
    // newline.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    reading.state = State::Incomplete;
    if (text.isEmpty()) {
        reading.reason = QStringLiteral("il file è vuoto");
        return reading;
    }
    if (const QString problem = folderProblem(lines[0], &reading.folderText); !problem.isEmpty()) {
        reading.state = State::FolderRefused;
        reading.reason = problem;
        return reading;
    }
    // folderProblem has already found these bytes valid UTF-8, so this decoding gives the same
    // text that was checked.
    reading.source.dataFolder = QString::fromUtf8(lines[0]);
    const QString kinds = QStringLiteral("0 per un Server, 1 per un Client");
    if (lines.size() < 2 || (lines.size() == 2 && lines[1].isEmpty())) {
        reading.reason = QStringLiteral("manca la riga 2, il tipo di installazione (%1)").arg(kinds);
        return reading;
    }
    bool ok = false;
    const QString type = QString::fromUtf8(lines[1]).trimmed();
    // The text is trimmed first, so " 1 " reads as 1.
    reading.source.installType = type.toInt(&ok);
    if (!ok) {
        reading.source.installType = 0;
        reading.reason = QStringLiteral("la riga 2, «%1», non è un numero: vi va il tipo di installazione (%2)")
                             .arg(files::shownShort(text::withCodesShown(type)), kinds);
        return reading;
    }
    reading.state = State::Read;
    return reading;
}

std::optional<DataSource> DataSourceFile::read(const QString &path)
{
    const DataSourceReading reading = examine(path);
    if (reading.state != DataSourceReading::State::Read)
        return std::nullopt;
    return reading.source;
}

bool DataSourceFile::write(const QString &path, const DataSource &source, QString *error)
{
    QString saveError;
    // Each line ends in CR LF, the form examine strips back off.
    if (writeWholeFile(path, source.dataFolder.toUtf8() + "\r\n" + QByteArray::number(source.installType) + "\r\n",
                       &saveError))
        return true;
    if (error) {
        // The system's reason, of the file or of its folder, whichever refuses.
        const QByteArray file = QFile::encodeName(path);
        const QString folder = QFileInfo(path).absolutePath();
        // AT_EACCESS checks with the effective user and group IDs; the lambda is true when the
        // access is denied.
        const auto refused = [](const QByteArray &at, int mode) {
            return ::faccessat(AT_FDCWD, at.constData(), mode, AT_EACCESS) != 0;
        };
        // An existing but unwritable file gets the file's reason; otherwise an unwritable folder
        // gets the folder's. Failing both, writeWholeFile's own message is kept.
        if (!refused(file, F_OK) && refused(file, W_OK))
            *error = QStringLiteral("il file non si può scrivere (errore del sistema: %1)").arg(files::systemError());
        else if (refused(QFile::encodeName(folder), W_OK))
            *error = QStringLiteral("la cartella %1 non si può scrivere (errore del sistema: %2)")
                         .arg(files::shown(folder), files::systemError());
        else
            *error = saveError;
    }
    return false;
}

} // namespace amb::shell
