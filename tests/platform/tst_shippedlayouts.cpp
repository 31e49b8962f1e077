// The shipped document projects on paper with every field at its longest:
// each field's text whole and legible in its box, nothing running into
// anything else, and each expense on its own line with its amount and VAT
// code. The pages go to tests/output/longest-<project>-<currency>.pdf for a
// person to look at.
#include "DocumentKinds.h"
#include "ReportLayout.h"
#include "ReportRenderer.h"
#include "ReportTestSupport.h"
#include "TestOutput.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

using namespace amb;
using namespace amb::report;

namespace {

// Words of the length names and descriptions have.
const QStringList kWords = {QStringLiteral("Società"),    QStringLiteral("Cooperativa"), QStringLiteral("Lavorazioni"),
                            QStringLiteral("Meccaniche"), QStringLiteral("Generali"),    QStringLiteral("Impianti"),
                            QStringLiteral("Elettrici"),  QStringLiteral("Costruzioni"), QStringLiteral("Lombarde"),
                            QStringLiteral("Servizi"),    QStringLiteral("Industriali"), QStringLiteral("Forniture"),
                            QStringLiteral("Idrauliche"), QStringLiteral("Commerciale"), QStringLiteral("Brianza")};

// A text of words `length` characters long that starts with `tag`, which
// tells it from every other.
QString longText(const QString &tag, int length)
{
    QString text = tag;
    for (qsizetype i = tag.size(); text.size() < length; ++i)
        text += QLatin1Char(' ') + kWords[i % kWords.size()];
    text.truncate(length);
    if (text.endsWith(QLatin1Char(' ')))
        text.back() = QLatin1Char('x');
    return text;
}

// The longest text a field can hold, as the form that takes it allows: the
// company's and the document's boxes have their limits; the registries and
// the code tables set none, and take a name of 100 characters.
int longestText(const QString &name)
{
    const QString table = name.section(QLatin1Char('.'), 0, -2);
    const QString field = name.section(QLatin1Char('.'), -1);
    if (table == QLatin1String("Azienda")) {
        static const QHash<QString, int> company = {
            {"Denominazione", 100}, {"Indirizzo", 50}, {"Localita", 30}, {"Pv", 5}, {"CAP", 10}, {"PIVA", 11},
            {"CodFisc", 16}, {"Telefono1", 30}, {"FAX", 30}, {"LuogoCCIAA", 30}, {"NumCCIAA", 30}};
        return company.value(field, 100);
    }
    if (table.endsWith(QLatin1String("Tes"))) {
        static const QHash<QString, int> header = {
            {"DSCli", 200},       {"DSFor", 200},     {"Indirizzo", 100}, {"Localita", 50},   {"CAP", 6},
            {"PV", 5},            {"Numero", 15},     {"CausaleTrasp", 50}, {"Aspetto", 50},  {"Porto", 50},
            {"ACura", 50},        {"Colli", 10},      {"PesoKG", 10},     {"NoteVett1", 100}, {"NoteVett2", 100},
            {"NoteDoc", 400}};
        return header.value(field, 100);
    }
    if (table.endsWith(QLatin1String("Rig")))
        return field == QLatin1String("Descrizione") ? 100 : 5;  // the unit and the VAT code: 5
    if (field == QLatin1String("Codice Riga"))
        return 30;
    if (table.startsWith(QLatin1String("SPESE.")))
        return field == QLatin1String("DS") ? 50 : 5;
    if (field.startsWith(QLatin1String("Codice_IVA_")))
        return 5;
    return 100;
}

// How many entries a repeated name shows at the most a form takes: the
// twelve instalments of a payment; four of any other list.
int entriesOf(const QString &name)
{
    if (!name.contains(QLatin1Char('*')))
        return 1;
    return name.startsWith(QLatin1String("Scadenze.")) ? 12 : 4;
}

// A field's place in a content: its name and format as written between braces.
struct Piece
{
    QString name;
    QString format;
    QString braces;
};

QList<Piece> piecesOf(const QString &content)
{
    static const QRegularExpression brace(QStringLiteral(R"(\{([^{}|]+)(?:\|([^{}]*))?\})"));
    QList<Piece> pieces;
    for (auto match = brace.globalMatch(content); match.hasNext();) {
        const auto found = match.next();
        pieces.append({found.captured(1).trimmed(), found.captured(2).trimmed(), found.captured(0)});
    }
    return pieces;
}

// What a page shows in a box, column by column: its texts grouped by their
// place across it, each group's lines joined top to bottom with a blank.
QStringList columnsIn(const ReportPage &page, const QRectF &box)
{
    QMap<std::pair<qint64, qint64>, QList<const PlacedText *>> groups;
    const QRectF within = box.adjusted(-0.01, -0.01, 0.01, 0.01);
    for (const PlacedText &text : page.texts) {
        if (within.contains(text.rect))
            groups[{qRound64(text.rect.left() * 100), qRound64(text.rect.width() * 100)}] << &text;
    }
    QStringList columns;
    for (QList<const PlacedText *> &group : groups) {
        std::stable_sort(group.begin(), group.end(), [](auto *a, auto *b) { return a->rect.top() < b->rect.top(); });
        QStringList lines;
        for (const PlacedText *text : group)
            lines << text->text;
        columns << lines.join(QLatin1Char(' '));
    }
    return columns;
}

const PlacedText *placed(const ReportPage &page, const std::function<bool(const QString &)> &which)
{
    for (const PlacedText &text : page.texts) {
        if (which(text.text))
            return &text;
    }
    return nullptr;
}

// A document with every field at its longest: the values of its page
// objects and of its three table lines, the amounts the widest there are.
struct LongestDocument
{
    Definitions variables;
    QList<Definitions> lines;
    int amounts = 0;
    int texts = 0;

