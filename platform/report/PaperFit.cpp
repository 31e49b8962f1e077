/*
 * Checks a report project's texts and table against its paper and produces the copy that actually
 * prints. overreaches lists every right or bottom edge past the paper, every text whose columns
 * are wider than its box, and a table whose columns run past the paper's right edge. printed first
 * shrinks the whole page uniformly until every object fits, then narrows any table columns still
 * past the paper. textBox, width and columnsRight are the shared measures both of them rely on.
 */
#include "PaperFit.h"

#include "TextMeasure.h"

namespace amb::report {

using namespace layout;

QList<PaperFit::Overreach> PaperFit::overreaches(const ReportProject &project)
{
    QList<Overreach> found;
    const QSizeF paper = project.pageSize();
    // Right and bottom are tested separately, so one object past both edges yields two entries.
    // kEpsilon keeps an edge lying exactly on the paper, give or take rounding, from being
    // reported.
    const auto beyondPaper = [&](Overreach::What what, qsizetype text, const QRectF &rect) {
        if (rect.right() > paper.width() + kEpsilon)
            found.append({what, text, true, rect.right(), paper.width()});
        if (rect.bottom() > paper.height() + kEpsilon)
            found.append({what, text, false, rect.bottom(), paper.height()});
    };
    for (qsizetype i = 0; i < project.texts.size(); ++i) {
        const TextObject &text = project.texts.at(i);
        beyondPaper(Overreach::Text, i, text.rect);
        const QRectF box = textBox(text);
        // The columns start at the box's left edge and must end by its right edge; a frame narrows
        // that room. For example, a box from 0 to 90 mm with columns 70 and 22 reaches 92, so it
        // is reported with reach 92 and limit 90.
        if (const double reach = box.left() + width(text.columns); reach > box.right() + kEpsilon)
            found.append({Overreach::ListColumns, i, true, reach, box.right()});
    }
    if (project.table) {
        // There is only one table, so its entries carry -1 where a text carries its index.
        beyondPaper(Overreach::Table, -1, project.table->rect);
        // The columns are measured against the paper's width, not the table's own box. Columns
        // past the box but still on the paper are not reported here.
        if (const double reach = columnsRight(*project.table); reach > paper.width() + kEpsilon)
            found.append({Overreach::TableColumns, -1, true, reach, paper.width()});
    }
    return found;
}

QRectF PaperFit::textBox(const TextObject &text, const QRectF &place)
{
    // A frame takes the full pad from the left and right sides but only half of it from the top
    // and bottom.
    return text.frame ? place.adjusted(kFramePad, kFramePad / 2, -kFramePad, -kFramePad / 2) : place;
}

double PaperFit::width(const QList<TextColumn> &columns)
{
    double sum = 0.0;
    for (const TextColumn &column : columns)
        sum += column.width;
    return sum;
}

double PaperFit::columnsRight(const TableObject &table)
{
    double right = table.rect.left();
    for (const TableColumn &column : table.columns)
        right += column.width;
    return right;
}

namespace {

void scale(FontSpec &font, double factor)
{
    // Sizes never drop below kMinSize. On a strongly shrunk page, text can therefore end up larger
    // relative to its box than it was before.
    font.size = qMax(FontSpec::kMinSize, font.size * factor);
}

QRectF scaled(const QRectF &rect, double factor)
{
    // Position and size are both scaled about the paper's corner, so the objects keep their
    // arrangement as they shrink.
    return {rect.topLeft() * factor, rect.size() * factor};
}

} // namespace

ReportProject PaperFit::printed(const ReportProject &project)
{
    ReportProject fitted = project;
    const QSizeF paper = project.pageSize();
    // The reach starts at the paper's own size, so the factor worked out below is never above 1. A
    // page is only ever made smaller, never larger.
    QSizeF reach(paper);
    for (const TextObject &text : project.texts)
        reach = reach.expandedTo(QSizeF(text.rect.right(), text.rect.bottom()));
    if (project.table)
        reach = reach.expandedTo(QSizeF(project.table->rect.right(), project.table->rect.bottom()));
    if (reach.width() > paper.width() + kEpsilon || reach.height() > paper.height() + kEpsilon) {
        // One factor for both directions keeps proportions. For example, on 210×297 paper with a
        // reach of 252×297, the factor is min(210/252, 297/297) = 0.833.
        const double factor = qMin(paper.width() / reach.width(), paper.height() / reach.height());
        for (TextObject &text : fitted.texts) {
            text.rect = scaled(text.rect, factor);
            scale(text.font, factor);
            if (text.captionFont)
                scale(*text.captionFont, factor);
            for (TextColumn &column : text.columns)
                column.width *= factor;
        }
        if (fitted.table) {
            fitted.table->rect = scaled(fitted.table->rect, factor);
            scale(fitted.table->font, factor);
            scale(fitted.table->headingFont, factor);
            for (TableColumn &column : fitted.table->columns)
                column.width *= factor;
        }
    }
    if (fitted.table) {
        // Columns beyond the paper end where the table's box does, when it
        // is on the paper: the margin the layout gave the table stays, and
        // with it the table's last rule.
        TableObject &table = *fitted.table;
        // The columns may extend to the table box's right edge, or only to the paper's edge when
        // the box itself goes past it. For example, left 10 and box right 230 on 210 mm paper give
        // 200 mm of room. If the columns end at 240, each is multiplied by 200/230.
        const double room = qMin(table.rect.right(), paper.width()) - table.rect.left();
        if (const double right = columnsRight(table); right > paper.width() + kEpsilon) {
            const double factor = room / (right - table.rect.left());
            for (TableColumn &column : table.columns)
                column.width *= factor;
        }
    }
    return fitted;
}

} // namespace amb::report
