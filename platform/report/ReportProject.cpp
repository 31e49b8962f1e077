/*
 * Reads and writes print project files, which are UTF-8 text made of "[Section]" headers and "key
 * = value" lines in Italian, and finds, loads and saves them in a report folder. parse() checks
 * the bytes and feeds each line to Parser. Parser builds the ReportProject and files every raw
 * line into a ProjectLines part, one part per section. noteRead() then stores, for each part, the
 * keys its object would write. serialize() uses FileWriter: for a parsed project it copies
 * unchanged lines as they were and rewrites only what differs; any other project is written from
 * scratch. Errors travel inside as thrown BadLine values and leave parse() and columnsFromText()
 * as message strings.
 */
#include "ReportProject.h"

#include "AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace amb::report {

namespace {

// The only value parse() accepts for Formato, and the one every written file states.
constexpr int kFormat = 1;
constexpr int kMaxTexts = ReportProject::kMaxTexts;
constexpr int kMaxColumns = ReportProject::kMaxColumns;
constexpr qsizetype kMaxLineLength = ReportProject::kMaxLineLength;

// Pairs a word of the file with the enum value it stands for; in each table the first entry is
// what wordOf() falls back to.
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
// Both spellings read as yes, but yesNo() always writes "si".
const Word kYesNo[] = {{"si", 1}, {"sì", 1}, {"no", 0}};

// Compares case-insensitively against the given text as is; word() trims it first, so " Destra"
// matches Align::Right.
template<size_t N>
std::optional<int> lookupWord(const Word (&words)[N], const QString &text)
{
    for (const Word &word : words) {
        if (text.compare(QString::fromUtf8(word.text), Qt::CaseInsensitive) == 0)
            return word.value;
    }
    return std::nullopt;
}

// Returns the first word with that value; a value in no entry is written as the table's first
// word, e.g. a paper size missing from kPapers comes out as "A4".
template<size_t N>
QString wordOf(const Word (&words)[N], int value)
{
    for (const Word &word : words) {
        if (word.value == value)
            return QString::fromUtf8(word.text);
    }
    return QString::fromUtf8(words[0].text);
}

// Lists the allowed words for an error message, e.g. "sinistra, centro, destra".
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

// Accepts a decimal comma, so " 12,5 " gives 12.5; unparsable, infinite and NaN values give
// nullopt.
std::optional<double> number(QString text)
{
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // "-0" is nought, which is written and shown without a sign.
    return value + 0.0;
}

// A free-function form of ReportProject::numberText, passed as the width formatter in
// TextObject::columnsText().
QString numberText(double value)
{
    return ReportProject::numberText(value);
}

// Accepts values from `minimum` up to kMaxMillimetres inclusive; anything else throws, quoting the
// trimmed text.
double millimetres(const QString &text, double minimum)
{
    const auto value = number(text);
    if (!value || *value < minimum || *value > ReportProject::kMaxMillimetres)
        throw BadLine{QCoreApplication::translate("ReportProject", "misura non valida \"%1\"").arg(text.trimmed())};
    return *value;
}

// "10; 20; 50; 8" gives left 10, top 20, width 50, height 8. Left and top may be 0, width and
// height must reach kMinSize, and there must be exactly four parts.
QRectF rectangle(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 4)
        throw BadLine{QCoreApplication::translate("ReportProject",
                                                  "la posizione vuole quattro misure (sinistra; alto; larghezza; altezza)")};
    const double left = millimetres(parts[0], 0.0);
    const double top = millimetres(parts[1], 0.0);
    const double width = millimetres(parts[2], ReportProject::kMinSize);
    const double height = millimetres(parts[3], ReportProject::kMinSize);
    return {left, top, width, height};
}

// Inverse of rectangle(): four numbers joined by "; ", which rectangle() reads back to the same
// values.
QString rectangleText(const QRectF &rect)
{
    return QStringList{numberText(rect.left()), numberText(rect.top()), numberText(rect.width()),
                       numberText(rect.height())}
        .join(QStringLiteral("; "));
}

// Reads "family; size; style; style...". An empty family keeps FontSpec's default family, and a
// missing size keeps the default size. Styles only switch bold or italic on; "normale" and empty
// styles are ignored, and any other word throws.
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

