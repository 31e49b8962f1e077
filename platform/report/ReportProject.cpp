#include "ReportProject.h"

#include "AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>

namespace amb::report {

namespace {

constexpr int kFormat = 1;
constexpr int kMaxTexts = 500;
constexpr int kMaxColumns = 60;
constexpr int kMaxLineLength = 20000;

struct Word
{
    const char *text;
    int value;
};

const Word kAligns[] = {{"sinistra", int(Align::Left)}, {"centro", int(Align::Center)}, {"destra", int(Align::Right)}};
const Word kPageSets[] = {{"tutte", int(PageSet::All)},
                          {"prima", int(PageSet::First)},
                          {"ultima", int(PageSet::Last)},
                          {"prima e ultima", int(PageSet::FirstAndLast)}};
const Word kPapers[] = {{"A4", QPageSize::A4},
                        {"A3", QPageSize::A3},
                        {"A5", QPageSize::A5},
                        {"Letter", QPageSize::Letter},
                        {"Legal", QPageSize::Legal}};
const Word kOrientations[] = {{"verticale", QPageLayout::Portrait}, {"orizzontale", QPageLayout::Landscape}};
const Word kYesNo[] = {{"si", 1}, {"sì", 1}, {"no", 0}};

template<size_t N>
std::optional<int> lookupWord(const Word (&words)[N], const QString &text)
{
    for (const Word &word : words) {
        if (text.compare(QString::fromUtf8(word.text), Qt::CaseInsensitive) == 0)
            return word.value;
    }
    return std::nullopt;
}

template<size_t N>
QString wordOf(const Word (&words)[N], int value)
{
    for (const Word &word : words) {
        if (word.value == value)
            return QString::fromUtf8(word.text);
    }
    return QString::fromUtf8(words[0].text);
}

template<size_t N>
QString choices(const Word (&words)[N])
{
    QStringList list;
    for (const Word &word : words)
        list << QString::fromUtf8(word.text);
    return list.join(QStringLiteral(", "));
}

// Thrown inside the parser only; parse() turns it into a message.
struct BadLine
{
    QString message;
};

std::optional<double> number(QString text)
{
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString numberText(double value)
{
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

double millimetres(const QString &text, double minimum)
{
    const auto value = number(text);
    if (!value || *value < minimum || *value > ReportProject::kMaxMillimetres)
        throw BadLine{QCoreApplication::translate("ReportProject", "misura non valida \"%1\"").arg(text.trimmed())};
    return *value;
}

QRectF rectangle(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 4)
        throw BadLine{QCoreApplication::translate("ReportProject",
                                                  "la posizione vuole quattro misure (sinistra; alto; larghezza; altezza)")};
    const double left = millimetres(parts[0], 0.0);
    const double top = millimetres(parts[1], 0.0);
    const double width = millimetres(parts[2], 0.1);
    const double height = millimetres(parts[3], 0.1);
    return {left, top, width, height};
}

QString rectangleText(const QRectF &rect)
{
    return QStringList{numberText(rect.left()), numberText(rect.top()), numberText(rect.width()),
                       numberText(rect.height())}
        .join(QStringLiteral("; "));
}

FontSpec font(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    FontSpec spec;
    spec.family = parts.value(0).trimmed();
    if (spec.family.isEmpty())
        spec.family = FontSpec().family;
    if (spec.family.size() > FontSpec::kMaxFamilyLength)
        throw BadLine{QCoreApplication::translate("ReportProject", "nome del carattere troppo lungo")};
    if (parts.size() > 1) {
        const auto size = number(parts[1]);
        if (!size || *size < FontSpec::kMinSize || *size > FontSpec::kMaxSize)
            throw BadLine{
                QCoreApplication::translate("ReportProject", "dimensione del carattere non valida \"%1\"").arg(parts[1].trimmed())};
        spec.size = *size;
    }
    for (int i = 2; i < parts.size(); ++i) {
        const QString style = parts[i].trimmed().toLower();
        if (style == QLatin1String("grassetto"))
            spec.bold = true;
        else if (style == QLatin1String("corsivo"))
            spec.italic = true;
        else if (style != QLatin1String("normale") && !style.isEmpty())
            throw BadLine{QCoreApplication::translate("ReportProject", "stile del carattere sconosciuto \"%1\"").arg(style)};
    }
    return spec;
}

QString fontText(const FontSpec &spec)
{
    QStringList parts{spec.family, numberText(spec.size)};
    if (spec.bold)
        parts << QStringLiteral("grassetto");
    if (spec.italic)
        parts << QStringLiteral("corsivo");
    return parts.join(QStringLiteral("; "));
}

template<size_t N>
int word(const Word (&words)[N], const QString &text)
{
    const auto value = lookupWord(words, text.trimmed());
    if (!value)
        throw BadLine{QCoreApplication::translate("ReportProject", "valore \"%1\" non ammesso (ammessi: %2)")
                          .arg(text.trimmed(), choices(words))};
    return *value;
}

QString unescape(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('n')) {
                result += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('t')) {
                result += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                result += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString escape(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\r'), QString());
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return text;
}

// "70 sinistra; 22 destra; 12": each column's width and alignment (left when not given).
QList<TextColumn> textColumns(const QString &text)
{
    QList<TextColumn> columns;
    if (text.trimmed().isEmpty())
        return columns;
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() > kMaxColumns)
        throw BadLine{QCoreApplication::translate("ReportProject", "troppe colonne")};
    for (const QString &part : parts) {
        const QString column = part.trimmed();
        const qsizetype blank = column.indexOf(QLatin1Char(' '));
        TextColumn parsed;
        parsed.width = millimetres(blank < 0 ? column : column.left(blank), 0.1);
        if (blank >= 0)
            parsed.align = Align(word(kAligns, column.mid(blank + 1)));
        columns.append(parsed);
    }
    return columns;
}

enum class Section { None, Project, Text, Table, Column };

class Parser
{
public:
    ReportProject project;

    void line(const QString &raw)
    {
        const QString text = raw.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            return;
        if (text.startsWith(QLatin1Char('['))) {
            if (!text.endsWith(QLatin1Char(']')))
                throw BadLine{QCoreApplication::translate("ReportProject", "sezione senza \"]\" finale")};
            openSection(text.mid(1, text.size() - 2).trimmed());
            return;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals <= 0)
            throw BadLine{QCoreApplication::translate("ReportProject", "riga senza \"chiave = valore\"")};
        if (m_section == Section::None)
            throw BadLine{QCoreApplication::translate("ReportProject", "il file non comincia con la sezione [Progetto]")};
        assign(text.left(equals).trimmed().toLower(), unescape(text.mid(equals + 1).trimmed()));
    }

    void finish()
    {
        if (m_section == Section::None)
            throw BadLine{QCoreApplication::translate("ReportProject", "il file non contiene la sezione [Progetto]")};
        closeSection();
    }

    int sectionLine() const { return m_sectionLine; }
    int lineNumber = 0;

private:
    Section m_section = Section::None;
    int m_sectionLine = 0;
    bool m_hasFormat = false;
    bool m_hasRect = false;

    void openSection(const QString &name)
    {
        // A section left incomplete is reported at its own line.
        const int here = lineNumber;
        lineNumber = m_sectionLine;
        closeSection();
        lineNumber = here;
        m_sectionLine = lineNumber;
        m_hasRect = false;
        const QString key = name.toLower();
        if (m_section == Section::None && key != QLatin1String("progetto"))
            throw BadLine{QCoreApplication::translate("ReportProject", "il file non comincia con la sezione [Progetto]")};
        if (key == QLatin1String("progetto")) {
            if (m_section != Section::None)
                throw BadLine{QCoreApplication::translate("ReportProject", "la sezione [Progetto] è ripetuta")};
            m_section = Section::Project;
        } else if (key == QLatin1String("testo")) {
            if (project.texts.size() >= kMaxTexts)
                throw BadLine{QCoreApplication::translate("ReportProject", "troppi oggetti di testo")};
            project.texts.append(TextObject{});
            m_section = Section::Text;
        } else if (key == QLatin1String("tabella")) {
            if (project.table)
                throw BadLine{QCoreApplication::translate("ReportProject", "un progetto ha una sola tabella")};
            project.table = TableObject{};
            m_section = Section::Table;
        } else if (key == QLatin1String("colonna")) {
            if (!project.table)
                throw BadLine{QCoreApplication::translate("ReportProject", "una colonna deve seguire la sezione [Tabella]")};
            if (project.table->columns.size() >= kMaxColumns)
                throw BadLine{QCoreApplication::translate("ReportProject", "troppe colonne")};
            project.table->columns.append(TableColumn{});
            m_section = Section::Column;
        } else {
            throw BadLine{QCoreApplication::translate("ReportProject", "sezione sconosciuta [%1]").arg(name)};
        }
    }

    void closeSection()
    {
        switch (m_section) {
        case Section::Project:
            if (!m_hasFormat)
                throw BadLine{QCoreApplication::translate("ReportProject", "manca la chiave Formato in [Progetto]")};
            break;
        case Section::Text:
        case Section::Table:
            if (!m_hasRect)
                throw BadLine{QCoreApplication::translate("ReportProject", "manca la chiave Posizione")};
            break;
        case Section::None:
        case Section::Column:
            break;
        }
    }

    QRectF position(const QString &value)
    {
        m_hasRect = true;
        return rectangle(value);
    }

    [[noreturn]] void unknownKey(const QString &key)
    {
        throw BadLine{QCoreApplication::translate("ReportProject", "chiave sconosciuta \"%1\"").arg(key)};
    }

    void assign(const QString &key, const QString &value)
    {
        switch (m_section) {
        case Section::Project:
            if (key == QLatin1String("formato")) {
                if (value.trimmed() != QString::number(kFormat))
                    throw BadLine{QCoreApplication::translate("ReportProject", "formato %1 non supportato").arg(value)};
                m_hasFormat = true;
            } else if (key == QLatin1String("descrizione")) {
                project.description = value;
            } else if (key == QLatin1String("foglio")) {
                project.paper = QPageSize::PageSizeId(word(kPapers, value));
            } else if (key == QLatin1String("orientamento")) {
                project.orientation = QPageLayout::Orientation(word(kOrientations, value));
            } else {
                unknownKey(key);
            }
            break;
        case Section::Text: {
            TextObject &text = project.texts.last();
            if (key == QLatin1String("nome"))
                text.name = value;
            else if (key == QLatin1String("posizione"))
                text.rect = position(value);
            else if (key == QLatin1String("pagine"))
                text.pages = PageSet(word(kPageSets, value));
            else if (key == QLatin1String("carattere"))
                text.font = font(value);
            else if (key == QLatin1String("allineamento"))
                text.align = Align(word(kAligns, value));
            else if (key == QLatin1String("cornice"))
                text.frame = word(kYesNo, value) != 0;
            else if (key == QLatin1String("contenuto"))
                text.content = value;
            else if (key == QLatin1String("colonne"))
                text.columns = textColumns(value);
            else if (key == QLatin1String("caratteretitolo"))
                text.captionFont = font(value);
            else
                unknownKey(key);
            break;
        }
        case Section::Table: {
            TableObject &table = *project.table;
            if (key == QLatin1String("nome"))
                table.name = value;
            else if (key == QLatin1String("posizione"))
                table.rect = position(value);
            else if (key == QLatin1String("carattere"))
                table.font = font(value);
            else if (key == QLatin1String("caratteretitoli"))
                table.headingFont = font(value);
            else if (key == QLatin1String("bordi"))
                table.grid = word(kYesNo, value) != 0;
            else
                unknownKey(key);
            break;
        }
        case Section::Column: {
            TableColumn &column = project.table->columns.last();
            if (key == QLatin1String("titolo"))
                column.title = value;
            else if (key == QLatin1String("contenuto"))
                column.content = value;
            else if (key == QLatin1String("larghezza"))
                column.width = millimetres(value, 0.1);
            else if (key == QLatin1String("allineamento"))
                column.align = Align(word(kAligns, value));
            else
                unknownKey(key);
            break;
        }
        case Section::None:
            break;
        }
    }
};

QString fileLabel(const QString &nameOrPath)
{
    const QString name = QFileInfo(nameOrPath).fileName();
    return name.isEmpty() ? nameOrPath : name;
}

bool isInside(const QString &canonicalFolder, const QString &canonicalPath)
{
    return !canonicalFolder.isEmpty() && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

QFont FontSpec::toFont() const
{
    QFont font(family);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString TextObject::columnsText() const
{
    QStringList parts;
    for (const TextColumn &column : columns)
        parts << numberText(column.width) + QLatin1Char(' ') + wordOf(kAligns, int(column.align));
    return parts.join(QStringLiteral("; "));
}

std::optional<QList<TextColumn>> TextObject::columnsFromText(const QString &text, QString *error)
{
    try {
        return textColumns(text);
    } catch (const BadLine &bad) {
        if (error)
            *error = bad.message;
        return std::nullopt;
    }
}

QSizeF ReportProject::pageSize() const
{
    const QSizeF size = QPageSize(paper).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

std::optional<ReportProject> ReportProject::parse(const QByteArray &data, QString *error)
{
    Parser parser;
    try {
        if (data.size() > ReportFolder::kMaxFileSize)
            throw BadLine{QCoreApplication::translate("ReportProject", "il file è troppo grande")};
        if (data.contains('\0'))
            throw BadLine{QCoreApplication::translate("ReportProject", "non è un file di testo")};
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(data);
        if (decoder.hasError())
            throw BadLine{QCoreApplication::translate("ReportProject", "il testo non è in codifica UTF-8")};
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            ++parser.lineNumber;
            if (line.size() > kMaxLineLength)
                throw BadLine{QCoreApplication::translate("ReportProject", "riga troppo lunga")};
            parser.line(parser.lineNumber == 1 && line.startsWith(QChar(0xFEFF)) ? line.mid(1) : line);
        }
        parser.lineNumber = parser.sectionLine();
        parser.finish();
    } catch (const BadLine &bad) {
        if (error) {
            *error = parser.lineNumber > 0
                         ? QCoreApplication::translate("ReportProject", "riga %1: %2").arg(parser.lineNumber).arg(bad.message)
                         : bad.message;
        }
        return std::nullopt;
    }
    return parser.project;
}

QByteArray ReportProject::serialize() const
{
    QStringList out;
    const auto add = [&out](const char *key, const QString &value) {
        out << QString::fromUtf8(key) + QStringLiteral(" = ") + escape(value);
    };
    out << QStringLiteral("# Ambrivo V - progetto di stampa");
    out << QStringLiteral("[Progetto]");
    add("Formato", QString::number(kFormat));
    if (!description.isEmpty())
        add("Descrizione", description);
    add("Foglio", wordOf(kPapers, paper));
    add("Orientamento", wordOf(kOrientations, orientation));
    for (const TextObject &text : texts) {
        out << QString() << QStringLiteral("[Testo]");
        if (!text.name.isEmpty())
            add("Nome", text.name);
        add("Posizione", rectangleText(text.rect));
        add("Pagine", wordOf(kPageSets, int(text.pages)));
        add("Carattere", fontText(text.font));
        add("Allineamento", wordOf(kAligns, int(text.align)));
        add("Cornice", text.frame ? QStringLiteral("si") : QStringLiteral("no"));
        add("Contenuto", text.content);
        if (!text.columns.isEmpty())
            add("Colonne", text.columnsText());
        if (text.captionFont)
            add("CarattereTitolo", fontText(*text.captionFont));
    }
    if (table) {
        out << QString() << QStringLiteral("[Tabella]");
        add("Nome", table->name);
        add("Posizione", rectangleText(table->rect));
        add("Carattere", fontText(table->font));
        add("CarattereTitoli", fontText(table->headingFont));
        add("Bordi", table->grid ? QStringLiteral("si") : QStringLiteral("no"));
        for (const TableColumn &column : table->columns) {
            out << QString() << QStringLiteral("[Colonna]");
            add("Titolo", column.title);
            add("Larghezza", numberText(column.width));
            add("Allineamento", wordOf(kAligns, int(column.align)));
            add("Contenuto", column.content);
        }
    }
    out << QString();
    return out.join(QLatin1Char('\n')).toUtf8();
}

// --- the report folder ------------------------------------------------------------------

ReportFolder::ReportFolder(const QString &folder)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
{
}

QString ReportFolder::defaultFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report"));
}

QString ReportFolder::resolve(const QString &nameOrPath, QString *error) const
{
    const auto refuse = [&](const QString &message) {
        if (error)
            *error = message;
        return QString();
    };
    QString text = nameOrPath.trimmed();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString name = text.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 255
        || std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20; })) {
        return refuse(QCoreApplication::translate("ReportProject", "Il nome del progetto di stampa \"%1\" non è valido.")
                          .arg(nameOrPath));
    }
    if (slash >= 0) {
        // A path names a file of this folder, or nothing.
        const QString dir = QDir::cleanPath(QDir(text.left(slash + 1)).absolutePath());
        const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
        const QString canonicalFolder = QFileInfo(m_folder).canonicalFilePath();
        if (dir != m_folder && (canonicalDir.isEmpty() || canonicalDir != canonicalFolder)) {
            return refuse(QCoreApplication::translate("ReportProject",
                                                      "Il progetto di stampa \"%1\" non si trova nella cartella dei report.")
                              .arg(nameOrPath));
        }
    }

