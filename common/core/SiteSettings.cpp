#include "SiteSettings.h"

#include "FileHandles.h"
#include "HiddenCharacters.h"
#include "ProgramLocation.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

#include <unistd.h>

namespace amb::site {

namespace {

// Far more than any site settings file holds: a larger one is not one.
constexpr qint64 kLargestFile = 1024 * 1024;

const QString kSection = QString::fromLatin1(ProgramLocation::kProgramFolderKey).section(u'/', 0, 0);
const QString kKey = QString::fromLatin1(ProgramLocation::kProgramFolderKey).section(u'/', 1);

SiteSettings unreachable(const QString &reason)
{
    return {SiteSettings::State::Unreachable, {}, reason};
}

SiteSettings readable(const QString &programFolder)
{
    return {SiteSettings::State::Readable, programFolder, {}};
}

// One line of the key that names the program folder: its number (from 1)
// and its value.
struct Naming
{
    int line = 0;
    QString value;
};

// A value as the administrator is told of it.
QString quoted(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("un valore vuoto") : QStringLiteral("«%1»").arg(files::shownShort(text::withCodesShown(value)));
}

// Why the line `number`, `text`, has no place in the file, and what the file
// may hold.
SiteSettings lineOutOfPlace(int number, const QString &text, const QString &why)
{
    return unreachable(QStringLiteral("la riga %1, «%2», %3: oltre a commenti e righe vuote, il file contiene solo la "
                                      "riga [%4] e sotto di essa la riga %5= con la cartella")
                           .arg(number)
                           .arg(files::shownShort(text::withCodesShown(text)), why, kSection, kKey));
}

// Why `line`, which starts with "[", is not the line of the one section;
// empty when it is: "[name]", blanks round the name, a comment from ";"
// after it.
QString sectionProblem(const QString &line)
{
    const qsizetype end = line.indexOf(u']');
    if (const char32_t invisible = text::firstInvisible(QStringView(line).left(end < 0 ? line.size() : end + 1)))
        return QStringLiteral("contiene ") + text::invisibleNamed(invisible);
    if (end < 0)
        return QStringLiteral("non chiude la parentesi quadra della sezione");
    const QString after = line.mid(end + 1).trimmed();
    if (!after.isEmpty() && !after.startsWith(u';'))
        return QStringLiteral("ha altro testo dopo la parentesi quadra della sezione");
    const QString section = line.mid(1, end - 1).trimmed();
    if (section == kSection)
        return {};
    if (section.compare(kSection, Qt::CaseInsensitive) == 0)
        return QStringLiteral("scrive la sezione con altre maiuscole e minuscole");
    return QStringLiteral("apre un'altra sezione");
}

// Why the key of a "key = value" line is not the one the file names the
// folder with; empty when it is.
QString keyProblem(const QString &key)
{
    if (const char32_t invisible = text::firstInvisible(key))
        return QStringLiteral("contiene ") + text::invisibleNamed(invisible);
    if (key == kKey)
        return {};
    if (key.compare(kKey, Qt::CaseInsensitive) == 0)
        return QStringLiteral("scrive la chiave con altre maiuscole e minuscole");
    return QStringLiteral("dà un'altra chiave");
}

// The value of a "key = value" line, from just after the "=": quoted parts
// taken as they stand, a ";" outside quotes starting a comment, blanks at
// its ends left out. Empty `problem` unless the value is not one folder (an
// unquoted comma), holds an unquoted "#" (a comment written the other way,
// which would become part of the name) or its quotes are not closed.
QString valueOf(const QString &text, QString *problem)
{
    QString value;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes && c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'"' || text[i + 1] == u'\\')) {
            value += text[++i];
        } else if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (inQuotes) {
            value += c;
        } else if (c == u';') {
            break;
        } else if (c == u',') {
            *problem = QStringLiteral("non indica una cartella sola: un percorso con la virgola va scritto tra "
                                      "virgolette");
            return {};
        } else if (c == u'#') {
            *problem = QStringLiteral("ha «#» fuori dalle virgolette: un commento va scritto dopo «;», un nome che "
                                      "contiene «#» tra virgolette");
            return {};
        } else {
            value += c;
        }
    }
    if (inQuotes)
        *problem = QStringLiteral("apre le virgolette e non le chiude");
    return value.trimmed();
}

// Why `value` does not name one folder by itself; empty when it does: the
// key left empty, or a whole path without "." and ".." steps. A relative
// path would be made wherever the program was started, and a ".." is
// resolved by the system through the links on its way, not by its name.
QString pathProblem(const QString &value)
{
    if (value.isEmpty())
        return {};
    if (const QString lookAlike = text::lookAlikeProblem(value); !lookAlike.isEmpty()) {
        return QStringLiteral("vale %1, che %2: la cartella sarebbe un'altra da quella che si legge; %3 va tolto "
                              "dal file")
            .arg(quoted(value), lookAlike,
                 text::firstInvisible(value) ? QStringLiteral("il carattere") : QStringLiteral("lo spazio"));
    }
    if (!value.startsWith(u'/')) {
        return QStringLiteral("vale %1, che non è un percorso completo: le impostazioni del sito devono indicare la "
                              "cartella con il suo percorso completo, che comincia con «/»")
            .arg(quoted(value));
    }
    for (const QStringView step : QStringView(value).split(u'/')) {
        if (step == u"." || step == u"..") {
            return QStringLiteral("vale %1, che ha il passo «%2»: le impostazioni del sito devono indicare la "
                                  "cartella con il suo percorso, senza passi «.» e «..»")
                .arg(quoted(value), step.toString());
        }
    }
    return {};
}