    LongestDocument(const ReportProject &project, bool lire)
    {
        for (const DocumentKind *kind : DocumentKinds::all())
            variables.define(DocumentKind::text(kind->reportPrefix) + QStringLiteral(".Testata.Decimali"),
                             lire ? QStringLiteral("0") : QStringLiteral("2"));
        for (const TextObject &object : project.texts) {
            for (const Piece &piece : piecesOf(object.content)) {
                for (int k = 1; k <= entriesOf(piece.name); ++k)
                    give(variables, QString(piece.name).replace(QLatin1Char('*'), QString::number(k)), piece, lire, true);
            }
        }
        for (int line = 1; line <= 3; ++line) {
            Definitions fields;
            for (const TableColumn &column : project.table->columns) {
                for (const Piece &piece : piecesOf(column.content))
                    give(fields, piece.name, piece, lire, false);
            }
            lines << fields;
        }
    }

    void give(Definitions &into, const QString &name, const Piece &piece, bool lire, bool total)
    {
        if (name == QLatin1String(kPageNumberName) || name == QLatin1String(kPageCountName) || into.find(name))
            return;
        const QString field = name.section(QLatin1Char('.'), -1);
        const bool amount = piece.format.startsWith(QLatin1Char('#')) || field == QLatin1String("Prezzo Unitario");
        if (amount) {
            // Each its own, all of the widest.
            ++amounts;
            const double widest = lire ? (total ? 193626999981.0 : 19362699981.0) : (total ? 99999999.99 : 9999999.99);
            const double value = widest - amounts;
            into.define(name, lire ? QString::number(value, 'f', 0) : QLocale().toString(value, 'f', 2).remove(QLatin1Char('.')));
        } else if (piece.format == QLatin1String("2")) {
            into.define(name, QStringLiteral("99999999,%1").arg(90 + ++amounts % 10));
        } else if (piece.format == QLatin1String("data")) {
            into.define(name, QStringLiteral("2099-12-31"));
        } else if (name.startsWith(QLatin1String("Scadenze.Data"))) {
            into.define(name, QStringLiteral("31/12/2099"));
        } else if (field == QLatin1String("PercSconto") || field == QLatin1String("Sconto")) {
            into.define(name, QStringLiteral("99,99"));
        } else if (field == QLatin1String("Quantita")) {
            into.define(name, QStringLiteral("9999999,999"));
        } else {
            into.define(name, longText(field.left(2) + QString::number(++texts), longestText(name)));
        }
    }

    // The text a piece shows, with its entry's number in place of "*".
    QString shown(const Piece &piece, int entry, const Definitions &fields) const
    {
        const QString braces = QString(piece.braces).replace(QLatin1Char('*'), QString::number(entry));
        return expandContent(braces, [&](const QString &name) -> const QString * {
            if (const QString *value = fields.find(name))
                return value;
            return variables.find(name);
        });
    }
};

// A free note may end with the mark when it is longer than its box holds.
bool freeNote(const TextObject &object)
{
    return object.name == QLatin1String("Note") || object.name == QLatin1String("Trasporto");
}

std::optional<ReportProject> shippedProject(const QString &file, QString *error)
{
    QFile source(QStringLiteral(AMB_TEST_DATA_SOURCE_DIR "/report/") + file);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return std::nullopt;
    }
    return ReportProject::parse(source.readAll(), error);
}

