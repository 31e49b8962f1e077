#pragma once

#include "ReportExport.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace amb::report {

// A report project: what is printed where on the page. Positions and sizes are
// in millimetres from the paper's top left corner; font sizes in points.
//
// The project file is a text file of sections and "key = value" lines:
//
//   # comment
//   [Progetto]
//   Formato = 1
//   Foglio = A4                       (A3, A4, A5, Letter, Legal)
//   Orientamento = verticale          (verticale, orizzontale)
//   [Testo]                           (any number of them, drawn in file order)
//   Nome = Intestazione
//   Posizione = 15; 10; 120; 8        (left; top; width; height)
//   Pagine = tutte                    (tutte, prima, ultima, prima e ultima)
//   Carattere = DejaVu Sans; 12; grassetto
//   Allineamento = sinistra           (sinistra, centro, destra)
//   Cornice = no
//   Contenuto = Fattura n. {FATVETes.Numero} del {FATVETes.DataReg|data}
//   Colonne = 70 sinistra; 22 destra  (optional: the text's lines are rows and
//                                     "\t" parts the cells of their columns)
//   CarattereTitolo = DejaVu Sans; 8; grassetto
//                                     (optional: the font of a list's caption, its
//                                     headings of one cell; bold text otherwise)
//   [Tabella]                         (at most one)
//   Posizione = 15; 60; 180; 200
//   Carattere = DejaVu Sans; 9
//   CarattereTitoli = DejaVu Sans; 9; grassetto
//   Bordi = si
//   [Colonna]                         (the table's columns, left to right)
//   Titolo = Descrizione
//   Larghezza = 80
//   Allineamento = sinistra
//   Contenuto = {FATVERig.Descrizione}
//
// In a value "\n" is a new line, "\t" a tab and "\\" a backslash. A content shows the
// variables and fields it names between braces, and a part between "[[" and "]]"
// only when one of them is not empty (see ReportLayout.h).

enum class Align { Left, Center, Right };
enum class PageSet { All, First, Last, FirstAndLast };

// Which part of the file an object was read from, so that a project written
// again writes what it did not change as the file had it. It tells where an
// object comes from, not what it is: it never makes two objects differ.
struct AMB_REPORT_EXPORT SourcePart
{
    int part = -1;  // none for an object the file did not have

    bool operator==(const SourcePart &) const { return true; }
};

// The lines of the file a project was read from (ReportProject.cpp).
struct ProjectLines;
struct AMB_REPORT_EXPORT SourceFile
{
    std::shared_ptr<const ProjectLines> lines;

    bool operator==(const SourceFile &) const { return true; }
};

struct AMB_REPORT_EXPORT FontSpec
{
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9.0;
    bool bold = false;
    bool italic = false;

    // What a project takes: a size in points, a family's name in characters.
    static constexpr double kMinSize = 2.0;
    static constexpr double kMaxSize = 200.0;
    static constexpr qsizetype kMaxFamilyLength = 200;

    QFont toFont() const;
    bool operator==(const FontSpec &) const = default;
};

// A column of a text with columns: its width in millimetres and how its
// cells are aligned.
struct AMB_REPORT_EXPORT TextColumn
{
    double width = 30.0;
    Align align = Align::Left;

    bool operator==(const TextColumn &) const = default;
};

struct AMB_REPORT_EXPORT TextObject
{
    QString name;
    QRectF rect;
    PageSet pages = PageSet::All;
    FontSpec font;
    Align align = Align::Left;
    bool frame = false;
    QString content;
    // With columns each line of the content is a row, its parts between
    // tabs the cells of the columns from the left (see ReportLayout.h).
    QList<TextColumn> columns;
    // The font of a list's caption: the lines at its top that show no value
    // and have no tab (see ReportLayout.h); none for the text's own in bold.
    std::optional<FontSpec> captionFont;

    SourcePart source;

    // The columns as a project file writes them ("70 sinistra; 22 destra"),
    // and read back: none for an empty text, nothing with a message for a
    // text that is not one.
    QString columnsText() const;
    static std::optional<QList<TextColumn>> columnsFromText(const QString &text, QString *error);
    // The same, each width written and read as `width` says: a width read
    // gives its value, or none and why (`problem`).
    using WidthText = std::function<QString(double width)>;
    using WidthReading = std::function<std::optional<double>(const QString &text, QString *problem)>;
    QString columnsText(const WidthText &width) const;
    static std::optional<QList<TextColumn>> columnsFromText(const QString &text, const WidthReading &width,
                                                            QString *error);

