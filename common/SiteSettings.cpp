/*
 * Finds the program folder that the site settings file names through one key in one section.
 * siteSettingsAt checks each step of the file's path with files::entryAt, then checks read
 * permission and size, and reads the file. A file of no bytes is readable with an empty folder.
 * Any other text goes to siteSettingsIn, which parses it as INI-style UTF-8 lines, tracks the
 * current section and collects every line that gives the key. Those lines must agree on one
 * absolute folder. Each failure returns an Unreachable result whose Italian reason is meant for
 * the administrator.
 */
#include "SiteSettings.h"

#include "FileHandles.h"
#include "ProgramLocation.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <unistd.h>

namespace amb::site {

namespace {

// Far more than any site settings file holds: a larger one is not one.
constexpr qint64 kLargestFile = 1024 * 1024;

// kProgramFolderKey is split at its first '/': for a key written "s/k" the section is "s", and the
// key is "k" together with anything after a further slash.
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
    // An empty value is named in words rather than shown as empty guillemets; any other value goes
    // through files::shownShort.
    return value.isEmpty() ? QStringLiteral("un valore vuoto") : QStringLiteral("«%1»").arg(files::shownShort(value));
}

// The lines of `text`, ended by CR LF, LF or CR.
QList<QByteArray> linesOf(const QByteArray &text)
{
    // Each of CR LF, LF and CR ends one line. "a\r\nb\rc\n" gives "a", "b", "c", with no empty
    // last line after a final terminator, while "a\n\nb" keeps the blank line between.
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines << text.mid(start, i - start);
        // A CR followed by LF counts as one line end, not as two with an empty line between them.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a terminator is still returned.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// The value of a "key = value" line, from just after the "=": quoted parts
// taken as they stand, a ";" outside quotes starting a comment, blanks at
// its ends left out. Empty `problem` unless the value is not one folder (an
// unquoted comma) or its quotes are not closed.
QString valueOf(const QString &text, QString *problem)
{
    QString value;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes a backslash escapes only '"' and another backslash; any other backslash is
        // kept as written.
        if (inQuotes && c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'"' || text[i + 1] == u'\\')) {
            value += text[++i];
        } else if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (inQuotes) {
            value += c;
        } else if (c == u';') {
            // A ';' inside quotes is kept, so `"a;b" ; note` gives a;b.
            break;
        } else if (c == u',') {
            *problem = QStringLiteral("non indica una cartella sola: un percorso con la virgola va scritto tra "
                                      "virgolette");
            // An unquoted comma makes the whole value void: the caller sees only `problem`.
            return {};
        } else {
            value += c;
        }
    }
    // Quotes left open still return what was gathered, but the problem set here makes the caller
    // reject it.
    if (inQuotes)
        *problem = QStringLiteral("apre le virgolette e non le chiude");
    // The trim applies to the whole value, quoted parts included, so `" /srv "` gives /srv.
    return value.trimmed();
}

// Whether two values name one folder ("/srv/a" and "/srv/a/" do).
bool sameFolder(const QString &one, const QString &other)
{
    // An empty value matches only another empty value; otherwise both are normalised by cleanPath,
    // so "/srv//a/" equals "/srv/a".
    return one.isEmpty() || other.isEmpty() ? one.isEmpty() && other.isEmpty()
                                            : QDir::cleanPath(one) == QDir::cleanPath(other);
}

