#pragma once

#include "DesignDocument.h"
#include "ReportPreview.h"
#include "ReportUi.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTreeWidget;

namespace amb::report {

// Family, size, bold and italic of one font of an object.
class AMB_REPORT_EXPORT FontEditor : public QWidget
{
    Q_OBJECT

public:
    FontEditor(const QString &name, QWidget *parent = nullptr);

    void setFont(const FontSpec &font);
    bool bold() const;
    bool italic() const;
    // The boxes of the family's name and of the size, which the designer
    // reads as typed (DesignerInput).
    QLineEdit *familyEdit() const;
    QLineEdit *sizeEdit() const { return m_size; }

Q_SIGNALS:
    void changed();

private:
    QFontComboBox *m_family = nullptr;
    QLineEdit *m_size = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
};

// The page as it prints with the values defined now, with the objects'
// outlines over it; objects are picked, moved and sized with the mouse.
class AMB_REPORT_EXPORT DesignCanvas : public PageView
{
    Q_OBJECT

public:
    DesignCanvas(DesignDocument *document, QWidget *parent = nullptr);

    void setSelection(const DesignItem &item);
    DesignItem selection() const { return m_selection; }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Lays the sample out again after a change.
    void refresh();
    // The first page of the sample the canvas shows.
    const ReportPage &sample() const { return m_sample; }

    // Widget position of a point of the paper, and back.
    QPointF toWidget(const QPointF &mm) const;
    QPointF toPaper(const QPointF &pos) const;

Q_SIGNALS:
    void picked(int kind, int index);
    void moved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintOver(QPainter &painter) override;

private:
    enum class Drag { None, Move, Resize };

    DesignDocument *m_document;
    ReportPage m_sample;
    DesignItem m_selection;
    double m_zoom = 1.0;
    Drag m_drag = Drag::None;
    QPointF m_pressed;
    QRectF m_startRect;
};

// The layout designer: the project's objects, their properties, the values
// defined by the caller to choose from, and the page as it prints.
class AMB_REPORT_EXPORT ReportDesigner : public QDialog
{
    Q_OBJECT

public:
    explicit ReportDesigner(const DesignerRequest &request, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    const DesignDocument &document() const { return m_document; }
    DesignCanvas *canvas() const { return m_canvas; }
    QString path() const { return m_path; }
    DesignItem selection() const { return m_selection; }
    // Picks an object; what the boxes show of the one left is taken first,
    // a text that gives no value kept as typed.
    void select(const DesignItem &item);

public Q_SLOTS:
    // Writes the project file atomically, with what the boxes show; a box
    // whose text gives no value, a content that does not read, an object
    // that would print beyond the paper or out of its box, or a failure
    // gets a message and writes nothing.
    bool save();
    // Puts a reference to the value chosen in the list of definitions where
    // it fits the selection (see the .cpp).
    void insertDefinition();
    void reject() override;

private:
    void buildUi();
    void fillObjectList();
    void loadProperties();
    // Puts the selection's place in the boxes.
    void loadGeometry();
    // Puts in the selection's boxes the texts kept as typed that give no value.
    void showUnread();
    // Takes what the boxes show into the selection: each box's text through
    // DesignerInput; a box whose text gives no value keeps the object's and
    // its text is kept as typed (DesignDocument::keepUnread).
    void applyProperties();

    // What the selection's boxes give.
    struct BoxReading
    {
        QRectF rect;
        bool changed = false;
        // The boxes that read, and those whose text gives no value, with why.
        QStringList read;
        struct Refused
        {
            QString box;
            QString label;
            QString text;
            QString problem;
        };
        QList<Refused> refused;
    };
    // The selection's values put in `project` as the boxes show them.
    BoxReading readBoxes(ReportProject &project) const;
    // Tells the boxes that give no value, as they are now.
    void showBoxProblems();
    // What the project's objects lack: boxes and contents that do not read,
    // names not defined; `live`, the selection's boxes as typed now.
    void showWarnings(const BoxReading *live = nullptr);
    void afterChange(bool relist);
    void updateTitle();
    void addItem(const DesignItem &item);

    DesignDocument m_document;
    QString m_path;
    QString m_title;
    DesignItem m_selection;
    bool m_loading = false;
    // Whether the boxes show the selection (not an object just removed).
    bool m_boxesLoaded = false;

    QListWidget *m_objects = nullptr;
    DesignCanvas *m_canvas = nullptr;
    QTreeWidget *m_definitions = nullptr;
    QLabel *m_warnings = nullptr;
    QScrollArea *m_warningsArea = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLineEdit *m_x = nullptr;
    QLineEdit *m_y = nullptr;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    // page
    QLineEdit *m_description = nullptr;
    QComboBox *m_paper = nullptr;
    QComboBox *m_orientation = nullptr;
    // text
    QLineEdit *m_textName = nullptr;
    QComboBox *m_textPages = nullptr;
    QComboBox *m_textAlign = nullptr;
    QCheckBox *m_textFrame = nullptr;
    FontEditor *m_textFont = nullptr;
    QPlainTextEdit *m_textContent = nullptr;
    QLineEdit *m_textColumns = nullptr;
    // table
    QLineEdit *m_tableName = nullptr;
    QCheckBox *m_tableGrid = nullptr;
    FontEditor *m_tableFont = nullptr;
    FontEditor *m_headingFont = nullptr;
    // column
    QLineEdit *m_columnTitle = nullptr;
    QComboBox *m_columnAlign = nullptr;
    QLineEdit *m_columnContent = nullptr;
};

} // namespace amb::report