// Always writes family and size, so a font read without a size is written back with its default
// size.
QString fontText(const FontSpec &spec)
{
    QStringList parts{spec.family, numberText(spec.size)};
    if (spec.bold)
        parts << QStringLiteral("grassetto");
    if (spec.italic)
        parts << QStringLiteral("corsivo");
    return parts.join(QStringLiteral("; "));
}

// Trims the text, then throws with the list of allowed words when it is not one of them.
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

// Inverse of unescape(). Backslashes are doubled first so the backslashes added for \n and \t are
// not doubled again; carriage returns are dropped so no value can put a CR inside a line.
QString escape(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\r'), QString());
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return text;
}

// "70 sinistra; 22 destra; 12": each column's width, as `width` reads it,
// and alignment (left when not given).
template<typename Width>
QList<TextColumn> textColumns(const QString &text, Width width)
{
    QList<TextColumn> columns;
    if (text.trimmed().isEmpty())
        return columns;
    // Empty text means no columns. Each part is split at its first blank into width and alignment;
    // "70 sinistra; 22 destra; 12" gives three columns, the last with the default alignment. An
    // empty part between two semicolons reaches `width` as "", which millimetres() rejects.
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() > kMaxColumns)
        throw BadLine{QCoreApplication::translate("ReportProject", "troppe colonne (al più %1)").arg(kMaxColumns)};
    for (const QString &part : parts) {
        const QString column = part.trimmed();
        const qsizetype blank = column.indexOf(QLatin1Char(' '));
        TextColumn parsed;
        parsed.width = width(blank < 0 ? column : column.left(blank));
        if (blank >= 0)
            parsed.align = Align(word(kAligns, column.mid(blank + 1)));
        columns.append(parsed);
    }
    return columns;
}

// The file's own reading: each width in millimetres, at least kMinSize.
QList<TextColumn> textColumns(const QString &text)
{
    return textColumns(text, [](const QString &width) { return millimetres(width, ReportProject::kMinSize); });
}

// A key of a part of the file and its value, as the file writes it.
struct Key
{
    QString name;
    QString value;
};
using Keys = QList<Key>;

// The order here is the order of keys in a new file and of keys appended to a part; Descrizione is
// left out when empty.
Keys keysOf(const ReportProject &project)
{
    Keys keys{{QStringLiteral("Formato"), QString::number(kFormat)}};
    if (!project.description.isEmpty())
        keys.append({QStringLiteral("Descrizione"), project.description});
    keys.append({QStringLiteral("Foglio"), wordOf(kPapers, project.paper)});
    keys.append({QStringLiteral("Orientamento"), wordOf(kOrientations, project.orientation)});
    return keys;
}

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("si") : QStringLiteral("no");
}

// Nome, Colonne and CarattereTitolo appear only when set; every other key is always present.
Keys keysOf(const TextObject &text)
{
    Keys keys;
    if (!text.name.isEmpty())
        keys.append({QStringLiteral("Nome"), text.name});
    keys.append({{QStringLiteral("Posizione"), rectangleText(text.rect)},
                 {QStringLiteral("Pagine"), wordOf(kPageSets, int(text.pages))},
                 {QStringLiteral("Carattere"), fontText(text.font)},
                 {QStringLiteral("Allineamento"), wordOf(kAligns, int(text.align))},
                 {QStringLiteral("Cornice"), yesNo(text.frame)},
                 {QStringLiteral("Contenuto"), text.content}});
    if (!text.columns.isEmpty())
        keys.append({QStringLiteral("Colonne"), text.columnsText()});
    if (text.captionFont)
        keys.append({QStringLiteral("CarattereTitolo"), fontText(*text.captionFont)});
    return keys;
}

// Nome is written even when empty, unlike a text's.
Keys keysOf(const TableObject &table)
{
    return {{QStringLiteral("Nome"), table.name},
            {QStringLiteral("Posizione"), rectangleText(table.rect)},
            {QStringLiteral("Carattere"), fontText(table.font)},
            {QStringLiteral("CarattereTitoli"), fontText(table.headingFont)},
            {QStringLiteral("Bordi"), yesNo(table.grid)}};
}

// A column's keys in writing order; the width uses the shortest form numberText gives.
Keys keysOf(const TableColumn &column)
{
    return {{QStringLiteral("Titolo"), column.title},
            {QStringLiteral("Larghezza"), numberText(column.width)},
            {QStringLiteral("Allineamento"), wordOf(kAligns, int(column.align))},
            {QStringLiteral("Contenuto"), column.content}};
}