// Whether two values name one folder ("/srv/a" and "/srv/a/" do).
bool sameFolder(const QString &one, const QString &other)
{
    return one.isEmpty() || other.isEmpty() ? one.isEmpty() && other.isEmpty()
                                            : QDir::cleanPath(one) == QDir::cleanPath(other);
}

// The program folder that the site settings `text`, not empty, name. Each
// line is looked at once, and the reason names at most two of them.
SiteSettings siteSettingsIn(QByteArray text)
{
    const QString named = programFolderKeyShown();
    // UTF-32's little-endian mark begins as UTF-16's does.
    if (text.startsWith(QByteArray("\xff\xfe\0\0", 4)) || text.startsWith(QByteArray("\0\0\xfe\xff", 4)))
        return unreachable(QStringLiteral("il file è scritto nella codifica UTF-32: va salvato nella codifica UTF-8"));
    if (text.startsWith("\xff\xfe") || text.startsWith("\xfe\xff"))
        return unreachable(QStringLiteral("il file è scritto nella codifica UTF-16: va salvato nella codifica UTF-8"));
    if (text.startsWith("\xef\xbb\xbf"))
        text.remove(0, 3);
    bool inSection = false;
    // The first naming, the first one of another folder, and how many there
    // are in all.
    std::optional<Naming> first;
    std::optional<Naming> other;
    int namings = 0;
    int number = 0;
    for (qsizetype start = 0; start < text.size();) {
        // A line ends at CR LF, LF or CR.
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QByteArrayView bytes(text.constData() + start, end - start);
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        ++number;

        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = QString(decoder.decode(bytes)).trimmed();
        if (decoder.hasError()) {
            return unreachable(QStringLiteral("la riga %1 non è scritta nella codifica UTF-8, la sola che vi si legge: "
                                              "il file va salvato nella codifica UTF-8")
                                   .arg(number));
        }
        if (bytes.contains('\0')) {
            return unreachable(QStringLiteral("la riga %1 contiene un byte nullo, che un file di testo non ha (un file "
                                              "salvato nella codifica UTF-16 o UTF-32 ne ha tra le lettere): il file "
                                              "va salvato come testo nella codifica UTF-8")
                                   .arg(number));
        }
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (const QString problem = sectionProblem(line); !problem.isEmpty())
                return lineOutOfPlace(number, line, problem);
            inSection = true;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            return lineOutOfPlace(number, line, QStringLiteral("non è né una sezione né una chiave con il suo valore"));
        if (const QString problem = keyProblem(line.left(equals).trimmed()); !problem.isEmpty())
            return lineOutOfPlace(number, line, problem);
        if (!inSection)
            return lineOutOfPlace(number, line, QStringLiteral("viene prima della riga [%1]").arg(kSection));
        QString problem;
        const QString value = valueOf(line.mid(equals + 1), &problem);
        if (problem.isEmpty())
            problem = pathProblem(value);
        if (!problem.isEmpty())
            return unreachable(QStringLiteral("%1, alla riga %2, %3").arg(named).arg(number).arg(problem));
        ++namings;
        if (!first)
            first = Naming{number, value};
        else if (!other && !sameFolder(value, first->value))
            other = Naming{number, value};
    }
    if (!first)
        return unreachable(QStringLiteral("manca ") + named);
    if (other) {
        const int more = namings - 2;
        const QString andMore = more == 0   ? QString()
                              : more == 1 ? QStringLiteral(" e in un'altra riga")
                                          : QStringLiteral(" e in altre %1 righe").arg(more);
        return unreachable(QStringLiteral("%1 vi è data più volte con valori diversi: %2 alla riga %3, %4 alla riga "
                                          "%5%6; va data una volta sola")
                               .arg(named, quoted(first->value), QString::number(first->line),
                                    quoted(other->value), QString::number(other->line), andMore));
    }
    return readable(first->value);
}

} // namespace

QString programFolderKeyShown()
{
    return QStringLiteral("la chiave %1 nella sezione [%2]").arg(kKey, kSection);
}

SiteSettings siteSettingsAt(const QString &file)
{
    const QString path = QDir::cleanPath(QDir(file).absolutePath());
    const QStringList steps = path.split(u'/', Qt::SkipEmptyParts);
    QString at;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        at += u'/' + steps[i];
        const bool isFile = i + 1 == steps.size();
        const files::Entry entry =
            files::entryAt(at, isFile ? files::Entry::Kind::File : files::Entry::Kind::Folder);
        if (entry.state == files::Entry::State::Absent)
            return {};
        if (entry.state == files::Entry::State::Unusable)
            return unreachable(entry.reason);
    }
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return unreachable(QStringLiteral("permesso negato"));
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return unreachable(QStringLiteral("errore del sistema: %1").arg(in.errorString()));
    const QByteArray text = in.read(kLargestFile + 1);
    if (in.error() != QFileDevice::NoError)
        return unreachable(QStringLiteral("errore del sistema: %1").arg(in.errorString()));
    if (text.size() > kLargestFile)
        return unreachable(QStringLiteral("il file è più grande di %1 MiB, troppo per essere le impostazioni del sito")
                               .arg(kLargestFile / (1024 * 1024)));
    // Only a file of no bytes at all is the key left empty.
    if (text.isEmpty())
        return readable({});
    return siteSettingsIn(text);
}

} // namespace amb::site