// A row for each shipped document project, in euro and in lire; with
// `expenses`, for those that print expenses only.
void documentRows(bool expenses)
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("lire");
    for (const DocumentKind *kind : DocumentKinds::all()) {
        for (const std::string_view name : {kind->reportProject, kind->secondReportProject}) {
            if (name.empty())
                continue;
            const QString file = DocumentKind::text(name);
            if (expenses) {
                QString error;
                const auto project = shippedProject(file, &error);
                if (!project || std::none_of(project->texts.cbegin(), project->texts.cend(), [](const TextObject &text) {
                        return text.content.contains(QLatin1String("SPESE."));
                    }))
                    continue;
            }
            QTest::newRow(qPrintable(file + QStringLiteral(" euro"))) << file << false;
            QTest::newRow(qPrintable(file + QStringLiteral(" lire"))) << file << true;
        }
    }
}

bool showsOn(PageSet pages, int number, int count)
{
    return pages == PageSet::All || (number == 1 && pages != PageSet::Last)
           || (number == count && (pages == PageSet::Last || pages == PageSet::FirstAndLast));
}

} // namespace

class TestShippedLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Every document project with each field at its longest, in euro and in
    // lire: each field whole in its box (a free note may end with the mark),
    // every text at 6 pt or more, nothing running into anything else.
    void everyFieldAtItsLongestIsWhole_data() { documentRows(false); }

    void everyFieldAtItsLongestIsWhole()
    {
        QFETCH(QString, file);
        QFETCH(bool, lire);
        QString error;
        const auto project = shippedProject(file, &error);
        QVERIFY2(project, qPrintable(error));
        QVERIFY(project->table);
        const LongestDocument document(*project, lire);
        const LaidOutReport report = laidOut(*project, document.variables, document.lines);
        const QString pdf = QDir(outputFolder())
                                .filePath(QStringLiteral("longest-%1-%2.pdf")
                                              .arg(QFileInfo(file).baseName(), lire ? QStringLiteral("lire")
                                                                                    : QStringLiteral("euro")));
        QVERIFY2(ReportRenderer::writePdf(report.document, pdf, &error), qPrintable(error));
        const int count = int(report.pages.size());

        QStringList faults;
        for (const ReportPage &page : report.pages) {
            const QString where = QStringLiteral("page %1: ").arg(page.number);
            // Each field of each page object whole in its box, without the mark of a cut.
            QList<QRectF> notes;
            for (const TextObject &object : project->texts) {
                if (!showsOn(object.pages, page.number, count))
                    continue;
                if (freeNote(object)) {
                    notes << object.rect;
                    continue;
                }
                const QStringList columns = columnsIn(page, object.rect);
                for (const QString &column : columns) {
                    if (column.contains(QChar(0x2026)))
                        faults << where + object.name + QStringLiteral(" is cut: ") + column;
                }
                for (const Piece &piece : piecesOf(object.content)) {
                    for (int k = 1; k <= entriesOf(piece.name); ++k) {
                        const QString value = document.shown(piece, k, {});
                        const bool whole = std::any_of(columns.cbegin(), columns.cend(),
                                                       [&](const QString &column) { return column.contains(value); });
                        if (!value.isEmpty() && !whole)
                            faults << where + object.name + QStringLiteral(" lacks ") + value;
                    }
                }
            }
            // Each cell of the table whole in its column.
            const QStringList columns = columnsIn(page, project->table->rect);
            for (qsizetype line = 0; line < page.lines.size(); ++line) {
                for (const TableColumn &column : project->table->columns) {
                    for (const Piece &piece : piecesOf(column.content)) {
                        const QString value = document.shown(piece, 0, document.lines.at(line));
                        if (std::none_of(columns.cbegin(), columns.cend(),
                                         [&](const QString &shown) { return shown.contains(value); }))
                            faults << where + column.title + QStringLiteral(" lacks ") + value;
                    }
                }
            }
            // Everything legible, and nothing running into anything else.
            for (const PlacedText &text : page.texts) {
                const bool inNote = std::any_of(notes.cbegin(), notes.cend(),
                                                [&](const QRectF &note) { return note.contains(text.rect.topLeft()); });
                if (!inNote && text.font.size < 6.0)
                    faults << where + QStringLiteral("%1 drawn at %2 pt").arg(text.text).arg(text.font.size);
            }
            for (const QString &overlap : overlappingTexts(page))
                faults << where + QStringLiteral("overlap: ") + overlap;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A document with no more than a customer and one row: the blanks the
    // accompanying invoice leaves to be filled in by hand are on paper with
    // their labels, no province's brackets stand empty, no caption stands
    // over a list of nothing ("Spese accessorie" without expenses), and the
    // VAT summary's caption is in its 8 pt, bold.
    void emptyBlanksAndCaptions_data() { documentRows(false); }

    void emptyBlanksAndCaptions()
    {
        QFETCH(QString, file);
        QFETCH(bool, lire);
        QString error;
        const auto project = shippedProject(file, &error);
        QVERIFY2(project, qPrintable(error));
        Definitions variables;
        variables.define(QStringLiteral("Azienda.Denominazione"), QStringLiteral("Ferramenta Rossi S.r.l."));
        variables.define(QStringLiteral("Azienda.Localita"), QStringLiteral("Monza"));
        variables.define(QStringLiteral("Anagrafica.Denominazione"), QStringLiteral("Bianchi S.n.c."));
        variables.define(QStringLiteral("Anagrafica.Localita1"), QStringLiteral("Settimo Torinese"));
        variables.define(QStringLiteral("Anagrafica.idPv1"), QStringLiteral(" "));
        variables.define(QStringLiteral("RIEP_IVA.Codice_IVA_1"), QStringLiteral("20"));
        variables.define(QStringLiteral("RIEP_IVA.Impon_1"), lire ? QStringLiteral("193600") : QStringLiteral("100"));
        for (int k = 1; k <= 4; ++k)
            variables.define(QStringLiteral("SPESE.%1.IMPORTO").arg(k), QString());
        Definitions row;
        row.define(QStringLiteral("FATVERig.Descrizione"), QStringLiteral("Viti"));
        const LaidOutReport report = laidOut(*project, variables, {row});
        const ReportPage &last = report.pages.last();
        QStringList shown;
        for (const ReportPage &page : report.pages) {
            for (const PlacedText &text : page.texts)
                shown << text.text;
        }
        const QString all = shown.join(QLatin1Char('\n'));
        QVERIFY2(!all.contains(QStringLiteral("()")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("Settimo Torinese")));
        QVERIFY2(!all.contains(QStringLiteral("Spese")), qPrintable(all));
        const PlacedText *caption = placed(last, [](const QString &text) { return text == QLatin1String("Riepilogo I.V.A."); });
        QVERIFY(caption);
        QCOMPARE(caption->font.size, 8.0);
        QVERIFY(caption->font.bold);
        if (file != QLatin1String("FatAcc.lst"))
            return;
        for (const char *label : {"Causale del trasporto:", "Aspetto dei beni:", "Colli:", "Peso Kg:", "Porto:",
                                  "Trasporto a cura del:", "Data consegna:", "Vettore:", "Secondo vettore:"}) {
            QVERIFY2(std::any_of(last.texts.cbegin(), last.texts.cend(),
                                 [&](const PlacedText &text) {
                                     return text.text.startsWith(QLatin1String(label))
                                            || text.text.contains(QLatin1String("  ") + QLatin1String(label));
                                 }),
                     label);
        }
        QVERIFY(!all.contains(QStringLiteral("Note:")));
    }

    // Four expenses with the editor's longest descriptions, each on its own
    // line with its amount and VAT code, in every project that prints them.
    void eachExpenseIsOnTheLineOfItsAmount_data() { documentRows(true); }

    void eachExpenseIsOnTheLineOfItsAmount()
    {
        QFETCH(QString, file);
        QFETCH(bool, lire);
        QString error;
        const auto project = shippedProject(file, &error);
        QVERIFY2(project, qPrintable(error));
        const LongestDocument document(*project, lire);
        const LaidOutReport report = laidOut(*project, document.variables, document.lines);
        QStringList faults;
        const ReportPage &last = report.pages.last();
        for (int k = 1; k <= 4; ++k) {
            const QString expense = QStringLiteral("SPESE.%1.").arg(k);
            const QString *description = document.variables.find(expense + QStringLiteral("DS"));
            QVERIFY(description);
            const QString firstWords = description->section(QLatin1Char(' '), 0, 1);
            const PlacedText *start = placed(last, [&](const QString &text) {
                return text.startsWith(firstWords) && description->startsWith(text);
            });
            QString amountShown;
            for (const TextObject &object : project->texts) {
                for (const Piece &piece : piecesOf(object.content)) {
                    if (piece.name == expense + QStringLiteral("IMPORTO"))
                        amountShown = document.shown(piece, 0, {});
                }
            }
            const PlacedText *amount = placed(last, [&](const QString &text) { return text == amountShown; });
            const QString code = *document.variables.find(expense + QStringLiteral("IVA"));
            const PlacedText *vat = placed(last, [&](const QString &text) { return text == code; });
            if (!start || !amount || !vat) {
                faults << QStringLiteral("expense %1 not found: %2 %3 %4").arg(k).arg(*description, amountShown, code);
                continue;
            }
            if (qAbs(start->rect.top() - amount->rect.top()) > 0.01 || qAbs(start->rect.top() - vat->rect.top()) > 0.01)
                faults << QStringLiteral("expense %1: \"%2\" is not on the line of %3 and %4")
                              .arg(k)
                              .arg(start->text, amount->text, vat->text);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestShippedLayouts)
#include "tst_shippedlayouts.moc"
