#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace amb::settings {

// The places of data.mdb: states (Stati), their provinces (Provincie) and
// the provinces' postal codes (CAP). Each level is a list of code and name.
enum class PlaceLevel { State, Province, PostalCode };

struct PlaceRow
{
    QString code;
    QString name;
    bool operator==(const PlaceRow &other) const { return code == other.code && name == other.name; }
};

// The state and the province a list of provinces or postal codes belongs to.
struct PlaceParents
{
    QString state;
    QString province;
};

class Places
{
public:
    explicit Places(QSqlDatabase database);

    // The rows of a level under its parents: every state; the provinces of
    // a state; the postal codes of a state's province. Nothing when a parent
    // is missing. Throws DbError.
    QList<PlaceRow> rows(PlaceLevel level, const PlaceParents &parents) const;

    struct Outcome
    {
        enum class Kind { Stored, Refused, Cancelled };
        Kind kind = Kind::Stored;
        QString message;  // why it was refused
        bool duplicate = false;
        PlaceRow row;     // as stored
    };
    // Writes a row of a grid, new when `old` is empty: states and provinces
    // in capitals, code and name; a postal code keeps its case and its place
    // name is capitalised. A row without its parents is not written
    // (Cancelled); a row with an empty column, or whose key another row
    // has, is refused with the message the window shows.
    Outcome save(PlaceLevel level, const PlaceParents &parents, const std::optional<PlaceRow> &old, PlaceRow row);

    // Deletes one row of a level (its children stay). Throws DbError.
    void remove(PlaceLevel level, const PlaceParents &parents, const QString &code);

    static QString duplicateMessage(PlaceLevel level);
    static int codeLength(PlaceLevel level);
    static constexpr int kNameLength = 50;

private:
    QSqlDatabase m_database;
};

// One grid of the places window: the rows of a level and, last, the blank
// row where a new one is typed. At most one row holds changes not yet
// written; the window writes them when the user leaves the row, or
// abandons them.
class PlacesGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit PlacesGridModel(PlaceLevel level, QObject *parent = nullptr);

    PlaceLevel level() const { return m_level; }
    void setRows(const QList<PlaceRow> &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool isNewRow(int row) const { return row == int(m_rows.size()); }
    // The row as shown (with its pending changes).
    PlaceRow shownRow(int row) const;
    // The row as stored; nothing for the blank row.
    std::optional<PlaceRow> storedRow(int row) const;

    bool hasPendingChanges() const { return m_pending >= 0; }
    int pendingRow() const { return m_pending; }
    // Drops the pending changes: the row shows what is stored again.
    void abandonChanges();
    // The pending row has been written as `stored`.
    void acceptChanges(const PlaceRow &stored);
    void removeStoredRow(int row);

private:
    PlaceLevel m_level;
    QList<PlaceRow> m_rows;
    PlaceRow m_newRow;
    int m_pending = -1;
    std::optional<PlaceRow> m_original;
};

} // namespace amb::settings