// The key a line of the file gives a value to, in small letters; "" for a
// line that gives none (a blank, a comment, a section's name).
QString keyOfLine(const QString &line)
{
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char('[')))
        return {};
    // A line without '=' yields the whole trimmed line as its key, because left(-1) returns the
    // entire string.
    return text.left(text.indexOf(QLatin1Char('='))).trimmed().toLower();
}

// Case-insensitive. The returned pointer points into `keys` and is valid only while that list
// lives and is unchanged.
const Key *findKey(const Keys &keys, const QString &lowerName)
{
    for (const Key &key : keys) {
        if (key.name.compare(lowerName, Qt::CaseInsensitive) == 0)
            return &key;
    }
    return nullptr;
}

} // namespace

// The lines of a project file, part by part: those before its first
// section, then each section's from its name to the next one's, with the
// keys the object read from it writes.
struct ProjectLines
{
    // Which kind of object a part was read into; FileWriter's partOf() checks it before reusing a
    // part.
    enum Kind { Project, Text, Table, Column };
    struct Part
    {
        Kind kind;
        QStringList lines;
        // The keys the object read from this part would write, filled by noteRead(). FileWriter
        // compares them with current keys to tell which values changed.
        Keys read;
    };
    // Lines before the first section (comments, blanks), copied first when writing.
    QStringList opening;
    QList<Part> parts;
    // Whether the last line ended in a newline; it is true for a new file.
    bool finalNewline = true;
    // Whether the bytes began with a UTF-8 byte order mark, which text() then puts back.
    bool byteOrderMark = false;
    // What ends each line before its new line: "\r" in a file of CR LF lines.
    QString lineEnd;

    // Must run after parsing: every object's source.part is the index newPart() gave it. The
    // project part gets its keys by kind, the others through those indices.
    void noteRead(const ReportProject &project)
    {
        for (Part &part : parts) {
            if (part.kind == Project)
                part.read = keysOf(project);
        }
        for (const TextObject &text : project.texts)
            parts[text.source.part].read = keysOf(text);
        if (project.table) {
            parts[project.table->source.part].read = keysOf(*project.table);
            for (const TableColumn &column : project.table->columns)
                parts[column.source.part].read = keysOf(column);
        }
    }
};

namespace {

// Which section the lines are going into; None only until the first header.
enum class Section { None, Project, Text, Table, Column };

// Call line() for each line in order, keeping lineNumber up to date for messages, then finish().
// Any BadLine thrown ends the parse.
class Parser
{
public:
    ReportProject project;
    // Where the file's lines are kept as they are read.
    ProjectLines *source = nullptr;

    // A line of the file: as read (`raw`) and without its byte order mark.
    void line(const QString &line, const QString &raw)
    {
        const QString text = line.trimmed();
        // The header is handled before its raw line is stored, so the header becomes the first
        // line of the new part.
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
            openSection(text.mid(1, text.size() - 2).trimmed());
        // Lines before any section go to `opening`; all others go to the current part, blanks and
        // comments included.
        if (source)
            (source->parts.isEmpty() ? source->opening : source->parts.last().lines) << raw;
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            return;
        if (text.startsWith(QLatin1Char('['))) {
            if (!text.endsWith(QLatin1Char(']')))
                throw BadLine{QCoreApplication::translate("ReportProject", "sezione senza \"]\" finale")};
            return;
        }
        // Rejects both a line without '=' and one with an empty key such as "= 5".
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals <= 0)
            throw BadLine{QCoreApplication::translate("ReportProject", "riga senza \"chiave = valore\"")};
        if (m_section == Section::None)
            throw BadLine{QCoreApplication::translate("ReportProject", "il file non comincia con la sezione [Progetto]")};
        // Keys are matched in lowercase, so "NOME = x" equals "nome = x". The value is trimmed
        // before unescaping, so an escaped "\n" at either end survives.
        assign(text.left(equals).trimmed().toLower(), unescape(text.mid(equals + 1).trimmed()));
    }

    // Closes the last section, so its missing required key is still reported. parse() sets
    // lineNumber to that section's header before calling this.
    void finish()
    {
        if (m_section == Section::None)
            throw BadLine{QCoreApplication::translate("ReportProject", "il file non contiene la sezione [Progetto]")};
        closeSection();
    }