// The program folder that the site settings `text`, not empty, name.
SiteSettings siteSettingsIn(QByteArray text)
{
    const QString named = programFolderKeyShown();
    // A UTF-16 byte order mark in either byte order is rejected before any line is read.
    if (text.startsWith("\xff\xfe") || text.startsWith("\xfe\xff"))
        return unreachable(QStringLiteral("il file è scritto nella codifica UTF-16: va salvato nella codifica UTF-8"));
    // A UTF-8 byte order mark is dropped so that it does not become part of the first line.
    if (text.startsWith("\xef\xbb\xbf"))
        text.remove(0, 3);
    QString section;
    bool inSection = false;
    QList<Naming> namings;
    const QList<QByteArray> lines = linesOf(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        // A fresh stateless decoder for each line makes hasError report only that line, so the
        // message names the right line number.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = QString(decoder.decode(lines[i])).trimmed();
        // A NUL byte decodes without error, so it is checked on the raw bytes.
        if (decoder.hasError() || lines[i].contains('\0')) {
            return unreachable(QStringLiteral("la riga %1 non è scritta nella codifica UTF-8, la sola che vi si legge: "
                                              "il file va salvato nella codifica UTF-8")
                                   .arg(number));
        }
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        const auto invalid = [&] {
            return unreachable(QStringLiteral("contenuto non valido alla riga %1: vi si cerca %2").arg(number).arg(named));
        };
        // Text after the closing ']' is ignored; the name between the brackets is trimmed and
        // compared case-sensitively.
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            if (end < 0)
                return invalid();
            section = line.mid(1, end - 1).trimmed();
            inSection = section == kSection;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A non-blank, non-comment line without '=' fails the whole file, in whatever section it
        // stands.
        if (equals < 0)
            return invalid();
        // Lines of other sections or keys are skipped; the key is compared trimmed and
        // case-sensitively.
        if (!inSection || line.left(equals).trimmed() != kKey)
            continue;
        QString problem;
        const QString value = valueOf(line.mid(equals + 1), &problem);
        if (!problem.isEmpty())
            return unreachable(QStringLiteral("%1, alla riga %2, %3").arg(named).arg(number).arg(problem));
        // Every line that gives the key is kept, so repeated lines can be compared below.
        namings << Naming{number, value};
    }
    if (namings.isEmpty())
        return unreachable(QStringLiteral("manca ") + named);
    // Repeats are accepted when they name the same folder. At the first one that differs, the
    // message lists every line that gives the key, not just the two that differ.
    for (const Naming &naming : std::as_const(namings)) {
        if (sameFolder(naming.value, namings.first().value))
            continue;
        QStringList said;
        for (const Naming &each : std::as_const(namings))
            said << QStringLiteral("%1 alla riga %2").arg(quoted(each.value)).arg(each.line);
        return unreachable(QStringLiteral("%1 vi è data più volte con valori diversi: %2; va data una volta sola")
                               .arg(named, said.join(QStringLiteral(", "))));
    }
    const Naming &naming = namings.first();
    // An empty value passes this check and is read as the key left empty.
    if (!naming.value.isEmpty() && !naming.value.startsWith(u'/')) {
        return unreachable(QStringLiteral("%1, alla riga %2, vale %3, che non è un percorso completo: le impostazioni "
                                          "del sito devono indicare la cartella con il suo percorso completo, che "
                                          "comincia con «/»")
                               .arg(named)
                               .arg(naming.line)
                               .arg(quoted(naming.value)));
    }
    // The first line's value is returned as written, without cleanPath.
    return readable(naming.value);
}

} // namespace

QString programFolderKeyShown()
{
    return QStringLiteral("la chiave %1 nella sezione [%2]").arg(kKey, kSection);
}

SiteSettings siteSettingsAt(const QString &file)
{
    // A relative path is resolved against the current directory before its steps are walked.
    const QString path = QDir::cleanPath(QDir(file).absolutePath());
    const QStringList steps = path.split(u'/', Qt::SkipEmptyParts);
    QString at;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        at += u'/' + steps[i];
        // Only the last step must be a file; each step before it is checked as a folder, so the
        // first missing or unusable one is the one reported.
        const bool isFile = i + 1 == steps.size();
        const files::Entry entry =
            files::entryAt(at, isFile ? files::Entry::Kind::File : files::Entry::Kind::Folder);
        if (entry.state == files::Entry::State::Absent)
            return {};
        if (entry.state == files::Entry::State::Unusable)
            return unreachable(entry.reason);
    }
    // access() checks read permission before opening, which gives a short reason instead of the
    // system error text.
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return unreachable(QStringLiteral("permesso negato"));
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return unreachable(QStringLiteral("errore del sistema: %1").arg(in.errorString()));
    // A file larger than kLargestFile is refused before any of it is read.
    if (in.size() > kLargestFile)
        return unreachable(QStringLiteral("il file è troppo grande per essere le impostazioni del sito"));
    const QByteArray text = in.read(kLargestFile + 1);
    if (in.error() != QFileDevice::NoError)
        return unreachable(QStringLiteral("errore del sistema: %1").arg(in.errorString()));
    // Only a file of no bytes at all is the key left empty.
    if (text.isEmpty())
        return readable({});
    return siteSettingsIn(text);
}

} // namespace amb::site