    QDir folder(m_folder);
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QString found;
    for (const QString &entry : entries) {
        if (entry == name) {
            found = entry;
            break;
        }
        if (found.isEmpty() && entry.compare(name, Qt::CaseInsensitive) == 0)
            found = entry;
    }
    if (found.isEmpty())
        return folder.filePath(name);

    const QString path = folder.filePath(found);
    const QFileInfo info(path);
    if (!info.isFile() || !isInside(QFileInfo(m_folder).canonicalFilePath(), info.canonicalFilePath())) {
        return refuse(QCoreApplication::translate("ReportProject",
                                                  "Il progetto di stampa \"%1\" non si trova nella cartella dei report.")
                          .arg(nameOrPath));
    }
    return path;
}

std::optional<ReportProject> ReportFolder::load(const QString &nameOrPath, QString *error) const
{
    const QString path = resolve(nameOrPath, error);
    if (path.isEmpty())
        return std::nullopt;
    const QString label = fileLabel(path);
    QFile file(path);
    if (!file.exists()) {
        if (error)
            *error = QCoreApplication::translate("ReportProject",
                                                 "Il progetto di stampa \"%1\" non è stato trovato nella cartella dei report.")
                         .arg(label);
        return std::nullopt;
    }
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QCoreApplication::translate("ReportProject", "Impossibile leggere il progetto di stampa \"%1\": %2")
                         .arg(label, file.size() > kMaxFileSize
                                         ? QCoreApplication::translate("ReportProject", "il file è troppo grande")
                                         : file.errorString());
        return std::nullopt;
    }
    const QByteArray data = file.read(kMaxFileSize + 1);
    QString problem;
    auto project = ReportProject::parse(data, &problem);
    if (!project && error)
        *error = QCoreApplication::translate("ReportProject", "Il progetto di stampa \"%1\" non è valido (%2).")
                     .arg(label, problem);
    return project;
}

bool ReportFolder::save(const ReportProject &project, const QString &nameOrPath, QString *error) const
{
    const QString path = resolve(nameOrPath, error);
    if (path.isEmpty())
        return false;
    QDir().mkpath(m_folder);
    QString reason;
    if (!writeWholeFile(path, project.serialize(), &reason)) {
        if (error)
            *error = QCoreApplication::translate("ReportProject", "Impossibile salvare il progetto di stampa \"%1\": %2")
                         .arg(fileLabel(path), reason);
        return false;
    }
    return true;
}

} // namespace amb::report