    bool operator==(const TextObject &) const = default;
};

struct AMB_REPORT_EXPORT TableColumn
{
    TableColumn(QString title = {}, QString content = {}, double width = 30.0, Align align = Align::Left)
        : title(std::move(title))
        , content(std::move(content))
        , width(width)
        , align(align)
    {
    }

    QString title;
    QString content;
    double width;
    Align align;
    SourcePart source;

    bool operator==(const TableColumn &) const = default;
};

struct AMB_REPORT_EXPORT TableObject
{
    QString name = QStringLiteral("Tabella");
    QRectF rect;
    FontSpec font;
    FontSpec headingFont = {QStringLiteral("DejaVu Sans"), 9.0, true, false};
    bool grid = true;
    QList<TableColumn> columns;
    SourcePart source;

    bool operator==(const TableObject &) const = default;
};

// An object of a project: its page (the project's own values), a text, the
// table or a column of it.
struct AMB_REPORT_EXPORT ProjectObject
{
    enum Kind { Page, Text, Table, Column };
    Kind kind = Page;
    int index = -1;  // of the text or of the column

    bool operator==(const ProjectObject &) const = default;
};

struct AMB_REPORT_EXPORT ReportProject
{
    QString description;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<TextObject> texts;
    std::optional<TableObject> table;
    // The file it was read from; none for a project made new.
    SourceFile source;

    // The largest place or size a project takes, in millimetres, and the
    // smallest size of an object or a column.
    static constexpr double kMaxMillimetres = 2000.0;
    static constexpr double kMinSize = 0.1;
    // The most columns a table or a text has, and texts a project.
    static constexpr int kMaxColumns = 60;
    static constexpr int kMaxTexts = 500;
    // The most characters a line of a project file has.
    static constexpr qsizetype kMaxLineLength = 20000;

    // The paper in millimetres, turned as the orientation says.
    QSizeF pageSize() const;

    // Reads a project file's contents. A file that is not a project, or holds a
    // bad line, gives no project and a message naming the line.
    static std::optional<ReportProject> parse(const QByteArray &data, QString *error);
    // The file's text: for a project read from one, the file's own lines,
    // its comments included, with only the values that changed written
    // anew, the objects added after those of their kind and those removed
    // left out.
    QByteArray serialize() const;
    // How a project file writes a number of millimetres or points: as
    // exactly as the number is kept.
    static QString numberText(double value);
    // A value (a name, a content, a title) as the file gives it back once
    // written: a line of the file keeps no blanks at the ends of its value
    // and no carriage return.
    static QString keptValue(const QString &value);

    // A value whose line in the project's file would be longer than
    // kMaxLineLength, which the file's reader refuses.
    struct LongLine
    {
        ProjectObject object;
        QString key;        // as the file names it ("Contenuto")
        qsizetype length;   // the line's characters
    };
    QList<LongLine> longLines() const;

    bool operator==(const ReportProject &) const = default;
};

// The report folder of the program: projects are found there by name without
// regard to letter case, and nothing outside it is ever read or written.
class AMB_REPORT_EXPORT ReportFolder
{
public:
    explicit ReportFolder(const QString &folder);

    // <program folder>/report.
    static QString defaultFolder();

    QString folder() const { return m_folder; }

    // The full path for a project given by name or by a path in this folder:
    // the existing file whatever the case of its name, otherwise the path a new
    // project of that name gets. Empty, with a message, for a name with folder
    // parts, a path elsewhere or a file that leads out of the folder.
    QString resolve(const QString &nameOrPath, QString *error) const;

    // Reads and parses an existing project; a message when it is missing,
    // unreadable or not a valid project.
    std::optional<ReportProject> load(const QString &nameOrPath, QString *error) const;

    // Writes the project atomically (the old file stays whole if writing fails).
    bool save(const ReportProject &project, const QString &nameOrPath, QString *error) const;
    // The same with a project's text already made (ReportProject::serialize).
    bool save(const QByteArray &text, const QString &nameOrPath, QString *error) const;

    // The largest project file that is read.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

private:
    QString m_folder;
};

} // namespace amb::report