    // The line of the current section's header, reported when the section is found incomplete.
    int sectionLine() const { return m_sectionLine; }
    int lineNumber = 0;

private:
    Section m_section = Section::None;
    int m_sectionLine = 0;
    // Set by a valid Formato and checked when the [Progetto] section closes.
    bool m_hasFormat = false;
    // Reset at every header, so each text or table section must give its own Posizione.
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
        // Only on the first header: the file must open with [Progetto], which also makes part 0
        // the project part.
        if (m_section == Section::None && key != QLatin1String("progetto"))
            throw BadLine{QCoreApplication::translate("ReportProject", "il file non comincia con la sezione [Progetto]")};
        if (key == QLatin1String("progetto")) {
            if (m_section != Section::None)
                throw BadLine{QCoreApplication::translate("ReportProject", "la sezione [Progetto] è ripetuta")};
            m_section = Section::Project;
            newPart(ProjectLines::Project);
        } else if (key == QLatin1String("testo")) {
            // kMaxTexts sections are allowed; the one after that throws.
            if (project.texts.size() >= kMaxTexts)
                throw BadLine{
                    QCoreApplication::translate("ReportProject", "troppi oggetti di testo (al più %1)").arg(kMaxTexts)};
            project.texts.append(TextObject{});
            m_section = Section::Text;
            project.texts.last().source = newPart(ProjectLines::Text);
        } else if (key == QLatin1String("tabella")) {
            if (project.table)
                throw BadLine{QCoreApplication::translate("ReportProject", "un progetto ha una sola tabella")};
            project.table = TableObject{};
            m_section = Section::Table;
            project.table->source = newPart(ProjectLines::Table);
        } else if (key == QLatin1String("colonna")) {
            if (!project.table)
                throw BadLine{QCoreApplication::translate("ReportProject", "una colonna deve seguire la sezione [Tabella]")};
            if (project.table->columns.size() >= kMaxColumns)
                throw BadLine{QCoreApplication::translate("ReportProject", "troppe colonne (al più %1)").arg(kMaxColumns)};
            project.table->columns.append(TableColumn{});
            m_section = Section::Column;
            project.table->columns.last().source = newPart(ProjectLines::Column);
        } else {
            throw BadLine{QCoreApplication::translate("ReportProject", "sezione sconosciuta [%1]").arg(name)};
        }
    }

    // Records a new part and returns its index; without a `source` it returns a default
    // SourcePart.
    SourcePart newPart(ProjectLines::Kind kind)
    {
        if (!source)
            return {};
        source->parts.append({kind, {}, {}});
        return {int(source->parts.size()) - 1};
    }

    // [Colonna] has no required key; Section::None is reached only when the first header is
    // closing nothing.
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

    // Marks Posizione as given for closeSection(); a repeated Posizione line keeps the last value.
    QRectF position(const QString &value)
    {
        m_hasRect = true;
        return rectangle(value);
    }

    [[noreturn]] void unknownKey(const QString &key)
    {
        throw BadLine{QCoreApplication::translate("ReportProject", "chiave sconosciuta \"%1\"").arg(key)};
    }

    // Every key overwrites its field, so a key repeated within a section keeps the last value.
    // Section::None cannot reach here because line() throws first.
    void assign(const QString &key, const QString &value)
    {
        switch (m_section) {
        case Section::Project:
            if (key == QLatin1String("formato")) {
                // Compared as text, so "1" passes but "1.0" or "01" does not.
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
            // The current section's object is always the one openSection() just appended.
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
            // openSection() created the table before entering this section, so dereferencing it is
            // valid here.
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
            // Columns can only open after [Tabella], so the table exists and its last column is
            // this section's.
            TableColumn &column = project.table->columns.last();
            if (key == QLatin1String("titolo"))
                column.title = value;
            else if (key == QLatin1String("contenuto"))
                column.content = value;
            else if (key == QLatin1String("larghezza"))
                column.width = millimetres(value, ReportProject::kMinSize);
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

// Writes a project's file: a project read from a file as the file had it,
// but for the values that changed, the objects added (each after the last
// of its kind before it) and those removed; any other project anew.
class FileWriter
{
public:
    // Rewritten and added lines get the source's line end, so a CR LF file stays CR LF; a new file
    // uses bare newlines.
    explicit FileWriter(const ReportProject &project)
        : m_project(project)
        , m_source(project.source.lines.get())
    {
        if (m_source)
            m_lineEnd = m_source->lineEnd;
    }

    // The values whose lines are longer than a file's line may be.
    QList<ReportProject::LongLine> longLines()
    {
        // Builds the whole text, because long lines are found only as keys are written.
        text();
        return m_longLines;
    }

    // Clears all output first, so it can be called more than once on the same writer.
    QByteArray text()
    {
        m_out.clear();
        m_longLines.clear();
        if (m_source)
            fromSource();
        else
            anew();
        // Each line already carries m_lineEnd, so joining with '\n' gives "\r\n" in a CR LF file.
        QString text = m_out.join(QLatin1Char('\n'));
        if (!m_source || m_source->finalNewline)
            text += QLatin1Char('\n');
        if (m_source && m_source->byteOrderMark)
            text.prepend(QChar(0xFEFF));
        return text.toUtf8();
    }

private:
    const ReportProject &m_project;
    const ProjectLines *m_source;
    QString m_lineEnd;
    QStringList m_out;
    // Whether the last part written is a new one.
    bool m_afterNew = false;
    // The object whose part is being written, and the lines too long.
    ProjectObject m_object;
    // Lines whose length, counting any "\r", exceeds kMaxLineLength, the same measure parse()
    // applies when reading.
    QList<ReportProject::LongLine> m_longLines;

    // Appends one output line with the chosen line end.
    void line(const QString &text) { m_out << text + m_lineEnd; }
    // Records any line that parse() would refuse as too long, naming the object and key.
    void keyLine(const Key &key)
    {
        line(key.name + QStringLiteral(" = ") + escape(key.value));
        if (m_out.last().size() > kMaxLineLength)
            m_longLines.append({m_object, key.name, m_out.last().size()});
    }
    // Adds a separator only when the last line is not already blank; a line of spaces counts as
    // blank.
    void blankLine()
    {
        if (!m_out.isEmpty() && !m_out.last().trimmed().isEmpty())
            line(QString());
    }

    // Writes a whole new section: separator, header and every key; the next reused part then needs
    // a separator before it.
    void newPart(const char *name, const ProjectObject &object, const Keys &keys)
    {
        m_object = object;
        blankLine();
        line(QString::fromLatin1(name));
        for (const Key &key : keys)
            keyLine(key);
        m_afterNew = true;
    }

    // Writes a new table followed by all its columns, numbered by their index.
    void newTable(const TableObject &table)
    {
        newPart("[Tabella]", {ProjectObject::Table}, keysOf(table));
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            newPart("[Colonna]", {ProjectObject::Column, int(i)}, keysOf(table.columns.at(i)));
    }

    // The layout of a file with no source: comment, [Progetto] keys, every text in order, then the
    // table.
    void anew()
    {
        line(QStringLiteral("# Ambrivo V - progetto di stampa"));
        line(QStringLiteral("[Progetto]"));
        m_object = {ProjectObject::Page};
        for (const Key &key : keysOf(m_project))
            keyLine(key);
        for (qsizetype i = 0; i < m_project.texts.size(); ++i)
            newPart("[Testo]", {ProjectObject::Text, int(i)}, keysOf(m_project.texts.at(i)));
        if (m_project.table)
            newTable(*m_project.table);
    }

    // A part of the file with the object's keys as they are now: a line
    // whose value did not change stays as it is, one whose value did is
    // written anew, one of a value no longer there goes; the keys the part
    // lacks follow its last key.
    void part(const ProjectLines::Part &part, const ProjectObject &object, const Keys &now)
    {
        m_object = object;
        // A reused part brings its own blank lines; a separator is needed only after a part
        // written anew.
        if (m_afterNew)
            blankLine();
        m_afterNew = false;
        // If the part has no key line, lastKey stays 0, so missing keys go straight after the
        // header.
        qsizetype lastKey = 0;
        QStringList present;
        for (qsizetype i = 0; i < part.lines.size(); ++i) {
            if (const QString key = keyOfLine(part.lines.at(i)); !key.isEmpty()) {
                lastKey = i;
                present << key;
            }
        }
        // True when the value is unchanged since reading, or absent both now and then. E.g. read
        // "Cornice = no" and now "si" gives false, so the line is written anew.
        const auto same = [&part](const Key *key, const QString &name) {
            const Key *read = findKey(part.read, name);
            return key ? read && read->value == key->value : !read;
        };
        QStringList rewritten;
        for (qsizetype i = 0; i < part.lines.size(); ++i) {
            const QString &raw = part.lines.at(i);
            const QString key = keyOfLine(raw);
            const Key *value = key.isEmpty() ? nullptr : findKey(now, key);
            // Non-key lines and unchanged keys are copied as they were. A key now absent, such as
            // a Nome that was cleared, is dropped.
            if (key.isEmpty() || same(value, key)) {
                m_out << raw;
            } else if (value && !rewritten.contains(key)) {
                keyLine(*value);
                rewritten << key;
            }
            if (i != lastKey)
                continue;
            // Keys the part never had, but which now differ from what was read, such as a text
            // newly given Colonne, follow the part's last key.
            for (const Key &added : now) {
                if (!present.contains(added.name.toLower()) && !same(&added, added.name))
                    keyLine(added);
            }
        }
    }

    // The part of the file an object was read from, or -1.
    int partOf(const SourcePart &mark, ProjectLines::Kind kind) const
    {
        const bool known = mark.part >= 0 && mark.part < m_source->parts.size()
                           && m_source->parts.at(mark.part).kind == kind;
        return known ? mark.part : -1;
    }

    // First maps each source part to the object now read from it. A text with no usable part, or a
    // second one claiming the same part, is queued after the part of the text kept before it;
    // before any kept text, that is part 0, [Progetto]. E.g. texts A (part 1), B (new), C (part 3)
    // put B after A's part. Columns are reused only when the table's own part is.
    void fromSource()
    {
        const QList<ProjectLines::Part> &parts = m_source->parts;
        // Which object each part is now, and the objects added after it.
        QHash<int, qsizetype> texts;
        QHash<int, qsizetype> columns;
        QMultiHash<int, qsizetype> addedTexts;
        QMultiHash<int, qsizetype> addedColumns;
        int after = 0;
        for (qsizetype i = 0; i < m_project.texts.size(); ++i) {
            const int from = partOf(m_project.texts.at(i).source, ProjectLines::Text);
            if (from >= 0 && !texts.contains(from))
                texts.insert(after = from, i);
            else
                addedTexts.insert(after, i);
        }
        const TableObject *table = m_project.table ? &*m_project.table : nullptr;
        const int tablePart = table ? partOf(table->source, ProjectLines::Table) : -1;
        if (tablePart >= 0) {
            after = tablePart;
            for (qsizetype i = 0; i < table->columns.size(); ++i) {
                const int from = partOf(table->columns.at(i).source, ProjectLines::Column);
                if (from >= 0 && !columns.contains(from))
                    columns.insert(after = from, i);
                else
                    addedColumns.insert(after, i);
            }
        }

        // The opening lines are copied as they were. A part whose object is gone writes nothing,
        // so its lines vanish.
        m_out = m_source->opening;
        for (int p = 0; p < parts.size(); ++p) {
            const ProjectLines::Part &from = parts.at(p);
            switch (from.kind) {
            case ProjectLines::Project:
                part(from, {ProjectObject::Page}, keysOf(m_project));
                break;
            case ProjectLines::Text:
                if (const int i = int(texts.value(p, -1)); i >= 0)
                    part(from, {ProjectObject::Text, i}, keysOf(m_project.texts.at(i)));
                break;
            case ProjectLines::Table:
                if (p == tablePart)
                    part(from, {ProjectObject::Table}, keysOf(*table));
                break;
            case ProjectLines::Column:
                if (const int i = int(columns.value(p, -1)); i >= 0)
                    part(from, {ProjectObject::Column, i}, keysOf(table->columns.at(i)));
                break;
            }
            // Sorted into project order, which is the order new parts are written in after this
            // part.
            QList<qsizetype> added = addedTexts.values(p);
            std::sort(added.begin(), added.end());
            for (const qsizetype i : std::as_const(added))
                newPart("[Testo]", {ProjectObject::Text, int(i)}, keysOf(m_project.texts.at(i)));
            added = addedColumns.values(p);
            std::sort(added.begin(), added.end());
            for (const qsizetype i : std::as_const(added))
                newPart("[Colonna]", {ProjectObject::Column, int(i)}, keysOf(table->columns.at(i)));
        }
        // A table that has no part in the source is written, with all its columns, at the end.
        if (table && tablePart < 0)
            newTable(*table);
        // The blank lines that parted a part left out do not end the file.
        const bool endsBlank = !parts.isEmpty() && !parts.last().lines.isEmpty()
                               && parts.last().lines.last().trimmed().isEmpty();
        while (!endsBlank && !m_out.isEmpty() && m_out.last().trimmed().isEmpty())
            m_out.removeLast();
    }
};

// The bare file name for messages, or the text as given when it has none.
QString fileLabel(const QString &nameOrPath)
{
    const QString name = QFileInfo(nameOrPath).fileName();
    return name.isEmpty() ? nameOrPath : name;
}

// Gives the file size limit in KB, formatted for the current locale.
QString tooBig()
{
    return QCoreApplication::translate("ReportProject", "il file è troppo grande (al più %1 KB)")
        .arg(QLocale().toString(ReportFolder::kMaxFileSize / 1024));
}

// The added '/' keeps "/x/report2/a" from counting as inside "/x/report"; a folder that does not
// exist (empty canonical path) contains nothing.
bool isInside(const QString &canonicalFolder, const QString &canonicalPath)
{
    return !canonicalFolder.isEmpty() && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

// Builds a QFont from the spec, with the fractional point size as given.
QFont FontSpec::toFont() const
{
    QFont font(family);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Writes every column with its alignment in millimetres, e.g. "70 sinistra; 12 destra".
QString TextObject::columnsText() const
{
    return columnsText(numberText);
}

QString TextObject::columnsText(const WidthText &width) const
{
    QStringList parts;
    for (const TextColumn &column : columns)
        parts << width(column.width) + QLatin1Char(' ') + wordOf(kAligns, int(column.align));
    return parts.join(QStringLiteral("; "));
}

// The file's reading of a Colonne value, returning the message instead of throwing.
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

// `width` reads each column's width text and reports a problem through its out-parameter. Columns
// are counted from 1 for the message, e.g. "colonna 2: ..." for the second.
std::optional<QList<TextColumn>> TextObject::columnsFromText(const QString &text, const WidthReading &width,
                                                             QString *error)
{
    try {
        int number = 0;
        return textColumns(text, [&](const QString &shown) {
            ++number;
            QString problem;
            const std::optional<double> value = width(shown, &problem);
            if (!value)
                throw BadLine{QCoreApplication::translate("ReportProject", "colonna %1: %2").arg(number).arg(problem)};
            return *value;
        });
    } catch (const BadLine &bad) {
        if (error)
            *error = bad.message;
        return std::nullopt;
    }
}

// The paper's portrait size in millimetres, swapped for landscape: A4 gives 210 × 297 or 297 ×
// 210.
QSizeF ReportProject::pageSize() const
{
    const QSizeF size = QPageSize(paper).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

std::optional<ReportProject> ReportProject::parse(const QByteArray &data, QString *error)
{
    Parser parser;
    try {
        // Size and NUL bytes are checked on the raw bytes, before decoding.
        if (data.size() > ReportFolder::kMaxFileSize)
            throw BadLine{tooBig()};
        if (data.contains('\0'))
            throw BadLine{QCoreApplication::translate("ReportProject", "non è un file di testo")};
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(data);
        if (decoder.hasError())
            throw BadLine{QCoreApplication::translate("ReportProject", "il testo non è in codifica UTF-8")};
        // Splitting on '\n' keeps any "\r" at the end of each line; it is trimmed later and kept
        // in the raw lines.
        QStringList lines = text.split(QLatin1Char('\n'));
        auto source = std::make_shared<ProjectLines>();
        // "a\n" splits into "a" and "", so a final newline is noted; empty data is a single empty
        // line and has none.
        source->finalNewline = lines.size() > 1 && lines.last().isEmpty();
        if (source->finalNewline)
            lines.removeLast();
        // Only the first line decides the line end used for new lines.
        source->lineEnd = lines.value(0).endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QString();
        source->byteOrderMark = data.startsWith("\xEF\xBB\xBF");
        parser.source = source.get();
        for (const QString &line : std::as_const(lines)) {
            ++parser.lineNumber;
            // The length counts any "\r" at the line's end.
            if (line.size() > kMaxLineLength)
                throw BadLine{QCoreApplication::translate("ReportProject", "riga troppo lunga (al più %1 caratteri)")
                                  .arg(QLocale().toString(kMaxLineLength))};
            // A U+FEFF opening the first line is left out of what the parser reads but kept in the
            // raw line.
            parser.line(parser.lineNumber == 1 && line.startsWith(QChar(0xFEFF)) ? line.mid(1) : line, line);
        }
        // Errors from finish() concern the last section, so they name its header line.
        parser.lineNumber = parser.sectionLine();
        parser.finish();
        // Must run before the lines move into the project, while the parts still match the
        // objects' marks.
        source->noteRead(parser.project);
        parser.project.source.lines = std::move(source);
    } catch (const BadLine &bad) {
        // Errors raised before any line is read (size, NUL, encoding) get no "riga N:" prefix.
        if (error) {
            *error = parser.lineNumber > 0
                         ? QCoreApplication::translate("ReportProject", "riga %1: %2").arg(parser.lineNumber).arg(bad.message)
                         : bad.message;
        }
        return std::nullopt;
    }
    return parser.project;
}

// The shortest fixed-point text that reads back to the same value: 12.5 gives "12.5", 70 gives
// "70".
QString ReportProject::numberText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// What a value becomes after being written and read back: escaped, trimmed as the parser trims,
// then unescaped. E.g. " a " becomes "a", and "x\r\ny" becomes "x\ny".
QString ReportProject::keptValue(const QString &value)
{
    return unescape(escape(value).trimmed());
}

// Each call builds a fresh writer over this project and its source lines.
QByteArray ReportProject::serialize() const
{
    return FileWriter(*this).text();
}

QList<ReportProject::LongLine> ReportProject::longLines() const
{
    return FileWriter(*this).longLines();
}

// --- the report folder ------------------------------------------------------------------

ReportFolder::ReportFolder(const QString &folder)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
{
}

// A "report" folder beside the executable.
QString ReportFolder::defaultFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report"));
}

// Returns the path to use, or an empty string with `error` set. A name not yet in the folder gives
// the path where it would be created.
QString ReportFolder::resolve(const QString &nameOrPath, QString *error) const
{
    const auto refuse = [&](const QString &message) {
        if (error)
            *error = message;
        return QString();
    };
    QString text = nameOrPath.trimmed();
    // Backslashes count as separators, so "sub\name" is read as a path.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString name = text.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 255
        || std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20; })) {
        return refuse(QCoreApplication::translate("ReportProject", "Il nome del progetto di stampa \"%1\" non è valido.")
                          .arg(nameOrPath));
    }
    // A path is accepted only when its directory, made absolute (relative to the working
    // directory) and cleaned, is the folder itself. It may equal it as text or be the same place
    // once links are resolved.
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
    // An exact match wins; otherwise the first match ignoring case, in name order, is used.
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
    // Refuses an existing entry that is not a regular file, or whose resolved path leaves the
    // folder, such as a link pointing elsewhere.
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
    // resolve() also returns a path for names not present, so absence is reported here.
    if (!file.exists()) {
        if (error)
            *error = QCoreApplication::translate("ReportProject",
                                                 "Il progetto di stampa \"%1\" non è stato trovato nella cartella dei report.")
                         .arg(label);
        return std::nullopt;
    }
    // Size is checked before reading; reading at most kMaxFileSize + 1 bytes means a file grown
    // since the check still fails parse()'s size test.
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QCoreApplication::translate("ReportProject", "Impossibile leggere il progetto di stampa \"%1\": %2")
                         .arg(label, file.size() > kMaxFileSize ? tooBig() : file.errorString());
        return std::nullopt;
    }
    const QByteArray data = file.read(kMaxFileSize + 1);
    QString problem;
    auto project = ReportProject::parse(data, &problem);
    // The parser's message is wrapped with the file's name.
    if (!project && error)
        *error = QCoreApplication::translate("ReportProject", "Il progetto di stampa \"%1\" non è valido (%2).")
                     .arg(label, problem);
    return project;
}

// Serializes and saves through the byte overload below.
bool ReportFolder::save(const ReportProject &project, const QString &nameOrPath, QString *error) const
{
    return save(project.serialize(), nameOrPath, error);
}

bool ReportFolder::save(const QByteArray &text, const QString &nameOrPath, QString *error) const
{
    // The name is resolved the same way as for load(), so a save never leaves the folder.
    const QString path = resolve(nameOrPath, error);
    if (path.isEmpty())
        return false;
    // Creates the folder if needed before writing; writeWholeFile()'s reason goes into the
    // message.
    QDir().mkpath(m_folder);
    QString reason;
    if (!writeWholeFile(path, text, &reason)) {
        if (error)
            *error = QCoreApplication::translate("ReportProject", "Impossibile salvare il progetto di stampa \"%1\": %2")
                         .arg(fileLabel(path), reason);
        return false;
    }
    return true;
}

} // namespace amb::report
